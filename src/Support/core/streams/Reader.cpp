/*
 * Turns the bytes of an input stream into numbers, text, arrays and matrices. The fixed-width
 * reads go through readUnsigned, which collects the bytes and assembles them in the reader's
 * order; signed and floating-point forms then reinterpret the bits. Skips and texts pass through
 * one work buffer, so each of them overwrites what the last one left there. The value forms drop
 * the byte count, and arrays and matrices repeat the value forms element by element. Every read
 * moves the same stream forward, so calls must follow the layout of the data.
 */
#include "Support/core/streams/Reader.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <system_error>

namespace Support {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(const uint8_t* bytes, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        uint32_t minimum;
        uint32_t code;
        // The lead byte gives the number of continuation bytes and the first payload bits. minimum
        // is the smallest code that needs that length: C0 80 decodes to 0, which is below 0x80,
        // and is refused as overlong.
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, minimum = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, minimum = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, minimum = 0x10000, code = lead & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot begin a character.
            return false;
        }
        // A character cut off by the end makes the whole text invalid: a three-byte lead at index
        // 1 of 3 bytes gives 1 + 2 >= 3. This also keeps the loop below inside the buffer.
        if (i + extra >= length) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Shifts the bytes in from the most significant one, which is the first in big-endian data and the
// last in little-endian data. The bytes 34 12 give 0x3412 big-endian and 0x1234 little-endian,
// whatever the byte order of the machine.
template <typename Unsigned>
Unsigned assemble(const uint8_t* bytes, bool bigEndian) {
    Unsigned value = 0;
    constexpr std::size_t width = sizeof(Unsigned);
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t index = bigEndian ? i : width - 1 - i;
        value = static_cast<Unsigned>((value << 8) | static_cast<Unsigned>(bytes[index]));
    }
    return value;
}

} // namespace

std::unique_ptr<Reader> Reader::open(const std::optional<std::filesystem::path>& url, bool bigEndian,
                                     std::shared_ptr<spdlog::logger> logger) {
    if (!url) return nullptr;
    auto stream = InputStream::file(*url);
    if (!stream) return nullptr;
    stream->open();
    if (const auto& error = stream->streamError()) throw std::system_error(*error, url->string());
    auto reader = std::make_unique<Reader>(*stream, bigEndian, std::move(logger));
    // The reader already points at the stream object. Moving the unique_ptr hands over ownership
    // without moving the object, so stream_ stays valid.
    reader->ownedStream_ = std::move(stream);
    return reader;
}

Reader::Reader(InputStream& stream, bool bigEndian, std::shared_ptr<spdlog::logger> logger)
    : logger_(std::move(logger)), stream_(&stream), bigEndian_(bigEndian) {}

Reader::~Reader() {
    if (ownedStream_) ownedStream_->close();
}

void Reader::warnNoBytes(const char* signature, int line) const {
    if (logger_ && logger_->should_log(spdlog::level::warn))
        logger_->warn("{}:{} stream does not contain bytes to read", signature, line);
}

template <typename Unsigned>
int64_t Reader::readUnsigned(Unsigned& value, const char* signature) {
    constexpr int64_t width = sizeof(Unsigned);
    if (!stream_->hasBytesAvailable()) {
        warnNoBytes(signature, __LINE__);
        return 0;
    }
    uint8_t scratch[sizeof(Unsigned)] = {};
    const int64_t count = stream_->read(scratch, width);
    // A short read leaves the destination alone, but the bytes that came are gone from the stream,
    // so the next read starts after them.
    if (count != width) return count;
    value = assemble<Unsigned>(scratch, bigEndian_);
    return width;
}

int64_t Reader::read(uint8_t& value) { return readUnsigned(value, "read(uint8:)"); }

// The signed forms read into an unsigned number of the same width and copy it only after a full
// read. The cast keeps the bit pattern, so the byte 0xFF becomes -1.
int64_t Reader::read(int8_t& value) {
    uint8_t raw = 0;
    const int64_t count = readUnsigned(raw, "read(int8:)");
    if (count == 1) value = static_cast<int8_t>(raw);
    return count;
}

int64_t Reader::read(uint16_t& value) { return readUnsigned(value, "read(uint16:)"); }

int64_t Reader::read(int16_t& value) {
    uint16_t raw = 0;
    const int64_t count = readUnsigned(raw, "read(int16:)");
    if (count == 2) value = static_cast<int16_t>(raw);
    return count;
}

int64_t Reader::read(uint32_t& value) { return readUnsigned(value, "read(uint32:)"); }

int64_t Reader::read(int32_t& value) {
    uint32_t raw = 0;
    const int64_t count = readUnsigned(raw, "read(int32:)");
    if (count == 4) value = static_cast<int32_t>(raw);
    return count;
}

int64_t Reader::read(uint64_t& value) { return readUnsigned(value, "read(uint64:)"); }

int64_t Reader::read(int64_t& value) {
    uint64_t raw = 0;
    const int64_t count = readUnsigned(raw, "read(int64:)");
    if (count == 8) value = static_cast<int64_t>(raw);
    return count;
}

