/*
 * Builds the one-line list texts for artefacts, electrodes and gain stages from the fields of each
 * definition.
 */
#include "InstrumentsUI/rows/DefinitionTableRow.hpp"

#include <fmt/format.h>

#include "Instruments/definitions/DefinitionEnumerations.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace InstrumentsUI {

std::string displayText(const std::shared_ptr<Waveforms::ArtefactDefinition>& artefact) {
    // Start and end are scaled by 1e6, from seconds to microseconds, and rounded to one decimal:
    // 0.0000015 prints as 1.5µs. The pointer must not be null.
    const auto interval = fmt::format("{:.1f}µs...{:.1f}µs", artefact->start() * 1e6, artefact->end() * 1e6);
    const auto name = artefact->name();
    return name.empty() ? interval : name + ": (" + interval + ")";
}

std::string displayText(const Instruments::ElectrodeDefinition& electrode) {
    return fmt::format("{}: {} ({})", electrode.index, electrode.symbol, Instruments::description(electrode.type));
}

std::string displayText(const Instruments::GainStageDefinition& stage) {
    return fmt::format("{}: {:.1f} {}", stage.nr, stage.gain, Support::text(stage.waveformType));
}

} // namespace InstrumentsUI
