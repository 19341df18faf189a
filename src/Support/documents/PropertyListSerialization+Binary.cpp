// The binary property-list form ("bplist00"): objects, an offset table and a
// 32-byte trailer. Strings, numbers and dates are written once and shared, as
// Apple's and Python's writers do.

#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Support/core/coding/CodingUnicode.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/EncodingError.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

namespace {

constexpr std::string_view nullMarker = "$null";

class BinaryWriter {
public:
    std::vector<uint8_t> write(const CodingValue& root) {
        flatten(root, 0);
        refSize_ = objects_.size() < 0x100 ? 1 : objects_.size() < 0x10000 ? 2 : 4;
        out_.assign({'b', 'p', 'l', 'i', 's', 't', '0', '0'});
        std::vector<uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const auto& object : objects_) {
            offsets.push_back(out_.size());
            writeObject(object);
        }
        const uint64_t tableOffset = out_.size();
        const int offsetSize = byteCount(tableOffset);
        for (uint64_t offset : offsets) appendBigEndian(offset, offsetSize);
        out_.insert(out_.end(), 6, 0);
        out_.push_back(uint8_t(offsetSize));
        out_.push_back(uint8_t(refSize_));
        appendBigEndian(objects_.size(), 8);
        appendBigEndian(0, 8);
        appendBigEndian(tableOffset, 8);
        return std::move(out_);
    }

private:
    struct Object {
        const CodingValue* value; // null for a dictionary key or the null marker
        std::string_view key;
        size_t firstRef = 0; // containers: their references in refs_
    };

    static int byteCount(uint64_t value) {
        return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x100000000ull ? 4 : 8;
    }

    uint32_t addString(std::string_view text) {
        auto [found, inserted] = strings_.try_emplace(text, uint32_t(objects_.size()));
        if (inserted) objects_.push_back({nullptr, text});
        return found->second;
    }

    template <typename Map, typename Key>
    uint32_t addShared(Map& map, Key key, const CodingValue& value) {
        auto [found, inserted] = map.try_emplace(key, uint32_t(objects_.size()));
        if (inserted) objects_.push_back({&value, {}});
        return found->second;
    }

    uint32_t flatten(const CodingValue& value, size_t depth) {
        if (depth > PropertyListSerialization::maximumDepth)
            throw EncodingError::invalidValue("CodingValue", {{}, "Too many nested arrays or dictionaries."});
        switch (value.kind()) {
        case CodingValue::Kind::null: return addString(nullMarker);
        case CodingValue::Kind::string: return addString(value.string());
        case CodingValue::Kind::boolean: return addShared(scalars_, value.boolean() ? 1 : 0, value);
        case CodingValue::Kind::integer: return addShared(integers_, value.integer(), value);
        case CodingValue::Kind::real:
            if (value.isSinglePrecision())
                return addShared(singleReals_, std::bit_cast<uint32_t>(float(value.real())), value);
            return addShared(reals_, std::bit_cast<uint64_t>(value.real()), value);
        case CodingValue::Kind::date:
            return addShared(dates_, std::bit_cast<uint64_t>(value.date().timeIntervalSinceReferenceDate()), value);
        case CodingValue::Kind::unsignedInteger:
        case CodingValue::Kind::data:
        case CodingValue::Kind::uid: objects_.push_back({&value, {}}); return uint32_t(objects_.size() - 1);
        case CodingValue::Kind::array: {
            const auto index = uint32_t(objects_.size());
            const auto& array = value.array();
            const size_t first = refs_.size();
            objects_.push_back({&value, {}, first});
            refs_.resize(first + array.size());
            for (size_t i = 0; i < array.size(); ++i) {
                const uint32_t ref = flatten(array[i], depth + 1);
                refs_[first + i] = ref;
            }
            return index;
        }
        case CodingValue::Kind::dictionary: {
            const auto index = uint32_t(objects_.size());
            const auto& dictionary = value.dictionary();
            const size_t first = refs_.size(), count = dictionary.size();
            objects_.push_back({&value, {}, first});
            refs_.resize(first + 2 * count);
            size_t i = 0;
            for (const auto& [key, member] : dictionary) {
                if (!isValidUTF8(key)) throw EncodingError::invalidValue("String", {{}, "Key is not valid UTF-8."});
                const uint32_t keyRef = addString(key);
                refs_[first + i] = keyRef;
                const uint32_t valueRef = flatten(member, depth + 1);
                refs_[first + count + i] = valueRef;
                ++i;
            }
            return index;
        }
        }
        return 0;
    }

