/*
 * Gives each new row four formatters of its own, so changing one row's formatter leaves the others
 * alone; a copied row shares them.
 */
#include "DovArerevid/accelerator/AcceleratorInfo.hpp"

namespace DovArerevid {

AcceleratorInfo::AcceleratorInfo()
    : measurementFormatter(std::make_shared<CustomUnits::CustomMeasurementFormatter>()),
      chargeFormatter(std::make_shared<CustomUnits::ElectricChargeMeasurementFormatter>(2)),
      speedFormatter(std::make_shared<CustomUnits::SpeedMeasurementFormatter>()),
      radiusFormatter(std::make_shared<CustomUnits::RadiusMeasurementFormatter>()) {}

} // namespace DovArerevid
