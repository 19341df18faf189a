#pragma once
// The 32 keys of a data set's keyed form, one per stored property. Each has
// its text (the stored key, the property's name) and a fixed integer that is
// not its position: "datasetIdentifier" is 26, "impactAngle" 31. Two keys are
// equal when their integers are.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace DataSets {

enum class CodingKeys {
    id,
    instrumentID,
    name,
    campaign,
    datasetIdentifier,
    recorded,
    experimenter,
    labOperator,
    processor,
    dustSource,
    polarity,
    description,
    projectileMaterialID,
    instrumentAccelerationVoltage,
    instrumentReflectronVoltage,
    instrumentDetectorVoltage,
    instrumentTemperature,
    impactLoaction,
    impactAngle,
    impactTarget,
    impactTargetID,
    impactDistance,
    acceleratorPotential,
    lineTypeLibraryID,
    compositionTypeLibraryID,
    spectrumTemplateID,
    createdAt,
    updatedAt,
    calibrationRating,
    instrumentFocusingVoltage1,
    instrumentFocusingVoltage2,
    instrumentFocusingVoltage3,
};

std::string_view stringValue(CodingKeys key);
// Also the key's raw value; always present.
int intValue(CodingKeys key);
// The key of exactly this text (whole, case-sensitive), or of this integer (0 to 31); none otherwise.
std::optional<CodingKeys> codingKey(std::string_view stringValue);
std::optional<CodingKeys> codingKey(int intValue);
// `CodingKeys(stringValue: "id", intValue: 0)`
std::string description(CodingKeys key);

} // namespace DataSets

template <> struct Support::EnumTable<DataSets::CodingKeys> {
    using K = DataSets::CodingKeys;
    static constexpr std::string_view name = "CodingKeys";
    static constexpr std::array<EnumEntry<K, int>, 32> entries{{
        {K::id, 0, "id"},
        {K::instrumentID, 1, "instrumentID"},
        {K::name, 2, "name"},
        {K::campaign, 3, "campaign"},
        {K::datasetIdentifier, 26, "datasetIdentifier"},
        {K::recorded, 4, "recorded"},
        {K::experimenter, 5, "experimenter"},
        {K::labOperator, 6, "labOperator"},
        {K::processor, 7, "processor"},
        {K::dustSource, 8, "dustSource"},
        {K::polarity, 9, "polarity"},
        {K::description, 10, "description"},
        {K::projectileMaterialID, 11, "projectileMaterialID"},
        {K::instrumentAccelerationVoltage, 12, "instrumentAccelerationVoltage"},
        {K::instrumentReflectronVoltage, 13, "instrumentReflectronVoltage"},
        {K::instrumentDetectorVoltage, 14, "instrumentDetectorVoltage"},
        {K::instrumentTemperature, 25, "instrumentTemperature"},
        {K::impactLoaction, 15, "impactLoaction"},
        {K::impactAngle, 31, "impactAngle"},
        {K::impactTarget, 16, "impactTarget"},
        {K::impactTargetID, 17, "impactTargetID"},
        {K::impactDistance, 18, "impactDistance"},
        {K::acceleratorPotential, 19, "acceleratorPotential"},
        {K::lineTypeLibraryID, 20, "lineTypeLibraryID"},
        {K::compositionTypeLibraryID, 21, "compositionTypeLibraryID"},
        {K::spectrumTemplateID, 22, "spectrumTemplateID"},
        {K::createdAt, 23, "createdAt"},
        {K::updatedAt, 24, "updatedAt"},
        {K::calibrationRating, 27, "calibrationRating"},
        {K::instrumentFocusingVoltage1, 28, "instrumentFocusingVoltage1"},
        {K::instrumentFocusingVoltage2, 29, "instrumentFocusingVoltage2"},
        {K::instrumentFocusingVoltage3, 30, "instrumentFocusingVoltage3"},
    }};
};
