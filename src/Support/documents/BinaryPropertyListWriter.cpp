#include "Support/documents/BinaryPropertyListWriter.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Support/core/coding/CodingUnicode.hpp"
#include "Support/core/coding/EncodingError.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

namespace {

constexpr std::string_view nullMarker = "$null";

int byteCount(uint64_t value) { return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x100000000ull ? 4 : 8; }

// A marker with its count in the low nibble, or followed by the count as an integer object.
uint64_t markerSize(uint64_t count) { return count < 15 ? 1 : 2 + uint64_t(byteCount(count)); }

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

uint64_t mixed(uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ull;
    return value ^ (value >> 33);
}

// Shared numbers are told apart by their kind of object and their bits.
enum class ScalarKind : uint8_t { boolean, integer, real, singleReal, date };

ScalarKind scalarKind(const CodingValue& value) {
    switch (value.kind()) {
    case CodingValue::Kind::boolean:
        return ScalarKind::boolean;
    case CodingValue::Kind::integer:
        return ScalarKind::integer;
    case CodingValue::Kind::date:
        return ScalarKind::date;
    default:
        return value.isSinglePrecision() ? ScalarKind::singleReal : ScalarKind::real;
    }
}

uint64_t scalarBits(const CodingValue& value, ScalarKind kind) {
    switch (kind) {
    case ScalarKind::boolean:
        return value.boolean() ? 1 : 0;
    case ScalarKind::integer:
        return uint64_t(value.integer());
    case ScalarKind::real:
        return std::bit_cast<uint64_t>(value.real());
    case ScalarKind::singleReal:
        return std::bit_cast<uint32_t>(float(value.real()));
    case ScalarKind::date:
        return std::bit_cast<uint64_t>(value.date().timeIntervalSinceReferenceDate());
    }
    return 0;
}

class VectorSink : public ByteSink {
public:
    explicit VectorSink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void write(std::span<const uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

private:
    std::vector<uint8_t>& bytes_;
};

// Passes bytes on and counts them.
class CountingSink : public ByteSink {
public:
    explicit CountingSink(ByteSink& sink) : sink_(sink) {}
    void write(std::span<const uint8_t> bytes) override {
        sink_.write(bytes);
        count += bytes.size();
    }
    uint64_t count = 0;

private:
    ByteSink& sink_;
};

} // namespace

// Small pieces gather in a buffer; large ones go to the sink as they are.
class BinaryPropertyListWriter::Output {
public:
    explicit Output(ByteSink& sink) : sink_(sink) {}

