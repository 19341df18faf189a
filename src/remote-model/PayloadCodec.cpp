/*
 * Turns byte payloads into their compressed form and back with zlib, LZ4 or liblzma, chosen by the
 * algorithm value. The public functions at the end only dispatch: each codec has a pair of helpers
 * in the unnamed namespace, and the overloads for Data and optional Data lead to the span version.
 * The decoding helpers check the caller's limit before they enlarge their output, so memory
 * follows the limit and not the sizes a payload claims. The C library states are released by hand
 * before a helper throws one of its own errors.
 */
#include "remote-model/PayloadCodec.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include <lz4.h>
#include <lzma.h>
#include <zlib.h>

#include "remote-model/HaldenModelsError.hpp"

namespace HaldenModels {
namespace {

// The flag given to CompressionError separates the directions: false for compressing, true for
// decompressing.
[[noreturn]] void failCompressing(const std::string& reason) { throw CompressionError(false, reason); }
[[noreturn]] void failDecompressing(const std::string& reason) { throw CompressionError(true, reason); }

const std::string lzfseUnsupported = "LZFSE is not supported on this platform";
[[noreturn]] void failTooLarge(size_t limit) {
    std::string reason = "decompressed payload exceeds the limit of ";
    reason += std::to_string(limit);
    reason += " bytes";
    failDecompressing(reason);
}

// Output grows in steps of this size while streaming.
constexpr size_t chunk = 64 * 1024;

// --- zlib: raw DEFLATE ---

Support::Data deflateRaw(std::span<const uint8_t> input) {
    z_stream stream{};
    // Negative window bits ask zlib for a bare DEFLATE stream with a 32 KiB window, so inflateRaw
    // has to pass -15 as well.
    if (deflateInit2(&stream, 5, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        failCompressing("zlib could not be initialised");
    // deflateBound needs the initialised stream and gives the worst-case size, so the single
    // Z_FINISH call has room to end the stream. Any status but Z_STREAM_END is therefore a
    // failure.
    Support::Data output(std::vector<uint8_t>(deflateBound(&stream, uLong(input.size()))));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = output.data();
    stream.avail_out = uInt(output.size());
    const int status = deflate(&stream, Z_FINISH);
    const size_t written = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) failCompressing("zlib compression failed (" + std::to_string(status) + ")");
    output.resize(written);
    return output;
}

// Works in steps because raw DEFLATE does not state its decoded size. Each pass adds up to 64 KiB,
// capped at the limit, then cuts off what inflate left unused, so output.size() is the count of
// decoded bytes at the top of each pass. With a limit of 100000 the buffer grows to 65536 and then
// to 100000; if the stream has not ended there, the payload is refused.
Support::Data inflateRaw(std::span<const uint8_t> input, size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) failDecompressing("zlib could not be initialised");
    Support::Data output;
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // A full buffer would leave inflate no room to progress, and the loop would not end
        // without this check.
        if (output.size() >= limit) {
            inflateEnd(&stream);
            failTooLarge(limit);
        }
        const size_t used = output.size();
        output.resize(std::min(used + chunk, limit));
        stream.next_out = output.data() + used;
        stream.avail_out = uInt(output.size() - used);
        status = inflate(&stream, Z_NO_FLUSH);
        output.resize(output.size() - stream.avail_out);
        // Z_BUF_ERROR means no progress was possible. There is fresh output room on each pass, so
        // with no input left the stream was cut short.
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            inflateEnd(&stream);
            failDecompressing("truncated DEFLATE stream");
        }
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            // msg can be null, in which case the numeric status is reported.
            const std::string reason = stream.msg ? stream.msg : "status " + std::to_string(status);
            inflateEnd(&stream);
            failDecompressing("invalid DEFLATE stream: " + reason);
        }
    }
    inflateEnd(&stream);
    return output;
}

// --- LZ4 in the block frame ---

constexpr char compressedBlock[4] = {'b', 'v', '4', '1'};
// Used when compressing does not shrink a block. One size is enough, as stored and decoded lengths
// are equal.
constexpr char storedBlock[4] = {'b', 'v', '4', '-'};
constexpr char endOfStream[4] = {'b', 'v', '4', '$'};
// Each block holds at most this much input.
constexpr size_t lz4BlockSize = 64 * 1024;
// LZ4 match offsets are 16 bits wide, so a block cannot refer further back than this.
constexpr size_t lz4Window = 64 * 1024;

// Shifting keeps the byte order independent of the machine: 65536 becomes 00 00 01 00.
void appendLE32(Support::Data& output, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        output.push_back(uint8_t(value >> (8 * i)));
}

