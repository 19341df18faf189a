// The binary property-list form ("bplist00"): objects, an offset table and a
// 32-byte trailer. BinaryPropertyListWriter writes it; this reads it.

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "Support/core/coding/CodingUnicode.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/BinaryPropertyListWriter.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

namespace {

// Parses one buffer. read() takes the layout from the trailer, then readObject() follows
// references from the top object and builds the tree recursively. The span is borrowed, so the
// bytes must stay alive until read() returns.
class BinaryReader {
public:
    explicit BinaryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    CodingValue read() {
        // The 40-byte minimum covers the 8-byte header and 32-byte trailer, so the trailer pointer
        // below stays inside the buffer. Seven bytes are compared, leaving the last version digit
        // free.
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
        // The count is compared by division because objectCount_ * offsetSize_ could wrap. With 10
        // bytes of table space and 2-byte offsets, at most 5 objects pass. objectOffset() relies
        // on this check and reads table entries without calling take().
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

    // The caller guarantees `size` readable bytes, at most 8, since a longer run would shift the
    // leading bytes out. Bytes 01 02 give 258.
    static uint64_t bigEndian(const uint8_t* p, size_t size) {
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i) value = value << 8 | p[i];
        return value;
    }

    // `size` bytes at `offset`, all before the offset table's end.
    const uint8_t* take(uint64_t offset, uint64_t size) const {
        // Testing the offset first keeps end_ - offset from wrapping. The sum offset + size is
        // avoided because a huge count from the file could overflow it and appear to fit.
        if (offset > end_ || size > end_ - offset) fail("Object out of bounds.");
        return bytes_.data() + offset;
    }

    uint64_t objectOffset(uint64_t index) const {
        if (index >= objectCount_) fail("Object reference out of range.");
        const uint64_t offset = bigEndian(bytes_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
        // Offsets below 8 would point into the header, and end_ is where the trailer starts.
        if (offset < 8 || offset >= end_) fail("Object offset out of bounds.");
        return offset;
    }

    // The count of a marker's low nibble, or the integer object after it.
    uint64_t readCount(uint8_t marker, uint64_t& offset) const {
        // On return `offset` stands at the first payload byte. Nibbles 0 to 14 are the count
        // itself; 15 announces an integer object. After marker 5F, the bytes 10 14 give a count of
        // 20 and move the offset on by 2.
        const uint8_t low = marker & 0x0F;
        if (low != 0x0F) return low;
        const uint8_t intMarker = *take(offset, 1);
        // The count must be an integer of 1, 2, 4 or 8 bytes, so that it fits the 64-bit result.
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) fail("Bad length.");
        const uint64_t size = 1ull << (intMarker & 0x0F);
        const uint64_t count = bigEndian(take(offset + 1, size), size);
        offset += 1 + size;
        return count;
    }

    CodingValue readObject(uint64_t index, size_t depth) {
        // The depth limit also ends reference cycles: an array that refers to itself is read again
        // one level deeper until the limit is passed. The top object has depth 0.
        if (depth > PropertyListSerialization::maximumDepth) fail("Too many nested arrays or dictionaries.");
        // The budget counts visits, not distinct objects, so an object shared by two containers is
        // charged twice.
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
            // Integers of 1, 2 and 4 bytes are unsigned, so a single byte FF is 255. The 8-byte
            // form is two's complement and can be negative.
            if (size <= 4) return CodingValue(int64_t(bigEndian(p, size)));
            if (size == 8) return CodingValue(int64_t(bigEndian(p, 8)));
            const uint64_t high = bigEndian(p, 8), low = bigEndian(p + 8, 8);
            // A 16-byte integer is accepted if it fits 64 bits: a zero upper half leaves an
            // unsigned value, and an upper half of all ones with the sign bit set below leaves a
            // negative one.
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
            // This bound must come before the doubling: a count of 2^63 times 2 wraps to 0 and
            // would pass take().
            if (count > end_) fail("Object out of bounds.");
            const uint8_t* p = take(offset, count * 2);
            std::vector<uint16_t> units(count);
            for (uint64_t i = 0; i < count; ++i) units[i] = uint16_t(p[2 * i] << 8 | p[2 * i + 1]);
            auto text = utf8FromUTF16(units.data(), units.size());
            if (!text) fail("Unpaired surrogate in a string.");
            return CodingValue(std::move(*text));
        }
        case 0x8: {
            // The nibble holds the byte count minus one: marker 80 has one byte, 83 has four.
            const uint64_t size = (marker & 0x0F) + 1u;
            if (size > 8) fail("Bad UID size.");
            return CodingValue(CodingValue::UID{bigEndian(take(offset, size), size)});
        }
        case 0xA:
        case 0xC: { // arrays, and sets read as arrays
            const uint64_t count = readCount(marker, offset);
            // A count no larger than the buffer keeps count * refSize_ from wrapping. take() then
            // proves that the references exist before the array reserves room for them.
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
            // All key references come first, then all value references. With 3 entries, references
            // 0 to 2 are keys and 3 to 5 values, so key 1 pairs with reference 4.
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
    // read() sets these before the first readObject() call. end_ is the start of the trailer, the
    // limit for each take(); budget_ is the number of object visits left.
    uint64_t offsetSize_ = 0, refSize_ = 0, objectCount_ = 0, tableOffset_ = 0, end_ = 0, budget_ = 0;
};

} // namespace

std::vector<uint8_t> PropertyListSerialization::binaryData(const CodingValue& value) {
    return BinaryPropertyListWriter(value).data();
}

CodingValue PropertyListSerialization::valueFromBinary(std::span<const uint8_t> bytes) {
    return BinaryReader(bytes).read();
}

} // namespace Support
