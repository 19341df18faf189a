/*
 * Records where a projectile's speed, radius, mass and charge came from, judging by the sources
 * the spectrum holds. Each group is handled independently, and one that already has a method keeps
 * it. A value of 0, or one that is not a number, gets none.
 */
#include "events/records/Projectile.hpp"

#include "events/SpectrumFields.hpp"

namespace Events {

namespace {

bool positiveFirst(const auto& values) { return !values.empty() && values.front().value > 0; }

} // namespace

void Projectile::assignDataMethods(SpectrumFields& spectrum) {
    const auto accelerator = spectrum.accelerator().read();
    const auto auxiliary = spectrum.auxiliary().read();
    const bool hasMetaDataSource = spectrum.metaDataSource().read().has_value();
    const auto fallback = hasMetaDataSource ? Method::acceleratorQD : Method::other;
    // With a meta-data source both outcomes are acceleratorQD, so the accelerator's values decide
    // only when there is none.
    const auto decide = [&](bool accelerated) { return accelerator && accelerated ? Method::acceleratorQD : fallback; };

    if (speedMethod() == Method::none && speed().value > 0)
        setSpeedMethod(decide(accelerator && positiveFirst(accelerator->speedQD())));
    if (radiusMethod() == Method::none && radius().value > 0)
        setRadiusMethod(decide(accelerator && positiveFirst(accelerator->radiusQD())));
    if (massMethod() == Method::none && mass().value > 0)
        setMassMethod(decide(accelerator && positiveFirst(accelerator->massQD())));
    if (chargeMethod() == Method::none && charge().value > 0) {
        // One waveform with a non-empty grid value is enough, and it outranks the accelerator;
        // null waveforms are skipped.
        bool gridValue = false;
        if (auxiliary)
            for (const auto& waveform : auxiliary->waveforms())
                if (const auto grid = waveform ? waveform->physicalGridValue() : std::nullopt; grid && !grid->empty())
                    gridValue = true;
        setChargeMethod(gridValue ? Method::instrumentSensor
                                  : decide(accelerator && positiveFirst(accelerator->chargeQD())));
    }
}

} // namespace Events
