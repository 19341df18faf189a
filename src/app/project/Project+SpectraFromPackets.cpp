/*
 * Rebuilds the spectra through a chain of early exits: makeSpectra runs only with a clock epoch
 * and at least one science event, and the project is written only after it returns.
 */
#include "app/project/Project+SpectraFromPackets.hpp"

#include "app/project/Project.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"

namespace Corvale {

void makeSpectraFromPacketData(Project& project) {
    const auto epoch = project.instrumentClockEpoch.read();
    if (!epoch) return;
    const auto store = project.packetData.read();
    if (!store) return;
    const auto events = store->extractScienceEvents();
    if (events.empty()) return;
    const auto spectrometer = project.spectrometer.read();
    auto spectra = makeSpectra(events, *spectrometer, *epoch);
    project.spectra.write(std::move(spectra));
}

} // namespace Corvale
