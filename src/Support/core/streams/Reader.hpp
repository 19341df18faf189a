#pragma once
// Reads fixed-width integers, IEEE floating-point numbers, runs of bytes and
// UTF-8 text from an input stream in the byte order chosen when the reader is
// made. Every read returns how many bytes it took from the stream; running
// out of input shows in that count and in a warning on the reader's logger,
// never as a thrown error. The LeCroy trace import uses it little-endian; the
// telemetry packet library makes a big-endian one with its own logger for
// each framing record it reads.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "Support/core/streams/InputStream.hpp"

namespace Support {

class Reader {
public:
    // The work buffer through which skips and fixed-length texts are read; no
    // such read can take more than this many bytes.
    static constexpr int64_t workBufferSize = 1024;

    // A reader that owns a stream opened on the file at `url`: none when the
    // URL is absent or empty; throws std::system_error when the file cannot be
    // opened. The stream is closed when the reader is destroyed.
    static std::unique_ptr<Reader> open(const std::optional<std::filesystem::path>& url, bool bigEndian,
                                        std::shared_ptr<spdlog::logger> logger = nullptr);

    // A reader over a stream the caller has made and opened; it neither opens
    // nor closes it.
    Reader(InputStream& stream, bool bigEndian, std::shared_ptr<spdlog::logger> logger = nullptr);
    ~Reader();

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool hasBytesAvailable() { return stream_->hasBytesAvailable(); }
    bool bigEndian() const noexcept { return bigEndian_; }

    // Fixed-width reads: on success the destination holds the value and the
    // width is returned; otherwise the destination is left as it was and the
    // stream's count (short, 0 or negative) is returned.
    int64_t read(uint8_t& value);
    int64_t read(int8_t& value);
    int64_t read(uint16_t& value);
    int64_t read(int16_t& value);
    int64_t read(uint32_t& value);
    int64_t read(int32_t& value);
    int64_t read(uint64_t& value);
    int64_t read(int64_t& value);
    // Four bytes as an unsigned 32-bit number into the low half of `value`;
    // the high half keeps what it held.
    int64_t readInt(int64_t& value);
    int64_t read(float& value);
    int64_t read(double& value);

    // Skips `length` bytes (at most the work buffer's size) by reading them
    // into the work buffer.
    int64_t offset(int64_t length);
    // `length` bytes (at most the work buffer's size) of UTF-8 text. After a
    // short read the text holds only the bytes that came; invalid UTF-8 gives
    // an empty text.
    int64_t read(std::string& text, int64_t length);
    // A text after an unsigned 16-bit byte count in the reader's byte order.
    // A count above the work buffer's size is -1 (with a warning on the
    // reader's logger); its text is passed over, so the stream stays aligned.
    int64_t read(std::string& text);
    // Up to `length` bytes; the data becomes the bytes that came.
    int64_t read(std::vector<uint8_t>& data, int64_t length);

    // The value forms: zero or empty when the read fails.
    uint8_t readUInt8();
    int8_t readInt8();
    uint16_t readUInt16();
    int16_t readInt16();
    uint32_t readUInt32();
    int32_t readInt32();
    uint64_t readUInt64();
    int64_t readInt64();
    int64_t readInt();
    float readFloat();
    double readDouble();
    std::string readString();
    std::string readString(int64_t length);
    std::vector<uint8_t> readData(int64_t length);

    // Arrays and matrices: each element is read on its own; a failed element
    // read gives zero and the list goes on. A count below 1 gives no elements.
    std::vector<uint8_t> readUInt8Array(int64_t count);
    std::vector<uint16_t> readUInt16Array(int64_t count);
    std::vector<uint32_t> readUInt32Array(int64_t count);
    std::vector<uint64_t> readUInt64Array(int64_t count);
    std::vector<std::vector<uint8_t>> readUInt8Matrix(int64_t columns, int64_t rows);
    std::vector<std::vector<uint16_t>> readUInt16Matrix(int64_t columns, int64_t rows);
    std::vector<std::vector<uint32_t>> readUInt32Matrix(int64_t columns, int64_t rows);
    std::vector<std::vector<uint64_t>> readUInt64Matrix(int64_t columns, int64_t rows);
    // With `zeroNonFinite`, NaN and infinities are stored as 0.
    std::vector<float> readFloatArray(int64_t count, bool zeroNonFinite);
    std::vector<std::vector<float>> readFloatMatrix(int64_t columns, int64_t rows, bool zeroNonFinite);
    std::vector<double> readDoubleArray(int64_t count, bool zeroNonFinite);
    std::vector<std::vector<double>> readDoubleMatrix(int64_t columns, int64_t rows, bool zeroNonFinite);

    // The bytes of the last buffered read (skips and fixed-length texts).
    const std::array<uint8_t, workBufferSize>& workBuffer();

private:
    template <typename Unsigned>
    int64_t readUnsigned(Unsigned& value, const char* signature);
    int64_t bufferedRead(int64_t length, const char* signature);
    void warnNoBytes(const char* signature, int line) const;
    std::string decodeWorkBuffer(int64_t length) const;

    // Zeroed on first use, so that a reader made for one small read costs nothing.
    std::array<uint8_t, workBufferSize> buffer_;
    bool bufferReady_ = false;
    std::shared_ptr<spdlog::logger> logger_;
    InputStream* stream_;
    bool bigEndian_;
    std::unique_ptr<InputStream> ownedStream_;
};

} // namespace Support
