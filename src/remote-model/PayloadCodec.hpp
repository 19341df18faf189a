#pragma once
// The payload codec of `CompressionAlgorithm`: the byte payloads of remote
// records (a packet record's data, a waveform record's sample blocks) in the
// framings the records have always used, so that stored records stay
// readable:
//   none  the bytes unchanged;
//   zlib  raw DEFLATE (RFC 1951, no zlib header or checksum), level 5;
//   lz4   LZ4 blocks in the block frame "bv41" + decoded size + encoded size
//         (32-bit little-endian) + block, "bv4-" + size + stored bytes, ended
//         by "bv4$"; a block may refer to the output of the blocks before it;
//   lzma  an xz container holding LZMA2, preset 6;
//   lzfse not available on this platform: both directions fail.
// Decompression stops with an error once the output would pass `limit`, so a
// damaged or hostile payload cannot exhaust memory; empty input decompresses
// to empty output. Every failure is a CompressionError whose text callers wrap
// in their own messages. Thread-safe: no shared state.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "Support/core/coding/CodingValue.hpp"
#include "remote-model/CompressionAlgorithm.hpp"

namespace HaldenModels {

// Far above any packet (64 KiB) or waveform sample block.
inline constexpr size_t defaultDecompressedLimit = size_t(256) << 20;

Support::Data compress(CompressionAlgorithm algorithm, std::span<const uint8_t> payload);
Support::Data decompress(CompressionAlgorithm algorithm, std::span<const uint8_t> payload,
                         size_t limit = defaultDecompressedLimit);
Support::Data decompress(CompressionAlgorithm algorithm, const Support::Data& payload,
                         size_t limit = defaultDecompressedLimit);
// An absent payload stays absent.
std::optional<Support::Data> decompress(CompressionAlgorithm algorithm, const std::optional<Support::Data>& payload,
                                        size_t limit = defaultDecompressedLimit);

} // namespace HaldenModels
