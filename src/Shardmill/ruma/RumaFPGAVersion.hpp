#pragma once
// The build of a Ruma instrument's FPGA as word 63 of the event header
// reports it (binary-coded date); only one build is known, every other
// number is read as `unknown`. Coded as its raw integer.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

enum class RumaFPGAVersion {
    unknown,
    build1,
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaFPGAVersion> {
    using T = Shardmill::RumaFPGAVersion;
    static constexpr std::array<EnumEntry<T, int64_t>, 2> entries{{
        {T::unknown, 0, "Unknown"},
        {T::build1, 0x20200120, "2020/01/20"},
    }};
};
