/*
 * Maps each compression algorithm to a fixed display text; the views point at string literals and
 * stay valid throughout the program.
 */
#include "remote-model/CompressionAlgorithm.hpp"

namespace HaldenModels {

std::string_view description(CompressionAlgorithm algorithm) {
    switch (algorithm) {
    case CompressionAlgorithm::none:
        return "None";
    case CompressionAlgorithm::lzfse:
        return "Lempel\u2013Ziv Finite State Entropy";
    case CompressionAlgorithm::zlib:
        return "ZLIB";
    case CompressionAlgorithm::lz4:
        return "LZ4";
    case CompressionAlgorithm::lzma:
        return "Lempel\u2013Ziv\u2013Markov chain algorithm";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "None";
}

} // namespace HaldenModels
