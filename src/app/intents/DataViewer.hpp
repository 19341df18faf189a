#pragma once
// The six viewer windows of an open project that the data-viewer intent
// opens, each with its window locator kind. Whether a project has data for a
// viewer: DataViewers::isAvailable (ViewerAvailability.hpp).

#include <optional>

#include "app/appmodel/WindowLocator.hpp"
#include "app/intents/IntentEnumeration.hpp"

namespace Corvale {

enum class DataViewer { packetsList, hkTrends, instrumentEvents, commandHistory, waveforms, catalog };

template <> struct IntentCases<DataViewer> {
    static constexpr std::string_view typeName = "Data Viewer";
    // Each case's display title is its label's default text.
    static constexpr std::array<IntentCase<DataViewer>, 6> rows{{
        {DataViewer::packetsList, "packetsList", "Packets List", "OpenDataViewerIntent.packetsList.label",
         "Packets List", "OpenDataViewerIntent.packetsList.help", "Packet List Viewer"},
        {DataViewer::hkTrends, "hkTrends", "HK Trends", "OpenDataViewerIntent.hkTrends.label", "HK Trends",
         "OpenDataViewerIntent.hkTrends.help", "HK Trends Viewer"},
        {DataViewer::instrumentEvents, "instrumentEvents", "Instrument Events",
         "OpenDataViewerIntent.instrumentEvents.label", "Instrument Events",
         "OpenDataViewerIntent.instrumentEvents.help", "Instrument Events Viewer"},
        {DataViewer::commandHistory, "commandHistory", "Command History", "OpenDataViewerIntent.commandHistory.label",
         "Command History", "OpenDataViewerIntent.commandHistory.help", "Instrument Commands Viewer"},
        {DataViewer::waveforms, "waveforms", "Event Waveforms", "OpenDataViewerIntent.waveforms.label",
         "Event Waveforms", "OpenDataViewerIntent.waveforms.help", "Waveforms Viewer"},
        {DataViewer::catalog, "catalog", "Events Catalog", "OpenDataViewerIntent.catalog.label", "Events Catalog",
         "OpenDataViewerIntent.catalog.help", "Event Catalog Viewer"},
    }};
};

namespace DataViewers {

constexpr WindowLocatorKind locatorKind(DataViewer viewer) {
    switch (viewer) {
    case DataViewer::packetsList:
        return WindowLocatorKind::packetList;
    case DataViewer::hkTrends:
        return WindowLocatorKind::hkTrends;
    case DataViewer::instrumentEvents:
        return WindowLocatorKind::instrumentEvents;
    case DataViewer::commandHistory:
        return WindowLocatorKind::commandHistory;
    case DataViewer::waveforms:
        return WindowLocatorKind::waveforms;
    case DataViewer::catalog:
        return WindowLocatorKind::catalog;
    }
    return WindowLocatorKind::packetList;
}

// The viewer's locator for the project; none without a project id.
inline std::optional<AnyWindowLocator> locator(DataViewer viewer, const std::optional<Support::UUID>& projectID) {
    if (!projectID) return std::nullopt;
    return WindowLocators::make(locatorKind(viewer), *projectID);
}

} // namespace DataViewers

} // namespace Corvale
