/*
 * Turns routes into URL paths, and raw values back into routes, by looking them up in constant
 * tables. An enumerator's integer value is the index of its row, so the row order here and the
 * enumerator order in the header must change together. path() takes the prefix from
 * pathComponents() and the last segment from rawValue(), and joinedPath() puts them together;
 * routeFromRawValue() goes the other way with a linear search over the same tables.
 */
#include "remote-model/HaldenRoute.hpp"

#include <array>

namespace HaldenModels {
namespace {

struct RouteRow {
    std::string_view rawValue;
    std::string_view collection; // empty: the route sits directly under /api/halden
};

// Row i belongs to the enumerator with value i: getDataSet is 0, getEvents 26 and getStatistics
// 63. Adding a route in the middle of just one of the two lists still compiles if the size fits,
// but moves the later routes onto a neighbour's row. Fewer than 64 rows also compile and leave
// empty ones at the end.
constexpr std::array<RouteRow, 64> haldenRows{{
    {"getDataSet", "datasets"},
    {"getDataSets", "datasets"},
    {"getDataSetIDs", "datasets"},
    {"getDataSetCampaigns", "datasets"},
    {"insertDataSet", "datasets"},
    {"deleteDataSet", "datasets"},
    {"getMaterials", "materials"},
    {"getMaterial", "materials"},
    {"insertMaterial", "materials"},
    {"deleteMaterial", "materials"},
    {"getTargets", "targets"},
    {"getTarget", "targets"},
    {"insertTarget", "targets"},
    {"deleteTarget", "targets"},
    {"getLineType", "lineTypes"},
    {"getLineTypes", "lineTypes"},
    {"insertLineType", "lineTypes"},
    {"deleteLineType", "lineTypes"},
    {"getCompositionType", "compositionTypes"},
    {"getCompositionTypes", "compositionTypes"},
    {"insertCompositionType", "compositionTypes"},
    {"deleteCompositionType", "compositionTypes"},
    {"getInstruments", "instruments"},
    {"getInstrument", "instruments"},
    {"insertInstrument", "instruments"},
    {"deleteInstrument", "instruments"},
    {"getEvents", "events"},
    {"getEvent", "events"},
    {"getEventSet", "events"},
    {"getEventIDs", "events"},
    {"getEventTime", "events"},
    {"getEventProcessing", "events"},
    {"queryEvents", "events"},
    {"simpleEventsQuery", "events"},
    {"getEventSetSize", "events"},
    {"getNumberOfMatches", "events"},
    {"insertEvent", "events"},
    {"insertEvents", "events"},
    {"updateEvent", "events"},
    {"updateEventTime", "events"},
    {"updateEvents", "events"},
    {"deleteEvent", "events"},
    {"updateProcessing", ""},
    {"getSnapshots", "snapshots"},
    {"getSnapshot", "snapshots"},
    {"querySnapshots", "snapshots"},
    {"getNumberOfSnapshotMatches", "snapshots"},
    {"insertSnapshot", "snapshots"},
    {"insertSnapshots", "snapshots"},
    {"deleteSnapshot", "snapshots"},
    {"getStatuses", "statuses"},
    {"getStatus", "statuses"},
    {"queryStatuses", "statuses"},
    {"getNumberOfStatusMatches", "statuses"},
    {"insertStatus", "statuses"},
    {"insertStatuses", "statuses"},
    {"deleteStatus", "statuses"},
    {"getPacket", "packets"},
    {"queryPackets", "packets"},
    {"getNumberOfPacketMatches", "packets"},
    {"insertPacket", "packets"},
    {"insertPackets", "packets"},
    {"deletePacket", "packets"},
    {"getStatistics", ""},
}};

// Two texts differ from their enumerators: getSpectra (index 3) is "spectra" and getNumEvents
// (index 4) is "numEvents".
constexpr std::array<std::string_view, 8> qorRawValues{"getIDs",    "getEvent",    "getEvents", "spectra",
                                                       "numEvents", "getCounters", "getHKs",    "getStatuses"};
constexpr std::array<std::string_view, 2> userRawValues{"token", "permissions"};

// The caller must name Route, since no argument reveals it; N is deduced from the table. The index
// of the match becomes the enumerator.
template <typename Route, size_t N>
std::optional<Route> find(const std::array<std::string_view, N>& rawValues, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (rawValues[i] == text) return Route(i);
    return std::nullopt;
}

// Example: {"api", "halden", "events"} with "getEvent" gives "/api/halden/events/getEvent".
// Nothing is percent-encoded.
std::string joinedPath(const std::vector<std::string_view>& components, std::string_view rawValue) {
    std::string path = "/";
    for (const auto component : components) {
        path += component;
        path += '/';
    }
    path += rawValue;
    return path;
}

} // namespace

// Searches the rows itself because find() takes arrays of plain texts, not of RouteRow.
template <> std::optional<HaldenRoute> routeFromRawValue<HaldenRoute>(std::string_view text) {
    for (size_t i = 0; i < haldenRows.size(); ++i)
        if (haldenRows[i].rawValue == text) return HaldenRoute(i);
    return std::nullopt;
}
template <> std::optional<QORRoute> routeFromRawValue<QORRoute>(std::string_view text) {
    return find<QORRoute>(qorRawValues, text);
}
template <> std::optional<UserRoute> routeFromRawValue<UserRoute>(std::string_view text) {
    return find<UserRoute>(userRawValues, text);
}

// at() throws std::out_of_range for a value cast from outside the table. The returned view points
// into a string literal, so it stays valid for the whole run.
std::string_view rawValue(HaldenRoute route) { return haldenRows.at(size_t(route)).rawValue; }
std::string_view rawValue(QORRoute route) { return qorRawValues.at(size_t(route)); }
std::string_view rawValue(UserRoute route) { return userRawValues.at(size_t(route)); }

std::vector<std::string_view> pathComponents(HaldenRoute route) {
    const auto collection = haldenRows.at(size_t(route)).collection;
    // An empty component would give a double slash; leaving it out gives
    // "/api/halden/getStatistics".
    if (collection.empty()) return {"api", "halden"};
    return {"api", "halden", collection};
}
// The prefix is the same for each route of this service, so the argument merely selects the
// overload.
std::vector<std::string_view> pathComponents(QORRoute) { return {"api", "qor"}; }
std::vector<std::string_view> pathComponents(UserRoute) { return {"api", "user"}; }

std::string path(HaldenRoute route) { return joinedPath(pathComponents(route), rawValue(route)); }
std::string path(QORRoute route) { return joinedPath(pathComponents(route), rawValue(route)); }
std::string path(UserRoute route) { return joinedPath(pathComponents(route), rawValue(route)); }

} // namespace HaldenModels
