/*
 * Turns a route into its name and into its URL path for one database. For haldenDB the name is
 * looked up as a raw value of HaldenRoute, so the spelling in the name table decides which path
 * comes out. For the other database a switch lists the routes that are served. A route that cannot
 * be mapped ends in an undefinedRoute error carrying the route's name and the database.
 */
#include "remote-client/query/QueryRoute.hpp"

#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-model/HaldenRoute.hpp"

namespace HaldenQuery {

namespace {

// Indexed by the enumerator's value, so the order must match QueryRoute exactly: getEvent has the
// value 21 and its name stands at index 21. A missing entry would still compile and leave an empty
// name at the end.
constexpr std::array<std::string_view, queryRouteCount> names{
    "none", "token", "getInstrument", "getInstruments", "insertInstrument", "deleteInstrument", "getMaterials",
    "insertMaterial", "deleteMaterial", "getTargets", "insertTarget", "deleteTarget", "getLineType", "getLineTypes",
    "insertLineType", "deleteLineType", "getCompositionType", "getCompositionTypes", "insertCompositionType",
    "deleteCompositionType", "updateProcessing", "getEvent", "getEventSet", "getEventTime", "getEventProcessing",
    "getEvents", "queryEvents", "simpleEventsQuery", "getEventSetSize", "getNumberOfMatches", "insertEvent",
    "insertEvents", "updateEvent", "updateEventTime", "deleteEvent", "getEventIDs", "getDataSet", "getDataSets",
    "getDataSetIDs", "insertDataSet", "deleteDataSet", "getDataSetCampaigns", "getStatistics", "getSnapshots",
    "getSnapshot", "querySnapshots", "insertSnapshot", "insertSnapshots", "deleteSnapshot",
    "getNumberOfSnapshotMatches", "getStatuses", "getStatus", "queryStatuses", "getNumberOfStatusMatches",
    "insertStatus", "insertStatuses", "deleteStatus", "getPacket", "queryPackets", "getNumberOfPacketMatches",
    "insertPacket", "insertPackets", "deletePacket", "getCounters", "getHKs",
};

HaldenQueryError undefined(QueryRoute route, std::string_view database) {
    return HaldenQueryError(HaldenQueryError::Case::undefinedRoute,
                            "route " + std::string(name(route)) + " not defined for database " + std::string(database));
}

} // namespace

std::string_view name(QueryRoute route) { return names[size_t(route)]; }

// The token route is answered first because it belongs to UserRoute and has the same path for both
// databases.
std::string path(QueryRoute route, HaldenQueryDatabase database) {
    using HaldenModels::QORRoute;
    if (route == QueryRoute::token)
        return HaldenModels::path(HaldenModels::UserRoute::token);
    if (database == HaldenQueryDatabase::haldenDB) {
        // These three are refused before the lookup by name, so the result for them does not
        // depend on HaldenRoute's raw values.
        if (route == QueryRoute::none || route == QueryRoute::getCounters || route == QueryRoute::getHKs)
            throw undefined(route, "HaldenDB");
        const auto haldenRoute = HaldenModels::routeFromRawValue<HaldenModels::HaldenRoute>(name(route));
        if (!haldenRoute)
            throw undefined(route, "HaldenDB");
        return HaldenModels::path(*haldenRoute);
    }
    switch (route) {
    case QueryRoute::getEventIDs: return HaldenModels::path(QORRoute::getIDs);
    case QueryRoute::getEvent: return HaldenModels::path(QORRoute::getEvent);
    case QueryRoute::getEvents: return HaldenModels::path(QORRoute::getEvents);
    case QueryRoute::getStatuses: return HaldenModels::path(QORRoute::getStatuses);
    case QueryRoute::getCounters: return HaldenModels::path(QORRoute::getCounters);
    case QueryRoute::getHKs: return HaldenModels::path(QORRoute::getHKs);
    // A route added to the enum lands here for qorDB until it gets a case of its own.
    default: throw undefined(route, "qorDB");
    }
}

} // namespace HaldenQuery
