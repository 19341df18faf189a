/*
 * Refreshes a list row by pulling values from a weakly held spectrum and turning the projectile's
 * quantities into text with the row's own formatters.
 */
#include "events/spectrum/SpectrumInfo.hpp"

#include "events/spectrum/Spectrum.hpp"

namespace Events {

SpectrumInfo::SpectrumInfo(std::weak_ptr<Spectrum> spectrum) : spectrum_(std::move(spectrum)) {}

void SpectrumInfo::invalidate() {
    // The locked pointer keeps the spectrum alive until the copying is done.
    const auto spectrum = spectrum_.lock();
    if (!spectrum) return;
    id = spectrum->nr();
    try {
        // The assignment happens only after date() has returned, so a throw leaves the old value
        // intact and the fields below are still refreshed.
        eventTime = spectrum->eventTime().date();
    } catch (const std::exception&) {
        // A clock time without its kernels has no date; the row keeps its last one.
    }
    stretchParameter = spectrum->stretchParameter();
    stretchStatusColor = Colours::Color(spectrum->stretchMatchesFit() ? Colours::ColorCase::macOsLabelColor
                                                                      : Colours::ColorCase::macOsSystemRed);
    const auto& projectile = spectrum->projectile();
    projectileSpeed = speedFormatter_.string(projectile->speed());
    projectileRadius = radiusFormatter_.string(projectile->radius());
    impactCharge = chargeFormatter_.string(projectile->impactCharge());
}

} // namespace Events
