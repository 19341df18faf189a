#pragma once
// The display row of one accelerator shot: texts, flags and highlight colours
// for a table of shots, with the formatters that make such texts. A plain
// holder: it is filled and read by whoever shows the shots; an Accelerator
// makes its own on first use.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Chemistry/catalogs/Color.hpp"
#include "CustomUnits/formatters/CustomMeasurementFormatter.hpp"
#include "CustomUnits/formatters/ElectricChargeMeasurementFormatter.hpp"
#include "CustomUnits/formatters/RadiusMeasurementFormatter.hpp"
#include "CustomUnits/formatters/SpeedMeasurementFormatter.hpp"
#include "Support/core/values/Date.hpp"

namespace DovArerevid {

class AcceleratorInfo {
public:
    AcceleratorInfo();

    std::optional<double> id;
    std::optional<Support::Date> eventTime;
    int64_t eventType = 0;
    std::optional<std::string> projectileSpeed;
    std::optional<std::string> projectileRadius;
    std::optional<std::string> dustCharge;
    std::optional<std::string> psuSpeed;
    std::optional<std::string> psuRadius;
    std::optional<std::string> psuCharge;
    std::optional<std::string> psuID;
    std::optional<std::string> dustPhi;
    bool isClipped = false;
    std::optional<Chemistry::Color> psuChargeConflictColor;
    std::optional<Chemistry::Color> psuSpeedConflictColor;
    std::optional<Chemistry::Color> psuConflictColor;
    std::shared_ptr<CustomUnits::CustomMeasurementFormatter> measurementFormatter;
    std::shared_ptr<CustomUnits::ElectricChargeMeasurementFormatter> chargeFormatter; // 2 significant digits
    std::shared_ptr<CustomUnits::SpeedMeasurementFormatter> speedFormatter;
    std::shared_ptr<CustomUnits::RadiusMeasurementFormatter> radiusFormatter;
    bool needsUpdateInfo = false;
};

} // namespace DovArerevid
