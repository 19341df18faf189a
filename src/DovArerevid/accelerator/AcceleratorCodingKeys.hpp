/*
 * Ties each stored field of the record to a text and an integer through one constexpr table, and
 * turns a key into either form and back. Both directions rest on the same rows, so a name or
 * number is changed in one place. The integers are independent of the enumerators' order: id comes
 * first in the enum and carries 20.
 */
#pragma once
// The keys of an accelerator record's keyed form, each with its name and its
// fixed integer; the three keys that may be missing on reading carry the
// integers 18 to 20.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace DovArerevid {

enum class AcceleratorCodingKeys {
    id, speedQD, massQD, radiusQD, chargeQD, speedPSU, massPSU, radiusPSU, identifierPSU, eventTime, chargePSU,
    waveform, edgeTime, edgeS2N, featureTimes, featureCharge, featureEdgeIndex, featureEdgeSegments, featureFit,
    dataProcessingMethod, isIncomplete,
};

} // namespace DovArerevid

template <>
struct Support::EnumTable<DovArerevid::AcceleratorCodingKeys> {
    using K = DovArerevid::AcceleratorCodingKeys;
    // A new key needs an enumerator, a row here and a larger array size. More than 21 rows do not
    // compile, while fewer would leave value-initialised rows at the end.
    static constexpr std::array<Support::EnumEntry<K, int64_t>, 21> entries{{
        {K::id, 20, "id"},
        {K::speedQD, 0, "speedQD"},
        {K::massQD, 1, "massQD"},
        {K::radiusQD, 2, "radiusQD"},
        {K::chargeQD, 3, "chargeQD"},
        {K::speedPSU, 4, "speedPSU"},
        {K::massPSU, 19, "massPSU"},
        {K::radiusPSU, 5, "radiusPSU"},
        {K::identifierPSU, 18, "identifierPSU"},
        {K::eventTime, 6, "eventTime"},
        {K::chargePSU, 7, "chargePSU"},
        {K::waveform, 8, "waveform"},
        {K::edgeTime, 9, "edgeTime"},
        {K::edgeS2N, 10, "edgeS2N"},
        {K::featureTimes, 11, "featureTimes"},
        {K::featureCharge, 12, "featureCharge"},
        {K::featureEdgeIndex, 13, "featureEdgeIndex"},
        {K::featureEdgeSegments, 14, "featureEdgeSegments"},
        {K::featureFit, 15, "featureFit"},
        {K::dataProcessingMethod, 16, "dataProcessingMethod"},
        {K::isIncomplete, 17, "isIncomplete"},
    }};
};

namespace DovArerevid {

inline std::string_view stringValue(AcceleratorCodingKeys key) { return Support::text(key); }
inline int64_t intValue(AcceleratorCodingKeys key) { return Support::rawValue(key); }
// The result is empty for an integer without a row: 17 gives isIncomplete, 21 gives nothing.
inline std::optional<AcceleratorCodingKeys> acceleratorCodingKey(int64_t intValue) {
    return Support::fromRaw<AcceleratorCodingKeys>(intValue);
}
inline std::optional<AcceleratorCodingKeys> acceleratorCodingKey(std::string_view stringValue) {
    return Support::fromText<AcceleratorCodingKeys>(stringValue);
}

} // namespace DovArerevid
