#pragma once
// The compression of the byte payloads of remote records (a packet record's
// data, a waveform record's sample blocks); its raw value travels beside the
// payload. The application offers it as a setting under its display text.

#include <array>
#include <cstdint>
#include <string_view>

#include "remote-model/WireEnumeration.hpp"

namespace HaldenModels {

enum class CompressionAlgorithm { none, lzfse, zlib, lz4, lzma };

// The algorithm's identity is its raw value.
constexpr int8_t id(CompressionAlgorithm algorithm);

// "None", "Lempel–Ziv Finite State Entropy", "ZLIB", "LZ4", "Lempel–Ziv–Markov chain algorithm".
std::string_view description(CompressionAlgorithm algorithm);

} // namespace HaldenModels

template <> struct Support::EnumTable<HaldenModels::CompressionAlgorithm> {
    using E = HaldenModels::CompressionAlgorithm;
    static constexpr std::string_view name = "CompressionAlgorithm";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 5> entries{{
        {E::none, 0, "none"},
        {E::lzfse, 1, "lzfse"},
        {E::zlib, 2, "zlib"},
        {E::lz4, 3, "lz4"},
        {E::lzma, 4, "lzma"},
    }};
};

constexpr int8_t HaldenModels::id(CompressionAlgorithm algorithm) { return Support::rawValue(algorithm); }
