#pragma once
// The routes of the two remote services and of their accounts, each turned
// into its URL path: "/" + components joined by "/" + "/" + raw value.
// `HaldenRoute` addresses the remote research database, `QORRoute` the Qor
// instruments' event database, `UserRoute` the account operations of both.
// The remote-database client builds its requests from these paths; routes
// never decide the request's method. Routes are not coded: only their paths
// leave the program.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HaldenModels {

enum class HaldenRoute {
    getDataSet,
    getDataSets,
    getDataSetIDs,
    getDataSetCampaigns,
    insertDataSet,
    deleteDataSet,
    getMaterials,
    getMaterial,
    insertMaterial,
    deleteMaterial,
    getTargets,
    getTarget,
    insertTarget,
    deleteTarget,
    getLineType,
    getLineTypes,
    insertLineType,
    deleteLineType,
    getCompositionType,
    getCompositionTypes,
    insertCompositionType,
    deleteCompositionType,
    getInstruments,
    getInstrument,
    insertInstrument,
    deleteInstrument,
    getEvents,
    getEvent,
    getEventSet,
    getEventIDs,
    getEventTime,
    getEventProcessing,
    queryEvents,
    simpleEventsQuery,
    getEventSetSize,
    getNumberOfMatches,
    insertEvent,
    insertEvents,
    updateEvent,
    updateEventTime,
    updateEvents,
    deleteEvent,
    updateProcessing,
    getSnapshots,
    getSnapshot,
    querySnapshots,
    getNumberOfSnapshotMatches,
    insertSnapshot,
    insertSnapshots,
    deleteSnapshot,
    getStatuses,
    getStatus,
    queryStatuses,
    getNumberOfStatusMatches,
    insertStatus,
    insertStatuses,
    deleteStatus,
    getPacket,
    queryPackets,
    getNumberOfPacketMatches,
    insertPacket,
    insertPackets,
    deletePacket,
    getStatistics,
};

enum class QORRoute { getIDs, getEvent, getEvents, getSpectra, getNumEvents, getCounters, getHKs, getStatuses };

enum class UserRoute { token, permissions };

// The route whose raw value is exactly `rawValue` (whole text, case-sensitive).
template <typename Route> std::optional<Route> routeFromRawValue(std::string_view rawValue);
template <> std::optional<HaldenRoute> routeFromRawValue<HaldenRoute>(std::string_view rawValue);
template <> std::optional<QORRoute> routeFromRawValue<QORRoute>(std::string_view rawValue);
template <> std::optional<UserRoute> routeFromRawValue<UserRoute>(std::string_view rawValue);

std::string_view rawValue(HaldenRoute route);
std::string_view rawValue(QORRoute route);
std::string_view rawValue(UserRoute route);

std::vector<std::string_view> pathComponents(HaldenRoute route);
std::vector<std::string_view> pathComponents(QORRoute route);
std::vector<std::string_view> pathComponents(UserRoute route);

std::string path(HaldenRoute route);
std::string path(QORRoute route);
std::string path(UserRoute route);

} // namespace HaldenModels
