#pragma once
// How a data set's calibration rating, dust source and polarity meet the
// remote research database's enumerations: case by case of the same name,
// in both directions (never by position: the remote IonType declares anion
// first although cation is raw 0). Also the data-set module's texts of the
// remote dust sources and quality grades, for display and identification.

#include <string_view>
#include <vector>

#include "DovArerevid/classification/ImpactType.hpp"
#include "DovArerevid/lines/Quality.hpp"
#include "Support/core/values/IonType.hpp"
#include "remote-model/EventEnumerations.hpp"

namespace DataSets {

DovArerevid::ImpactType impactType(HaldenModels::ImpactType remote);
HaldenModels::ImpactType remoteImpactType(DovArerevid::ImpactType local);
DovArerevid::Quality quality(HaldenModels::Quality remote);
HaldenModels::Quality remoteQuality(DovArerevid::Quality local);
Support::IonType ionType(HaldenModels::IonType remote);
HaldenModels::IonType remoteIonType(Support::IonType local);

// "Unknown", "Space", "Accelerator", "Laser", "Water Beam", "Ice Accelerator".
std::string_view label(HaldenModels::ImpactType type);
// The case name: "unknown", "waterBeam" …
std::string_view name(HaldenModels::ImpactType type);
// The six labels in ascending raw-value order.
std::vector<std::string_view> impactTypeLabels();
// The case name: "excellent", "veryGood" … "notApplicable".
std::string_view name(HaldenModels::Quality quality);

} // namespace DataSets