int64_t Reader::readInt(int64_t& value) {
    uint32_t raw = 0;
    const int64_t count = readUnsigned(raw, "read(int:)");
    if (count == 4) {
        // Only the low 32 bits are replaced: a value of -1 that reads 5 becomes
        // 0xFFFFFFFF00000005. The value form starts from 0 and so gives 0 to 4294967295, never a
        // negative number.
        const auto high = static_cast<uint64_t>(value) & 0xFFFFFFFF00000000ULL;
        value = static_cast<int64_t>(high | raw);
    }
    return count;
}

int64_t Reader::read(float& value) {
    uint32_t raw = 0;
    const int64_t count = readUnsigned(raw, "read(float:)");
    // The assembled integer is the IEEE bit pattern, not a number to convert: 0x3F800000 becomes
    // 1.0.
    if (count == 4) value = std::bit_cast<float>(raw);
    return count;
}

int64_t Reader::read(double& value) {
    uint64_t raw = 0;
    const int64_t count = readUnsigned(raw, "read(double:)");
    if (count == 8) value = std::bit_cast<double>(raw);
    return count;
}

const std::array<uint8_t, Reader::workBufferSize>& Reader::workBuffer() {
    // The fill happens once; later calls return the bytes as the last read left them.
    if (!bufferReady_) {
        buffer_.fill(0);
        bufferReady_ = true;
    }
    return buffer_;
}

int64_t Reader::bufferedRead(int64_t length, const char* signature) {
    // The first fill has to come before the read. Left to a later workBuffer() call, it would wipe
    // the bytes just read.
    workBuffer();
    if (!stream_->hasBytesAvailable() || length > workBufferSize || length < 0) {
        warnNoBytes(signature, __LINE__);
        return -2; // refused; callers turn this into 0
    }
    return stream_->read(buffer_.data(), length);
}

// A refused skip, such as one of 1025 bytes, returns 0 and takes nothing from the stream. Longer
// distances have to be split into steps of at most 1024 by the caller.
int64_t Reader::offset(int64_t length) {
    const int64_t count = bufferedRead(length, "offset(length:)");
    return count == -2 ? 0 : count;
}

// The length must lie between 0 and the work buffer's size. Callers raise negative counts to 0
// first, since the cast would turn -1 into a huge size.
std::string Reader::decodeWorkBuffer(int64_t length) const {
    const auto size = static_cast<std::size_t>(length);
    if (!isValidUTF8(buffer_.data(), size)) return {};
    return std::string(reinterpret_cast<const char*>(buffer_.data()), size);
}

int64_t Reader::read(std::string& text, int64_t length) {
    const int64_t count = bufferedRead(length, "read(string:length:)");
    // A refused read leaves the text as it was, whereas a read that fails in the stream empties it
    // below.
    if (count == -2) return 0;
    // Only the bytes that came: after a short read the rest of the work
    // buffer still holds an earlier read's bytes.
    text = decodeWorkBuffer(std::max<int64_t>(count, 0));
    return count;
}

int64_t Reader::read(std::string& text) {
    if (!stream_->hasBytesAvailable()) return 0;
    text.clear();
    uint16_t length = 0;
    const int64_t prefixCount = read(length);
    if (prefixCount != 2) return prefixCount;
    // Here the 2 is the width of the prefix. For a text that is not empty the returned count
    // leaves the prefix out: a text of 5 bytes returns 5, not 7.
    if (length == 0) return 2;
    if (length > workBufferSize) {
        if (logger_) logger_->warn("read(string:): a text of {} bytes does not fit the work buffer", length);
        // Pass over the text so that the stream stays at the next value.
        for (int64_t left = length; left > 0;) {
            // Passes over the text in pieces that fit the buffer: 2500 bytes go as 1024, 1024 and
            // 452.
            const int64_t count = stream_->read(buffer_.data(), std::min(left, workBufferSize));
            // Without this exit a stream that ends inside the text would keep the loop running
            // forever.
            if (count <= 0) break;
            left -= count;
        }
        return -1;
    }
    workBuffer();
    const int64_t count = stream_->read(buffer_.data(), length);
    text = decodeWorkBuffer(std::max<int64_t>(count, 0));
    return count;
}

int64_t Reader::read(std::vector<uint8_t>& data, int64_t length) {
    if (length <= 0) {
        data.clear();
        return 0;
    }
    std::vector<uint8_t> area(static_cast<std::size_t>(length));
    const int64_t count = stream_->read(area.data(), length);
    // Trimmed to the bytes that came, so no zero padding is left after a short read. A failed read
    // also replaces the old contents, with an empty vector.
    area.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    data = std::move(area);
    return count;
}

