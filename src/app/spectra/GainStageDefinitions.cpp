/*
 * Copies a spectrometer's gain-stage list into a table keyed by gain; a null spectrometer gives an
 * empty table.
 */
#include "app/spectra/GainStageDefinitions.hpp"

#include "Instruments/spectrometer/Spectrometer.hpp"

namespace Corvale {

std::map<Instruments::Gain, Instruments::GainStageDefinition>
gainStageDefinitions(const std::shared_ptr<Instruments::Spectrometer>& spectrometer) {
    std::map<Instruments::Gain, Instruments::GainStageDefinition> table;
    if (!spectrometer) return table;
    const auto definitions = spectrometer->dynodesDefinition.read();
    const std::vector<Instruments::GainStageDefinition>& list = definitions;
    // The bound at hdr keeps the cast within the enumeration; a shorter list leaves the remaining
    // gains without an entry.
    for (size_t p = 0; p < list.size() && p <= size_t(Instruments::Gain::hdr); ++p)
        table.insert_or_assign(Instruments::Gain(p), list[p]);
    return table;
}

} // namespace Corvale
