#pragma once
// Defaults that the chemistry records share: the field values a cluster type,
// a composition type and a line type take when made without them, and the
// identifiers of the built-in line types that cluster types point at.

#include <string_view>

#include "Chemistry/elements/MoleculeCategory.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry::RecordDefaults {

// The built-in water line type ("!U1!NH!L2!N!U16!NO") and hydrogen ion ("!U1!NH").
inline const Support::UUID& waterLineTypeUUID() {
    static const Support::UUID id = *Support::UUID::parse("6A3E2450-645E-4746-B6C2-E7E0AA7A9D14");
    return id;
}
inline const Support::UUID& hydrogenIonLineTypeUUID() {
    static const Support::UUID id = *Support::UUID::parse("C88B62E2-D0EC-4714-83E4-FDE4D05B6611");
    return id;
}

constexpr std::string_view clusterTypeName = "WxH";
constexpr std::string_view clusterTypeGroup = "W";
inline PlatformColor clusterTypeColor() { return labelColor(); }
inline PlatformColor compositionTypeColor() {
    return Colours::Color(Colours::ColorCase::macOsSystemRed).platformColor();
}

} // namespace Chemistry::RecordDefaults
