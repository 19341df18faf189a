#pragma once
// The row of a list of spectra: display-ready values of one spectrum (its
// number, event date, stretch parameter with a status colour, and the
// projectile's speed, radius and impact charge as texts). A spectrum makes its
// row on first use of Spectrum::info(); the row holds the spectrum weakly and
// copies the values out of it on each invalidate(), meant for the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CustomUnits/formatters/ElectricChargeMeasurementFormatter.hpp"
#include "CustomUnits/formatters/RadiusMeasurementFormatter.hpp"
#include "CustomUnits/formatters/SpeedMeasurementFormatter.hpp"
#include "Support/core/values/Date.hpp"
#include "colours/Color.hpp"

namespace Events {

class Spectrum;

class SpectrumInfo {
  public:
    // Every display value absent until the first invalidate().
    explicit SpectrumInfo(std::weak_ptr<Spectrum> spectrum);

    // Copies the values out of the spectrum; nothing once it is gone.
    void invalidate();

    std::optional<int64_t> id;
    std::optional<Support::Date> eventTime;
    std::optional<double> stretchParameter;
    // The label colour when the stretch matches its fit, else the system red.
    std::optional<Colours::Color> stretchStatusColor;
    std::optional<std::string> projectileSpeed;
    std::optional<std::string> projectileRadius;
    std::optional<std::string> impactCharge;
    // For the row's users; the row itself never reads it.
    bool needsUpdateInfo = false;

  private:
    std::weak_ptr<Spectrum> spectrum_;
    CustomUnits::RadiusMeasurementFormatter radiusFormatter_;
    CustomUnits::SpeedMeasurementFormatter speedFormatter_;
    CustomUnits::ElectricChargeMeasurementFormatter chargeFormatter_{3};
};

} // namespace Events