// Reads single bytes, so p needs no alignment; callers first check that four bytes are there.
uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Compresses each block on its own: 100000 input bytes become blocks of 65536 and 34464. Empty
// input yields just the end marker.
Support::Data lz4Frame(std::span<const uint8_t> input) {
    Support::Data output;
    output.reserve(input.size() / 2 + 64);
    const auto bound = size_t(LZ4_compressBound(int(lz4BlockSize)));
    std::vector<char> block(bound);
    for (size_t offset = 0; offset < input.size(); offset += lz4BlockSize) {
        const size_t length = std::min(lz4BlockSize, input.size() - offset);
        const int encoded = LZ4_compress_default(reinterpret_cast<const char*>(input.data() + offset), block.data(),
                                                 int(length), int(block.size()));
        // A result of 0 means LZ4 failed, and one not below the input length gains nothing; both
        // store the bytes as they are.
        if (encoded > 0 && size_t(encoded) < length) {
            output.insert(output.end(), compressedBlock, compressedBlock + 4);
            appendLE32(output, uint32_t(length));
            appendLE32(output, uint32_t(encoded));
            output.insert(output.end(), block.begin(), block.begin() + encoded);
        } else {
            output.insert(output.end(), storedBlock, storedBlock + 4);
            appendLE32(output, uint32_t(length));
            output.insert(output.end(), input.begin() + ptrdiff_t(offset), input.begin() + ptrdiff_t(offset + length));
        }
    }
    output.insert(output.end(), endOfStream, endOfStream + 4);
    return output;
}

Support::Data lz4Unframe(std::span<const uint8_t> input, size_t limit) {
    Support::Data output;
    size_t position = 0;
    // position never passes input.size(), so the subtraction cannot wrap, while adding count to
    // position could.
    auto need = [&](size_t count) {
        if (input.size() - position < count) failDecompressing("truncated LZ4 frame");
    };
    auto reserve = [&](uint32_t size) {
        if (size > limit - output.size()) failTooLarge(limit);
    };
    while (true) {
        need(4);
        const uint8_t* magic = input.data() + position;
        position += 4;
        if (std::memcmp(magic, endOfStream, 4) == 0) return output;
        if (std::memcmp(magic, compressedBlock, 4) == 0) {
            need(8);
            const uint32_t decoded = readLE32(input.data() + position);
            const uint32_t encoded = readLE32(input.data() + position + 4);
            position += 8;
            // Both sizes are checked before the resize, so a header that claims more than the
            // input or the limit allows fails without allocating.
            need(encoded);
            reserve(decoded);
            // LZ4 takes int sizes; this keeps the casts below in range.
            if (decoded > uint32_t(LZ4_MAX_INPUT_SIZE) || encoded > uint32_t(LZ4_MAX_INPUT_SIZE))
                failDecompressing("LZ4 block too large");
            const size_t before = output.size();
            output.resize(before + decoded);
            // The dictionary is the output decoded just before this block, at most 64 KiB of it.
            // Its pointer is formed only after the resize, which may move the buffer.
            const size_t history = std::min(before, lz4Window);
            const int result = LZ4_decompress_safe_usingDict(
                reinterpret_cast<const char*>(input.data() + position), reinterpret_cast<char*>(output.data() + before),
                int(encoded), int(decoded), reinterpret_cast<const char*>(output.data() + before - history),
                int(history));
            if (result < 0 || uint32_t(result) != decoded) failDecompressing("invalid LZ4 block");
            position += encoded;
        } else if (std::memcmp(magic, storedBlock, 4) == 0) {
            need(4);
            const uint32_t size = readLE32(input.data() + position);
            position += 4;
            need(size);
            reserve(size);
            output.insert(output.end(), input.begin() + ptrdiff_t(position),
                          input.begin() + ptrdiff_t(position + size));
            position += size;
        } else {
            failDecompressing("unknown LZ4 block marker");
        }
    }
}

// --- LZMA in an xz container ---