    void appendBigEndian(uint64_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) out_.push_back(uint8_t(value >> shift));
    }

    void writeMarker(uint8_t marker, size_t count) {
        if (count < 15) {
            out_.push_back(uint8_t(marker | count));
        } else {
            out_.push_back(uint8_t(marker | 0x0F));
            writeInteger(int64_t(count));
        }
    }

    void writeInteger(int64_t value) {
        if (value < 0) {
            out_.push_back(0x13);
            appendBigEndian(uint64_t(value), 8);
            return;
        }
        const int size = byteCount(uint64_t(value));
        out_.push_back(uint8_t(0x10 | std::countr_zero(unsigned(size))));
        appendBigEndian(uint64_t(value), size);
    }

    void writeString(std::string_view text) {
        bool ascii = true;
        for (char c : text) ascii = ascii && uint8_t(c) < 0x80;
        if (ascii) {
            writeMarker(0x50, text.size());
            out_.insert(out_.end(), text.begin(), text.end());
            return;
        }
        const auto units = utf16FromUTF8(text);
        if (!units) throw EncodingError::invalidValue("String", {{}, "String is not valid UTF-8."});
        writeMarker(0x60, units->size());
        for (uint16_t unit : *units) appendBigEndian(unit, 2);
    }

    void writeRefs(size_t first, size_t count) {
        for (size_t i = first; i < first + count; ++i) appendBigEndian(refs_[i], refSize_);
    }

    void writeObject(const Object& object) {
        if (!object.value) return writeString(object.key);
        const CodingValue& value = *object.value;
        switch (value.kind()) {
        case CodingValue::Kind::null: writeString(nullMarker); break;
        case CodingValue::Kind::boolean: out_.push_back(value.boolean() ? 0x09 : 0x08); break;
        case CodingValue::Kind::integer: writeInteger(value.integer()); break;
        case CodingValue::Kind::unsignedInteger: // above Int64.max: 16 bytes, the high half zero
            out_.push_back(0x14);
            appendBigEndian(0, 8);
            appendBigEndian(value.unsignedInteger(), 8);
            break;
        case CodingValue::Kind::real:
            if (value.isSinglePrecision()) {
                out_.push_back(0x22);
                appendBigEndian(std::bit_cast<uint32_t>(float(value.real())), 4);
                break;
            }
            out_.push_back(0x23);
            appendBigEndian(std::bit_cast<uint64_t>(value.real()), 8);
            break;
        case CodingValue::Kind::date:
            out_.push_back(0x33);
            appendBigEndian(std::bit_cast<uint64_t>(value.date().timeIntervalSinceReferenceDate()), 8);
            break;
        case CodingValue::Kind::data:
            writeMarker(0x40, value.data().size());
            out_.insert(out_.end(), value.data().begin(), value.data().end());
            break;
        case CodingValue::Kind::string: writeString(value.string()); break;
        case CodingValue::Kind::uid: {
            const int size = byteCount(value.uid().value);
            out_.push_back(uint8_t(0x80 | (size - 1)));
            appendBigEndian(value.uid().value, size);
            break;
        }
        case CodingValue::Kind::array:
            writeMarker(0xA0, value.array().size());
            writeRefs(object.firstRef, value.array().size());
            break;
        case CodingValue::Kind::dictionary:
            writeMarker(0xD0, value.dictionary().size());
            writeRefs(object.firstRef, 2 * value.dictionary().size());
            break;
        }
    }

    std::vector<Object> objects_;
    std::vector<uint32_t> refs_;
    std::unordered_map<std::string_view, uint32_t> strings_;
    std::unordered_map<int, uint32_t> scalars_;
    std::unordered_map<int64_t, uint32_t> integers_;
    std::unordered_map<uint64_t, uint32_t> reals_, dates_;
    std::unordered_map<uint32_t, uint32_t> singleReals_;
    int refSize_ = 1;
    std::vector<uint8_t> out_;
};

