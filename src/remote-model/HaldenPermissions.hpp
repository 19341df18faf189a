#pragma once
// The access rights of a remote-database account, carried by the
// registration token: a mask over five named rights (bits 1, 2, 4, 8, 16);
// other bits are kept but name nothing.

#include <array>

#include "remote-model/IterableOptionSet.hpp"

namespace HaldenModels {

enum class HaldenPermissionsOption {
    qorReadPermission,
    haldenReadPermission,
    haldenUpdatePermission,
    haldenWritePermission,
    haldenDropPermission,
};

} // namespace HaldenModels

template <> struct Support::EnumTable<HaldenModels::HaldenPermissionsOption> {
    using O = HaldenModels::HaldenPermissionsOption;
    static constexpr std::string_view name = "HaldenPermissions.Option";
    static constexpr std::array<Support::EnumEntry<O, std::string_view>, 5> entries{{
        {O::qorReadPermission, "qorReadPermission", "qorReadPermission"},
        {O::haldenReadPermission, "haldenReadPermission", "haldenReadPermission"},
        {O::haldenUpdatePermission, "haldenUpdatePermission", "haldenUpdatePermission"},
        {O::haldenWritePermission, "haldenWritePermission", "haldenWritePermission"},
        {O::haldenDropPermission, "haldenDropPermission", "haldenDropPermission"},
    }};
};

namespace HaldenModels {

class HaldenPermissions : public IterableOptionSet<HaldenPermissions, HaldenPermissionsOption> {
  public:
    using IterableOptionSet::IterableOptionSet;
};

} // namespace HaldenModels