    void put(uint8_t byte) {
        if (used_ == buffer_.size()) flush();
        buffer_[used_++] = byte;
    }
    void bigEndian(uint64_t value, int size) {
        if (buffer_.size() - used_ < 8) flush();
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            buffer_[used_++] = uint8_t(value >> shift);
    }
    void append(const void* bytes, size_t count) {
        if (count == 0) return; // empty data or text may come without storage
        if (count > buffer_.size() - used_) {
            flush();
            if (count >= buffer_.size() / 4) {
                sink_.write({static_cast<const uint8_t*>(bytes), count});
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, bytes, count);
        used_ += count;
    }
    void marker(uint8_t marker, uint64_t count) {
        if (count < 15) return put(uint8_t(marker | count));
        put(uint8_t(marker | 0x0F));
        integer(int64_t(count));
    }
    void integer(int64_t value) {
        if (value < 0) {
            put(0x13);
            return bigEndian(uint64_t(value), 8);
        }
        const int size = byteCount(uint64_t(value));
        put(uint8_t(0x10 | std::countr_zero(unsigned(size))));
        bigEndian(uint64_t(value), size);
    }
    // Checked for UTF-8 when the list was planned.
    void string(std::string_view text) {
        if (isASCII(text)) {
            marker(0x50, text.size());
            return append(text.data(), text.size());
        }
        const auto units = utf16FromUTF8(text);
        marker(0x60, units->size());
        for (uint16_t unit : *units)
            bigEndian(unit, 2);
    }
    void flush() {
        if (used_ > 0) sink_.write({buffer_.data(), used_});
        used_ = 0;
    }
    ByteSink& sink() { return sink_; }

private:
    ByteSink& sink_;
    std::array<uint8_t, 64 * 1024> buffer_;
    size_t used_ = 0;
};

BinaryPropertyListWriter::BinaryPropertyListWriter(const CodingValue& root, std::optional<DeferredData> deferred)
    : deferred_(deferred ? std::move(*deferred) : DeferredData{}) {
    flatten(root, 0);
    strings_ = {};
    scalars_ = {};
    const size_t count = objects_.size();
    refSize_ = count < 0x100 ? 1 : count < 0x10000 ? 2 : 4;
    offsets_.resize(count);
    uint64_t offset = 8;
    for (size_t i = 0; i < count; ++i) {
        offsets_[i] = offset;
        offset += objectSize(objects_[i]);
    }
    tableOffset_ = offset;
    offsetSize_ = byteCount(tableOffset_);
    size_ = tableOffset_ + count * uint64_t(offsetSize_) + 32;
}

template <typename Equal>
uint32_t BinaryPropertyListWriter::findOrAdd(std::vector<Slot>& table, size_t& used, uint64_t hash, Equal equal,
                                             const void* source, Form form) {
    if (2 * (used + 1) > table.size()) {
        std::vector<Slot> grown(std::max<size_t>(1024, 2 * table.size()));
        const size_t mask = grown.size() - 1;
        for (const Slot& slot : table) {
            if (slot.index == 0) continue;
            size_t at = mixed(slot.hash) & mask;
            while (grown[at].index != 0)
                at = (at + 1) & mask;
            grown[at] = slot;
        }
        table = std::move(grown);
    }
    const size_t mask = table.size() - 1;
    const auto shortHash = uint32_t(hash);
    for (size_t at = mixed(shortHash) & mask;; at = (at + 1) & mask) {
        Slot& slot = table[at];
        if (slot.index == 0) {
            const uint32_t index = addObject(source, form);
            slot = {index + 1, shortHash};
            ++used;
            return index;
        }
        if (slot.hash == shortHash && equal(objects_[slot.index - 1])) return slot.index - 1;
    }
}

uint32_t BinaryPropertyListWriter::addObject(const void* source, Form form, uint32_t firstRef) {
    objects_.push_back({source, firstRef, form});
    return uint32_t(objects_.size() - 1);
}

uint32_t BinaryPropertyListWriter::addString(const void* source, Form form) {
    const auto textOf = [](const void* of, Form as) -> std::string_view {
        if (as == Form::nullMarker) return nullMarker;
        if (as == Form::key) return *static_cast<const std::string*>(of);
        return static_cast<const CodingValue*>(of)->string();
    };
    const std::string_view text = textOf(source, form);
    return findOrAdd(
        strings_, stringsUsed_, std::hash<std::string_view>{}(text),
        [&](const Object& object) { return textOf(object.source, object.form) == text; }, source, form);
}

uint32_t BinaryPropertyListWriter::addScalar(const CodingValue& value) {
    const ScalarKind kind = scalarKind(value);
    const uint64_t bits = scalarBits(value, kind);
    return findOrAdd(
        scalars_, scalarsUsed_, mixed(bits ^ (uint64_t(kind) * 0x9E3779B97F4A7C15ull)),
        [&](const Object& object) {
            const auto& other = *static_cast<const CodingValue*>(object.source);
            return scalarKind(other) == kind && scalarBits(other, kind) == bits;
        },
        &value, Form::value);
}

uint32_t BinaryPropertyListWriter::flatten(const CodingValue& value, size_t depth) {
    if (depth > PropertyListSerialization::maximumDepth)
        throw EncodingError::invalidValue("CodingValue", {{}, "Too many nested arrays or dictionaries."});
    switch (value.kind()) {
    case CodingValue::Kind::null:
        return addString(nullptr, Form::nullMarker);
    case CodingValue::Kind::string:
        return addString(&value, Form::value);
    case CodingValue::Kind::boolean:
    case CodingValue::Kind::integer:
    case CodingValue::Kind::real:
    case CodingValue::Kind::date:
        return addScalar(value);
    case CodingValue::Kind::data:
        return addObject(&value, &value == deferred_.placeholder ? Form::deferred : Form::value);
    case CodingValue::Kind::unsignedInteger:
    case CodingValue::Kind::uid:
        return addObject(&value, Form::value);
    case CodingValue::Kind::array: {
        const auto& array = value.array();
        const size_t first = refs_.size();
        const uint32_t index = addObject(&value, Form::value, uint32_t(first));
        refs_.resize(first + array.size());
        for (size_t i = 0; i < array.size(); ++i) {
            const uint32_t ref = flatten(array[i], depth + 1);
            refs_[first + i] = ref;
        }
        return index;
    }
    case CodingValue::Kind::dictionary: {
        const auto& dictionary = value.dictionary();
        const size_t first = refs_.size(), count = dictionary.size();
        const uint32_t index = addObject(&value, Form::value, uint32_t(first));
        refs_.resize(first + 2 * count);
        size_t i = 0;
        for (const auto& entry : dictionary) {
            if (!isValidUTF8(entry.first)) throw EncodingError::invalidValue("String", {{}, "Key is not valid UTF-8."});
            const uint32_t keyRef = addString(&entry.first, Form::key);
            refs_[first + i] = keyRef;
            const uint32_t valueRef = flatten(entry.second, depth + 1);
            refs_[first + count + i] = valueRef;
            ++i;
        }
        return index;
    }
    }
    return 0;
}

namespace {

uint64_t stringSize(std::string_view text) {
    if (isASCII(text)) return markerSize(text.size()) + text.size();
    const auto units = utf16FromUTF8(text);
    if (!units) throw EncodingError::invalidValue("String", {{}, "String is not valid UTF-8."});
    return markerSize(units->size()) + 2 * units->size();
}

uint64_t integerSize(int64_t value) { return value < 0 ? 9 : 1 + uint64_t(byteCount(uint64_t(value))); }

} // namespace

uint64_t BinaryPropertyListWriter::objectSize(const Object& object) const {
    switch (object.form) {
    case Form::nullMarker:
        return stringSize(nullMarker);
    case Form::key:
        return stringSize(*static_cast<const std::string*>(object.source));
    case Form::deferred:
        return markerSize(deferred_.size) + deferred_.size;
    case Form::value:
        break;
    }
    const CodingValue& value = *static_cast<const CodingValue*>(object.source);
    switch (value.kind()) {
    case CodingValue::Kind::null:
        return stringSize(nullMarker);
    case CodingValue::Kind::boolean:
        return 1;
    case CodingValue::Kind::integer:
        return integerSize(value.integer());
    case CodingValue::Kind::unsignedInteger:
        return 17;
    case CodingValue::Kind::real:
        return value.isSinglePrecision() ? 5 : 9;
    case CodingValue::Kind::date:
        return 9;
    case CodingValue::Kind::data:
        return markerSize(value.data().size()) + value.data().size();
    case CodingValue::Kind::string:
        return stringSize(value.string());
    case CodingValue::Kind::uid:
        return 1 + uint64_t(byteCount(value.uid().value));
    case CodingValue::Kind::array:
        return markerSize(value.array().size()) + value.array().size() * refSize_;
    case CodingValue::Kind::dictionary:
        return markerSize(value.dictionary().size()) + 2 * value.dictionary().size() * refSize_;
    }
    return 0;
}

void BinaryPropertyListWriter::writeObject(const Object& object, Output& out) const {
    switch (object.form) {
    case Form::nullMarker:
        return out.string(nullMarker);
    case Form::key:
        return out.string(*static_cast<const std::string*>(object.source));
    case Form::deferred: {
        out.marker(0x40, deferred_.size);
        out.flush();
        CountingSink counted(out.sink());
        deferred_.write(counted);
        if (counted.count != deferred_.size)
            throw std::logic_error("deferred property-list data of " + std::to_string(counted.count) +
                                   " bytes instead of " + std::to_string(deferred_.size));
        return;
    }
    case Form::value:
        break;
    }
    const CodingValue& value = *static_cast<const CodingValue*>(object.source);
    switch (value.kind()) {
    case CodingValue::Kind::null:
        out.string(nullMarker);
        break;
    case CodingValue::Kind::boolean:
        out.put(value.boolean() ? 0x09 : 0x08);
        break;
    case CodingValue::Kind::integer:
        out.integer(value.integer());
        break;
    case CodingValue::Kind::unsignedInteger: // above Int64.max: 16 bytes, the high half zero
        out.put(0x14);
        out.bigEndian(0, 8);
        out.bigEndian(value.unsignedInteger(), 8);
        break;
    case CodingValue::Kind::real:
        if (value.isSinglePrecision()) {
            out.put(0x22);
            out.bigEndian(std::bit_cast<uint32_t>(float(value.real())), 4);
            break;
        }
        out.put(0x23);
        out.bigEndian(std::bit_cast<uint64_t>(value.real()), 8);
        break;
    case CodingValue::Kind::date:
        out.put(0x33);
        out.bigEndian(std::bit_cast<uint64_t>(value.date().timeIntervalSinceReferenceDate()), 8);
        break;
    case CodingValue::Kind::data:
        out.marker(0x40, value.data().size());
        out.append(value.data().data(), value.data().size());
        break;
    case CodingValue::Kind::string:
        out.string(value.string());
        break;
    case CodingValue::Kind::uid: {
        const int size = byteCount(value.uid().value);
        out.put(uint8_t(0x80 | (size - 1)));
        out.bigEndian(value.uid().value, size);
        break;
    }
    case CodingValue::Kind::array:
        out.marker(0xA0, value.array().size());
        for (size_t i = 0; i < value.array().size(); ++i)
            out.bigEndian(refs_[object.firstRef + i], refSize_);
        break;
    case CodingValue::Kind::dictionary:
        out.marker(0xD0, value.dictionary().size());
        for (size_t i = 0; i < 2 * value.dictionary().size(); ++i)
            out.bigEndian(refs_[object.firstRef + i], refSize_);
        break;
    }
}

void BinaryPropertyListWriter::write(ByteSink& sink) const {
    Output out(sink);
    static constexpr uint8_t header[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    out.append(header, sizeof header);
    for (const Object& object : objects_)
        writeObject(object, out);
    for (const uint64_t offset : offsets_)
        out.bigEndian(offset, offsetSize_);
    static constexpr uint8_t padding[6] = {};
    out.append(padding, sizeof padding);
    out.put(uint8_t(offsetSize_));
    out.put(uint8_t(refSize_));
    out.bigEndian(objects_.size(), 8);
    out.bigEndian(0, 8);
    out.bigEndian(tableOffset_, 8);
    out.flush();
}

std::vector<uint8_t> BinaryPropertyListWriter::data() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(size_);
    VectorSink sink(bytes);
    write(sink);
    return bytes;
}

} // namespace Support