class BinaryReader {
public:
    explicit BinaryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    CodingValue read() {
        if (bytes_.size() < 8 + 32 || std::memcmp(bytes_.data(), "bplist0", 7) != 0) fail("No binary header.");
        const uint8_t* trailer = bytes_.data() + bytes_.size() - 32;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = bigEndian(trailer + 8, 8);
        const uint64_t top = bigEndian(trailer + 16, 8);
        tableOffset_ = bigEndian(trailer + 24, 8);
        end_ = bytes_.size() - 32;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) fail("Bad trailer sizes.");
        if (objectCount_ == 0 || top >= objectCount_) fail("Bad object count.");
        if (tableOffset_ < 8 || tableOffset_ > end_ || objectCount_ > (end_ - tableOffset_) / offsetSize_)
            fail("Offset table out of bounds.");
        // Each object a file names is at least one byte; sharing containers
        // could otherwise expand a small file into an enormous tree.
        budget_ = bytes_.size() + 16;
        return readObject(top, 0);
    }

private:
    [[noreturn]] static void fail(const std::string& reason) {
        throw DecodingError::dataCorrupted({{}, "The given data was not a valid property list. " + reason});
    }

    static uint64_t bigEndian(const uint8_t* p, size_t size) {
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i) value = value << 8 | p[i];
        return value;
    }

    // `size` bytes at `offset`, all before the offset table's end.
    const uint8_t* take(uint64_t offset, uint64_t size) const {
        if (offset > end_ || size > end_ - offset) fail("Object out of bounds.");
        return bytes_.data() + offset;
    }

    uint64_t objectOffset(uint64_t index) const {
        if (index >= objectCount_) fail("Object reference out of range.");
        const uint64_t offset = bigEndian(bytes_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= end_) fail("Object offset out of bounds.");
        return offset;
    }

    // The count of a marker's low nibble, or the integer object after it.
    uint64_t readCount(uint8_t marker, uint64_t& offset) const {
        const uint8_t low = marker & 0x0F;
        if (low != 0x0F) return low;
        const uint8_t intMarker = *take(offset, 1);
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) fail("Bad length.");
        const uint64_t size = 1ull << (intMarker & 0x0F);
        const uint64_t count = bigEndian(take(offset + 1, size), size);
        offset += 1 + size;
        return count;
    }

    CodingValue readObject(uint64_t index, size_t depth) {
        if (depth > PropertyListSerialization::maximumDepth) fail("Too many nested arrays or dictionaries.");
        if (budget_-- == 0) fail("Too many objects.");
        uint64_t offset = objectOffset(index);
        const uint8_t marker = *take(offset, 1);
        ++offset;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x00) return CodingValue();
            if (marker == 0x08) return CodingValue(false);
            if (marker == 0x09) return CodingValue(true);
            fail("Unknown object marker.");
        case 0x1: {
            const uint8_t power = marker & 0x0F;
            if (power > 4) fail("Bad integer size.");
            const uint64_t size = 1ull << power;
            const uint8_t* p = take(offset, size);
            if (size <= 4) return CodingValue(int64_t(bigEndian(p, size)));
            if (size == 8) return CodingValue(int64_t(bigEndian(p, 8)));
            const uint64_t high = bigEndian(p, 8), low = bigEndian(p + 8, 8);
            if (high == 0) return CodingValue((unsigned long long)low);
            if (high == ~0ull && int64_t(low) < 0) return CodingValue(int64_t(low));
            fail("Integer out of range.");
        }
        case 0x2: {
            if (marker == 0x22)
                return CodingValue::singlePrecision(std::bit_cast<float>(uint32_t(bigEndian(take(offset, 4), 4))));
            if (marker == 0x23) return CodingValue(std::bit_cast<double>(bigEndian(take(offset, 8), 8)));
            fail("Bad real size.");
        }
        case 0x3:
            if (marker != 0x33) fail("Bad date.");
            return CodingValue(Date(std::bit_cast<double>(bigEndian(take(offset, 8), 8))));
        case 0x4: {
            const uint64_t count = readCount(marker, offset);
            const uint8_t* p = take(offset, count);
            return CodingValue(Data(p, p + count));
        }
        case 0x5: { // ASCII; bytes above 0x7F are read as Latin-1
            const uint64_t count = readCount(marker, offset);
            const uint8_t* p = take(offset, count);
            std::string text;
            text.reserve(count);
            for (uint64_t i = 0; i < count; ++i) appendUTF8(p[i], text);
            return CodingValue(std::move(text));
        }
        case 0x6: {
            const uint64_t count = readCount(marker, offset);
            if (count > end_) fail("Object out of bounds.");
            const uint8_t* p = take(offset, count * 2);
            std::vector<uint16_t> units(count);
            for (uint64_t i = 0; i < count; ++i) units[i] = uint16_t(p[2 * i] << 8 | p[2 * i + 1]);
            auto text = utf8FromUTF16(units.data(), units.size());
            if (!text) fail("Unpaired surrogate in a string.");
            return CodingValue(std::move(*text));
        }
        case 0x8: {
            const uint64_t size = (marker & 0x0F) + 1u;
            if (size > 8) fail("Bad UID size.");
            return CodingValue(CodingValue::UID{bigEndian(take(offset, size), size)});
        }
        case 0xA:
        case 0xC: { // arrays, and sets read as arrays
            const uint64_t count = readCount(marker, offset);
            if (count > end_) fail("Object out of bounds.");
            const uint8_t* refs = take(offset, count * refSize_);
            CodingValue::Array array;
            array.reserve(size_t(count));
            for (uint64_t i = 0; i < count; ++i)
                array.push_back(readObject(bigEndian(refs + i * refSize_, refSize_), depth + 1));
            return CodingValue(std::move(array));
        }
        case 0xD: {
            const uint64_t count = readCount(marker, offset);
            if (count > end_) fail("Object out of bounds.");
            const uint8_t* refs = take(offset, 2 * count * refSize_);
            CodingValue::Dictionary dictionary;
            dictionary.reserve(size_t(count));
            for (uint64_t i = 0; i < count; ++i) {
                CodingValue key = readObject(bigEndian(refs + i * refSize_, refSize_), depth + 1);
                if (key.kind() != CodingValue::Kind::string) fail("Dictionary key is not a string.");
                CodingValue value = readObject(bigEndian(refs + (count + i) * refSize_, refSize_), depth + 1);
                dictionary.append(std::move(key.string()), std::move(value));
            }
            return CodingValue(std::move(dictionary));
        }
        default: fail("Unknown object marker.");
        }
    }

    std::span<const uint8_t> bytes_;
    uint64_t offsetSize_ = 0, refSize_ = 0, objectCount_ = 0, tableOffset_ = 0, end_ = 0, budget_ = 0;
};

} // namespace

std::vector<uint8_t> PropertyListSerialization::binaryData(const CodingValue& value) {
    return BinaryWriter().write(value);
}

CodingValue PropertyListSerialization::valueFromBinary(std::span<const uint8_t> bytes) {
    return BinaryReader(bytes).read();
}

} // namespace Support
