#pragma once
// The application's use of `CompressionAlgorithm`: a packet's bytes are
// compressed before upload and decompressed after a query with the remote
// model's payload codec (raw DEFLATE, LZ4 blocks, xz; LZFSE is not available
// here). No header, length or tag is added: the algorithm travels beside the
// bytes in the record. Failures are PacketDataErrors whose text is the label,
// " applied to Data(", the input's size ("12 bytes"), ") caused error: " and
// the codec's reason. The settings form is the raw value; any other stored
// integer reads as `none`. Pure functions, any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "Support/core/coding/CodingValue.hpp"
#include "remote-model/CompressionAlgorithm.hpp"

namespace Corvale {

using HaldenModels::CompressionAlgorithm;

// `none` returns the bytes unchanged. Logs and throws PacketDataError
// compressionFailed.
Support::Data compress(CompressionAlgorithm algorithm, std::span<const uint8_t> bytes);
// No bytes stay no bytes, for every algorithm; `none` returns them unchanged.
// Throws PacketDataError uncompressionFailed, logging nothing.
std::optional<Support::Data> decompress(CompressionAlgorithm algorithm, const std::optional<Support::Data>& bytes);

// "None", "Lempel–Ziv Finite State Entropy", "ZLIB", "LZ4", "Lempel–Ziv–Markov chain algorithm".
using HaldenModels::description;
int64_t storedValue(CompressionAlgorithm algorithm);
CompressionAlgorithm compressionAlgorithm(int64_t storedValue);

} // namespace Corvale
