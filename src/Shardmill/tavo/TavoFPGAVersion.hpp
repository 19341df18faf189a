#pragma once
// The build of a Tavo instrument's FPGA as word 63 of the event header
// reports it: the build date in binary-coded decimal. Numbers that name no
// known build are read as `unknown`. Coded as its raw integer.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

enum class TavoFPGAVersion {
    unknown,
    build1,
    build2,
    build3,
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoFPGAVersion> {
    using T = Shardmill::TavoFPGAVersion;
    static constexpr std::array<EnumEntry<T, int64_t>, 4> entries{{
        {T::unknown, 0, "Unknown"},
        {T::build1, 0x20200120, "2020/01/20"},
        {T::build2, 0x20200707, "2020/07/07"},
        {T::build3, 0x20210123, "2021/01/23"},
    }};
};
