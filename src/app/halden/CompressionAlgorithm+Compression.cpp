/*
 * Wraps the remote model's codec for packet bytes and maps the algorithm to and from its stored
 * integer. Both directions handle the uncompressed case before the codec is reached, and turn a
 * codec exception into a PacketDataError built by failureText. The algorithm must be stored with
 * the bytes, since decompress relies on being given the one used by compress.
 */
#include "app/halden/CompressionAlgorithm+Compression.hpp"

#include <exception>
#include <string>

#include "PacketHandler/errors/PacketDataError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "remote-model/PayloadCodec.hpp"

namespace Corvale {
namespace {

// What the failure texts say of the input: its size, as "Data(12 bytes)" shows it.
std::string sizeText(size_t bytes) { return std::to_string(bytes) + " bytes"; }

std::string failureText(CompressionAlgorithm algorithm, size_t bytes, const std::exception& error) {
    return std::string(description(algorithm)) + " applied to Data(" + sizeText(bytes) +
           ") caused error: " + error.what();
}

} // namespace

Support::Data compress(CompressionAlgorithm algorithm, std::span<const uint8_t> bytes) {
    // The span owns nothing, so the bytes are copied into a result that outlives the caller's
    // buffer.
    if (algorithm == CompressionAlgorithm::none) return Support::Data(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    try {
        // The namespace is needed: this function bears the same name.
        return HaldenModels::compress(algorithm, bytes);
    } catch (const std::exception& error) {
        Support::namedLogger<"CompressionAlgorithm">()
            ->error("{} applied to Data({}) caused error: {}", description(algorithm), sizeText(bytes.size()),
                    error.what());
        throw PacketHandler::PacketDataError(PacketHandler::PacketDataError::Case::compressionFailed,
                                             failureText(algorithm, bytes.size(), error));
    }
}

std::optional<Support::Data> decompress(CompressionAlgorithm algorithm, const std::optional<Support::Data>& bytes) {
    // Missing and empty differ: an empty buffer with a real algorithm still goes to the codec.
    if (!bytes) return std::nullopt;
    if (algorithm == CompressionAlgorithm::none) return bytes;
    try {
        return HaldenModels::decompress(algorithm, *bytes);
    } catch (const std::exception& error) {
        throw PacketHandler::PacketDataError(PacketHandler::PacketDataError::Case::uncompressionFailed,
                                             failureText(algorithm, bytes->size(), error));
    }
}

int64_t storedValue(CompressionAlgorithm algorithm) { return HaldenModels::id(algorithm); }

CompressionAlgorithm compressionAlgorithm(int64_t storedValue) {
    // With an unknown number read as none, decompress later hands the stored bytes back as they
    // are instead of failing.
    return Support::fromRaw<CompressionAlgorithm>(storedValue).value_or(CompressionAlgorithm::none);
}

} // namespace Corvale
