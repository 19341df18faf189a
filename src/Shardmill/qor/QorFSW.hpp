#pragma once
// The Qor flight-software versions, stored as their number 1 to 11 (the
// position in declared order plus one). The default is 10.0, not the newest.
// Qor has no XML packet definitions, so no version has a definition folder.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Shardmill/packet/InstrumentFSW.hpp"

namespace Shardmill {

enum class QorFSW : int64_t {
    version7_0 = 1,
    version7_0_1 = 2,
    version7_2 = 3,
    version7_4 = 4,
    version8_0 = 5,
    version8_4 = 6,
    version9_0_2 = 7,
    version9_2 = 8,
    version9_2_4 = 9,
    version10_0 = 10,
    version10_4 = 11,
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::QorFSW> {
    using T = Shardmill::QorFSW;
    static constexpr std::array<EnumEntry<T, int64_t>, 11> entries{{
        {T::version7_0, 1, "FSW 7.0"},
        {T::version7_0_1, 2, "FSW 7.0.1"},
        {T::version7_2, 3, "FSW 7.2"},
        {T::version7_4, 4, "FSW 7.4"},
        {T::version8_0, 5, "FSW 8.0"},
        {T::version8_4, 6, "FSW 8.4"},
        {T::version9_0_2, 7, "FSW 9.0.2"},
        {T::version9_2, 8, "FSW 9.2"},
        {T::version9_2_4, 9, "FSW 9.2.4"},
        {T::version10_0, 10, "FSW 10.0"},
        {T::version10_4, 11, "FSW 10.4"},
    }};
};

template <>
struct Shardmill::InstrumentFSWTraits<Shardmill::QorFSW> {
    static constexpr InstrumentType instrument = InstrumentType::qor;
    static constexpr QorFSW defaultVersion = QorFSW::version10_0;
    static constexpr std::string_view xmlRootFolderName = "";
    // No Qor version has XML packet definitions ("xml not deined for QorFSW").
    static std::optional<std::string_view> xmlFolderName(QorFSW) { return std::nullopt; }
};