// A failed read leaves v at its starting 0, so these forms cannot tell a stored 0 from a failure.
// Where that matters, use the forms that return a count.
uint8_t Reader::readUInt8() { uint8_t v = 0; read(v); return v; }
int8_t Reader::readInt8() { int8_t v = 0; read(v); return v; }
uint16_t Reader::readUInt16() { uint16_t v = 0; read(v); return v; }
int16_t Reader::readInt16() { int16_t v = 0; read(v); return v; }
uint32_t Reader::readUInt32() { uint32_t v = 0; read(v); return v; }
int32_t Reader::readInt32() { int32_t v = 0; read(v); return v; }
uint64_t Reader::readUInt64() { uint64_t v = 0; read(v); return v; }
int64_t Reader::readInt64() { int64_t v = 0; read(v); return v; }
int64_t Reader::readInt() { int64_t v = 0; readInt(v); return v; }
float Reader::readFloat() { float v = 0; read(v); return v; }
double Reader::readDouble() { double v = 0; read(v); return v; }
std::string Reader::readString() { std::string v; read(v); return v; }
std::string Reader::readString(int64_t length) { std::string v; read(v, length); return v; }
std::vector<uint8_t> Reader::readData(int64_t length) { std::vector<uint8_t> v; read(v, length); return v; }

namespace {

template <typename T, typename ReadOne>
std::vector<T> readArray(int64_t count, ReadOne readOne) {
    std::vector<T> values;
    if (count < 1) return values;
    // Limits only the memory reserved up front, to 1048576 elements; the vector grows past that if
    // needed. The loop still delivers count elements, with zeros once the stream has run out.
    values.reserve(static_cast<std::size_t>(std::min<int64_t>(count, 1 << 20)));
    for (int64_t i = 0; i < count; ++i) values.push_back(readOne());
    return values;
}

// The data is taken row by row and the result is indexed [row][column]. With 3 columns and 2 rows,
// the first three elements form row 0. Fewer than 1 column still gives one empty vector per row.
template <typename T, typename ReadOne>
std::vector<std::vector<T>> readMatrix(int64_t columns, int64_t rows, ReadOne readOne) {
    std::vector<std::vector<T>> matrix;
    for (int64_t row = 0; row < rows; ++row) matrix.push_back(readArray<T>(columns, readOne));
    return matrix;
}

template <typename T>
T finiteOrZero(T value, bool zeroNonFinite) {
    // Tests the value after it has been read, so replacing it does not shift the elements that
    // follow.
    return zeroNonFinite && !std::isfinite(value) ? T{0} : value;
}

} // namespace

std::vector<uint8_t> Reader::readUInt8Array(int64_t count) {
    return readArray<uint8_t>(count, [this] { return readUInt8(); });
}
std::vector<uint16_t> Reader::readUInt16Array(int64_t count) {
    return readArray<uint16_t>(count, [this] { return readUInt16(); });
}
std::vector<uint32_t> Reader::readUInt32Array(int64_t count) {
    return readArray<uint32_t>(count, [this] { return readUInt32(); });
}
std::vector<uint64_t> Reader::readUInt64Array(int64_t count) {
    return readArray<uint64_t>(count, [this] { return readUInt64(); });
}
std::vector<std::vector<uint8_t>> Reader::readUInt8Matrix(int64_t columns, int64_t rows) {
    return readMatrix<uint8_t>(columns, rows, [this] { return readUInt8(); });
}
std::vector<std::vector<uint16_t>> Reader::readUInt16Matrix(int64_t columns, int64_t rows) {
    return readMatrix<uint16_t>(columns, rows, [this] { return readUInt16(); });
}
std::vector<std::vector<uint32_t>> Reader::readUInt32Matrix(int64_t columns, int64_t rows) {
    return readMatrix<uint32_t>(columns, rows, [this] { return readUInt32(); });
}
std::vector<std::vector<uint64_t>> Reader::readUInt64Matrix(int64_t columns, int64_t rows) {
    return readMatrix<uint64_t>(columns, rows, [this] { return readUInt64(); });
}
// Without zeroNonFinite a stored NaN is kept, while an element whose read failed is 0 in either
// case.
std::vector<float> Reader::readFloatArray(int64_t count, bool zeroNonFinite) {
    return readArray<float>(count, [this, zeroNonFinite] { return finiteOrZero(readFloat(), zeroNonFinite); });
}
std::vector<std::vector<float>> Reader::readFloatMatrix(int64_t columns, int64_t rows, bool zeroNonFinite) {
    return readMatrix<float>(columns, rows,
                             [this, zeroNonFinite] { return finiteOrZero(readFloat(), zeroNonFinite); });
}
std::vector<double> Reader::readDoubleArray(int64_t count, bool zeroNonFinite) {
    return readArray<double>(count, [this, zeroNonFinite] { return finiteOrZero(readDouble(), zeroNonFinite); });
}
std::vector<std::vector<double>> Reader::readDoubleMatrix(int64_t columns, int64_t rows, bool zeroNonFinite) {
    return readMatrix<double>(columns, rows,
                              [this, zeroNonFinite] { return finiteOrZero(readDouble(), zeroNonFinite); });
}

} // namespace Support
