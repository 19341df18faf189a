/*
 * Decides from the spectra for the waveforms and from the packet kinds for the other viewers.
 */
#include "app/intents/ViewerAvailability.hpp"

#include "app/project/Project.hpp"

namespace Corvale::DataViewers {

bool isAvailable(DataViewer viewer, const Project& project) {
    // Returns before the packet kinds are asked for, so this answer costs no packet scan; the
    // waveforms case below only completes the switch.
    if (viewer == DataViewer::waveforms)
        return !project.spectra.withLock([](const auto& spectra) { return spectra.empty(); });
    const auto kinds = project.packetKinds.of(project.packetData.read());
    switch (viewer) {
    case DataViewer::packetsList:
        return kinds.packets;
    case DataViewer::hkTrends:
    case DataViewer::commandHistory:
        return kinds.status;
    case DataViewer::instrumentEvents:
        return kinds.log;
    case DataViewer::catalog:
        return kinds.catalog;
    case DataViewer::waveforms:
        break;
    }
    return false;
}

} // namespace Corvale::DataViewers