Support::Data runLzma(lzma_stream& stream, std::span<const uint8_t> input, size_t limit, bool decompressing) {
    Support::Data output;
    // The caller hands over an initialised coder, for either direction; this function ends it on
    // success and before its own errors.
    stream.next_in = input.data();
    stream.avail_in = input.size();
    lzma_ret status = LZMA_OK;
    while (status != LZMA_STREAM_END) {
        if (output.size() >= limit) {
            lzma_end(&stream);
            failTooLarge(limit);
        }
        const size_t used = output.size();
        output.resize(std::min(used + chunk, limit));
        stream.next_out = output.data() + used;
        stream.avail_out = output.size() - used;
        // The whole input is set from the start, so LZMA_FINISH is right on the first call too.
        status = lzma_code(&stream, LZMA_FINISH);
        output.resize(output.size() - stream.avail_out);
        if (status != LZMA_OK && status != LZMA_STREAM_END) {
            lzma_end(&stream);
            const std::string reason = status == LZMA_BUF_ERROR      ? "truncated xz stream"
                                       : status == LZMA_DATA_ERROR   ? "corrupt xz stream"
                                       : status == LZMA_FORMAT_ERROR ? "not an xz stream"
                                                                     : "xz error " + std::to_string(int(status));
            if (decompressing) failDecompressing(reason);
            failCompressing(reason);
        }
    }
    lzma_end(&stream);
    return output;
}

// Preset 6, with the dictionary no larger than the payload (at least 4 KiB):
// the stream is the same LZMA2 for any reader, but a packet-sized payload no
// longer sets up (and clears) preset 6's 8 MiB dictionary and 90 MiB of
// encoder state.
Support::Data xzCompress(std::span<const uint8_t> input) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6)) failCompressing("xz could not be initialised");
    // 1000 bytes give a 4096-byte dictionary, 1 MiB gives 1 MiB, and 20 MiB stays at the preset's
    // 8 MiB.
    options.dict_size = uint32_t(std::clamp<size_t>(input.size(), LZMA_DICT_SIZE_MIN, options.dict_size));
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_stream_encoder(&stream, filters, LZMA_CHECK_CRC64) != LZMA_OK)
        failCompressing("xz could not be initialised");
    return runLzma(stream, input, SIZE_MAX, false);
}

Support::Data xzDecompress(std::span<const uint8_t> input, size_t limit) {
    lzma_stream stream = LZMA_STREAM_INIT;
    // The 1 GiB figure caps the decoder's own working memory, apart from the output limit.
    if (lzma_stream_decoder(&stream, uint64_t(1) << 30, 0) != LZMA_OK) failDecompressing("xz could not be initialised");
    return runLzma(stream, input, limit, true);
}

} // namespace

Support::Data compress(CompressionAlgorithm algorithm, std::span<const uint8_t> payload) {
    switch (algorithm) {
    case CompressionAlgorithm::none:
        return Support::Data(std::vector<uint8_t>(payload.begin(), payload.end()));
    case CompressionAlgorithm::lzfse:
        failCompressing(lzfseUnsupported);
    case CompressionAlgorithm::zlib:
        return deflateRaw(payload);
    case CompressionAlgorithm::lz4:
        return lz4Frame(payload);
    case CompressionAlgorithm::lzma:
        return xzCompress(payload);
    }
    failCompressing("unknown compression algorithm");
}

Support::Data decompress(CompressionAlgorithm algorithm, std::span<const uint8_t> payload, size_t limit) {
    // Tested before the empty case, so LZFSE fails even for an empty payload.
    if (algorithm == CompressionAlgorithm::lzfse) failDecompressing(lzfseUnsupported);
    // The decoding helpers would report zero bytes as a truncated stream.
    if (payload.empty()) return {};
    switch (algorithm) {
    case CompressionAlgorithm::none:
        if (payload.size() > limit) failTooLarge(limit);
        return Support::Data(std::vector<uint8_t>(payload.begin(), payload.end()));
    case CompressionAlgorithm::lzfse:
        break;
    case CompressionAlgorithm::zlib:
        return inflateRaw(payload, limit);
    case CompressionAlgorithm::lz4:
        return lz4Unframe(payload, limit);
    case CompressionAlgorithm::lzma:
        return xzDecompress(payload, limit);
    }
    failDecompressing("unknown compression algorithm");
}

Support::Data decompress(CompressionAlgorithm algorithm, const Support::Data& payload, size_t limit) {
    // The explicit span selects the first overload; passing payload itself would call this
    // function again.
    return decompress(algorithm, std::span<const uint8_t>(payload), limit);
}

std::optional<Support::Data> decompress(CompressionAlgorithm algorithm, const std::optional<Support::Data>& payload,
                                        size_t limit) {
    // Returns before the algorithm is looked at, so an absent payload does not fail even for
    // LZFSE.
    if (!payload) return std::nullopt;
    return decompress(algorithm, std::span<const uint8_t>(*payload), limit);
}

} // namespace HaldenModels
