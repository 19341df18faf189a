/*
 * Switches the background model and keeps the matching calibration option in step, then looks up
 * or swaps a spectrum in a list by its UUID. The four flag setters end in setBackgroundModel,
 * which is where both changes happen.
 */
#include "events/spectrum/Spectrum.hpp"

namespace Events {

Spectrum::BackgroundModel Spectrum::backgroundModel() const { return background()->model(); }

void Spectrum::setBackgroundModel(BackgroundModel model) {
    background()->setModel(model);
    // Set for userAssigned and cleared for each other model, so going from userAssigned to flat
    // drops the option again.
    updateCalibrationOption(CalibrationState::userBackground, model == BackgroundModel::userAssigned);
}

// Only true acts; false leaves the model alone, as it names no successor.
void Spectrum::setBackgroundModelIsNone(bool on) {
    if (on) setBackgroundModel(BackgroundModel::none);
}

void Spectrum::setBackgroundModelIsFlat(bool on) {
    if (on) setBackgroundModel(BackgroundModel::flat);
}

void Spectrum::setBackgroundModelIsUser(bool on) {
    if (on) setBackgroundModel(BackgroundModel::userAssigned);
}

void Spectrum::setBackgroundModelIsSplines(bool on) {
    if (on) setBackgroundModel(BackgroundModel::constrainedSplines);
}

std::shared_ptr<Spectrum> spectrum(const std::vector<std::shared_ptr<Spectrum>>& spectra,
                                   const std::optional<Support::UUID>& uuid) {
    if (!uuid) return nullptr;
    for (const auto& candidate : spectra)
        if (candidate && candidate->uuid() == *uuid) return candidate;
    return nullptr;
}

void replaceSpectrum(std::vector<std::shared_ptr<Spectrum>>& spectra, const std::optional<Support::UUID>& uuid,
                     std::shared_ptr<Spectrum> replacement) {
    if (!uuid || !replacement) return;
    for (auto& candidate : spectra)
        if (candidate && candidate->uuid() == *uuid) {
            // The replacement is moved from here, so the loop must stop: a second match would
            // receive an empty pointer.
            candidate = std::move(replacement);
            return;
        }
}

} // namespace Events
