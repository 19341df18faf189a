/*
 * Holds the expected raw value and URL path of the routes in three enumerations and compares them
 * with what the route functions return. One table per enumeration feeds a shared template, which
 * checks the order of the cases, the path, the raw value, the way back from raw value to route,
 * and the path rebuilt from its components. A second test covers texts that must not be taken for
 * a route. The expected texts are written out in full instead of being derived, so that a changed
 * enumerator name or path component fails here before clients and services disagree.
 */
#include <gtest/gtest.h>

#include "remote-model/HaldenRoute.hpp"

using namespace HaldenModels;

namespace {

// One row of a table: the route and the two texts it must give. The enumeration is a template
// parameter, so a row cannot mix routes of different services.
template <typename Route> struct RouteCase {
    Route route;
    const char* rawValue;
    const char* path;
};

// The published paths of both services and the account routes.
const RouteCase<HaldenRoute> haldenCases[] = {
    {HaldenRoute::getDataSet, "getDataSet", "/api/halden/datasets/getDataSet"},
    {HaldenRoute::getDataSets, "getDataSets", "/api/halden/datasets/getDataSets"},
    {HaldenRoute::getDataSetIDs, "getDataSetIDs", "/api/halden/datasets/getDataSetIDs"},
    {HaldenRoute::getDataSetCampaigns, "getDataSetCampaigns", "/api/halden/datasets/getDataSetCampaigns"},
    {HaldenRoute::insertDataSet, "insertDataSet", "/api/halden/datasets/insertDataSet"},
    {HaldenRoute::deleteDataSet, "deleteDataSet", "/api/halden/datasets/deleteDataSet"},
    {HaldenRoute::getMaterials, "getMaterials", "/api/halden/materials/getMaterials"},
    {HaldenRoute::getMaterial, "getMaterial", "/api/halden/materials/getMaterial"},
    {HaldenRoute::insertMaterial, "insertMaterial", "/api/halden/materials/insertMaterial"},
    {HaldenRoute::deleteMaterial, "deleteMaterial", "/api/halden/materials/deleteMaterial"},
    {HaldenRoute::getTargets, "getTargets", "/api/halden/targets/getTargets"},
    {HaldenRoute::getTarget, "getTarget", "/api/halden/targets/getTarget"},
    {HaldenRoute::insertTarget, "insertTarget", "/api/halden/targets/insertTarget"},
    {HaldenRoute::deleteTarget, "deleteTarget", "/api/halden/targets/deleteTarget"},
    {HaldenRoute::getLineType, "getLineType", "/api/halden/lineTypes/getLineType"},
    {HaldenRoute::getLineTypes, "getLineTypes", "/api/halden/lineTypes/getLineTypes"},
    {HaldenRoute::insertLineType, "insertLineType", "/api/halden/lineTypes/insertLineType"},
    {HaldenRoute::deleteLineType, "deleteLineType", "/api/halden/lineTypes/deleteLineType"},
    {HaldenRoute::getCompositionType, "getCompositionType", "/api/halden/compositionTypes/getCompositionType"},
    {HaldenRoute::getCompositionTypes, "getCompositionTypes", "/api/halden/compositionTypes/getCompositionTypes"},
    {HaldenRoute::insertCompositionType, "insertCompositionType", "/api/halden/compositionTypes/insertCompositionType"},
    {HaldenRoute::deleteCompositionType, "deleteCompositionType", "/api/halden/compositionTypes/deleteCompositionType"},
    {HaldenRoute::getInstruments, "getInstruments", "/api/halden/instruments/getInstruments"},
    {HaldenRoute::getInstrument, "getInstrument", "/api/halden/instruments/getInstrument"},
    {HaldenRoute::insertInstrument, "insertInstrument", "/api/halden/instruments/insertInstrument"},
    {HaldenRoute::deleteInstrument, "deleteInstrument", "/api/halden/instruments/deleteInstrument"},
    {HaldenRoute::getEvents, "getEvents", "/api/halden/events/getEvents"},
    {HaldenRoute::getEvent, "getEvent", "/api/halden/events/getEvent"},
    {HaldenRoute::getEventSet, "getEventSet", "/api/halden/events/getEventSet"},
    {HaldenRoute::getEventIDs, "getEventIDs", "/api/halden/events/getEventIDs"},
    {HaldenRoute::getEventTime, "getEventTime", "/api/halden/events/getEventTime"},
    {HaldenRoute::getEventProcessing, "getEventProcessing", "/api/halden/events/getEventProcessing"},
    {HaldenRoute::queryEvents, "queryEvents", "/api/halden/events/queryEvents"},
    {HaldenRoute::simpleEventsQuery, "simpleEventsQuery", "/api/halden/events/simpleEventsQuery"},
    {HaldenRoute::getEventSetSize, "getEventSetSize", "/api/halden/events/getEventSetSize"},
    {HaldenRoute::getNumberOfMatches, "getNumberOfMatches", "/api/halden/events/getNumberOfMatches"},
    {HaldenRoute::insertEvent, "insertEvent", "/api/halden/events/insertEvent"},
    {HaldenRoute::insertEvents, "insertEvents", "/api/halden/events/insertEvents"},
    {HaldenRoute::updateEvent, "updateEvent", "/api/halden/events/updateEvent"},
    {HaldenRoute::updateEventTime, "updateEventTime", "/api/halden/events/updateEventTime"},
    {HaldenRoute::updateEvents, "updateEvents", "/api/halden/events/updateEvents"},
    {HaldenRoute::deleteEvent, "deleteEvent", "/api/halden/events/deleteEvent"},
    {HaldenRoute::updateProcessing, "updateProcessing", "/api/halden/updateProcessing"},
    {HaldenRoute::getSnapshots, "getSnapshots", "/api/halden/snapshots/getSnapshots"},
    {HaldenRoute::getSnapshot, "getSnapshot", "/api/halden/snapshots/getSnapshot"},
    {HaldenRoute::querySnapshots, "querySnapshots", "/api/halden/snapshots/querySnapshots"},
    {HaldenRoute::getNumberOfSnapshotMatches, "getNumberOfSnapshotMatches",
     "/api/halden/snapshots/getNumberOfSnapshotMatches"},
    {HaldenRoute::insertSnapshot, "insertSnapshot", "/api/halden/snapshots/insertSnapshot"},
    {HaldenRoute::insertSnapshots, "insertSnapshots", "/api/halden/snapshots/insertSnapshots"},
    {HaldenRoute::deleteSnapshot, "deleteSnapshot", "/api/halden/snapshots/deleteSnapshot"},
    {HaldenRoute::getStatuses, "getStatuses", "/api/halden/statuses/getStatuses"},
    {HaldenRoute::getStatus, "getStatus", "/api/halden/statuses/getStatus"},
    {HaldenRoute::queryStatuses, "queryStatuses", "/api/halden/statuses/queryStatuses"},
    {HaldenRoute::getNumberOfStatusMatches, "getNumberOfStatusMatches",
     "/api/halden/statuses/getNumberOfStatusMatches"},
    {HaldenRoute::insertStatus, "insertStatus", "/api/halden/statuses/insertStatus"},
    {HaldenRoute::insertStatuses, "insertStatuses", "/api/halden/statuses/insertStatuses"},
    {HaldenRoute::deleteStatus, "deleteStatus", "/api/halden/statuses/deleteStatus"},
    {HaldenRoute::getPacket, "getPacket", "/api/halden/packets/getPacket"},
    {HaldenRoute::queryPackets, "queryPackets", "/api/halden/packets/queryPackets"},
    {HaldenRoute::getNumberOfPacketMatches, "getNumberOfPacketMatches", "/api/halden/packets/getNumberOfPacketMatches"},
    {HaldenRoute::insertPacket, "insertPacket", "/api/halden/packets/insertPacket"},
    {HaldenRoute::insertPackets, "insertPackets", "/api/halden/packets/insertPackets"},
    {HaldenRoute::deletePacket, "deletePacket", "/api/halden/packets/deletePacket"},
    {HaldenRoute::getStatistics, "getStatistics", "/api/halden/getStatistics"},
};
// Two raw values differ from their enumerators: getSpectra is "spectra" and getNumEvents is
// "numEvents". The path ends in the raw value, not in the enumerator's name. getEvent, getEvents
// and getStatuses also exist among the routes above, under other paths, so a raw value identifies
// a route only together with its enumeration.
const RouteCase<QORRoute> qorCases[] = {
    {QORRoute::getIDs, "getIDs", "/api/qor/getIDs"},
    {QORRoute::getEvent, "getEvent", "/api/qor/getEvent"},
    {QORRoute::getEvents, "getEvents", "/api/qor/getEvents"},
    {QORRoute::getSpectra, "spectra", "/api/qor/spectra"},
    {QORRoute::getNumEvents, "numEvents", "/api/qor/numEvents"},
    {QORRoute::getCounters, "getCounters", "/api/qor/getCounters"},
    {QORRoute::getHKs, "getHKs", "/api/qor/getHKs"},
    {QORRoute::getStatuses, "getStatuses", "/api/qor/getStatuses"},
};
// These paths have no service name in them: "user" stands where the other tables have "halden" or
// "qor".
const RouteCase<UserRoute> userCases[] = {
    {UserRoute::token, "token", "/api/user/token"},
    {UserRoute::permissions, "permissions", "/api/user/permissions"},
};

// Takes the table by reference to an array, which lets the compiler supply N; as a pointer the
// table would lose its length.
template <typename Route, size_t N> void checkRoutes(const RouteCase<Route> (&cases)[N], size_t expectedCount) {
    // N counts the rows of the table, not the enumerators. A new route therefore needs a row of
    // its own and a higher number in the call. A mismatch leaves this function, but the test goes
    // on with the next table.
    ASSERT_EQ(N, expectedCount);
    for (size_t i = 0; i < N; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.path);
        // The enumerators must be numbered from 0 in the order of the rows: getDataSet is 0 and
        // getStatistics, the last of 64, is 63. A route inserted in the middle needs its row at
        // the same place, or the rows after it fail too.
        EXPECT_EQ(size_t(c.route), i) << "case order";
        EXPECT_EQ(path(c.route), c.path);
        EXPECT_EQ(rawValue(c.route), c.rawValue);
        // The way back: a raw value must lead to the route it came from, so two routes of one
        // enumeration cannot share one.
        EXPECT_EQ(routeFromRawValue<Route>(c.rawValue), c.route);
        // The path is "/" + components + "/" + raw value, without empty segments.
        std::string joined = "/";
        // For getDataSet this grows from "/" to "/api/", "/api/halden/" and
        // "/api/halden/datasets/", and the raw value completes it. An empty component would leave
        // "//" and fail the comparison.
        for (auto component : pathComponents(c.route))
            joined += std::string(component) + "/";
        EXPECT_EQ(joined + c.rawValue, c.path);
    }
}

} // namespace

// The numbers are the sizes of the tables and change together with them.
TEST(HaldenRoute, PathsOfAllRoutes) {
    checkRoutes(haldenCases, 64);
    checkRoutes(qorCases, 8);
    checkRoutes(userCases, 2);
    // The joined text alone can't show how a path is split: "api/halden" as a single component
    // would join to the same path. The counts settle it, with two components for a route directly
    // under the service and three for one in a group such as "datasets".
    EXPECT_EQ(pathComponents(HaldenRoute::updateProcessing).size(), 2u);
    EXPECT_EQ(pathComponents(HaldenRoute::getDataSet).size(), 3u);
}

// Looking up a route is an exact comparison: no change of case, no trimming, and no enumerator
// name in place of a raw value.
TEST(HaldenRoute, RawValuesMatchExactly) {
    // Variants of a real raw value in case and blanks, and two enumerator names, "getSpectra" and
    // "getNumEvents", whose raw values are different.
    const char* noRoute[] = {"getdataset", "GetDataSet", " getDataSet",  "getDataSet ",
                             "",           "getSpectra", "getNumEvents", "get DataSet"};
    for (const char* text : noRoute) {
        SCOPED_TRACE(text);
        // Each text is tried on all three enumerations, since a text refused by one could still be
        // a raw value of another.
        EXPECT_FALSE(routeFromRawValue<HaldenRoute>(text));
        EXPECT_FALSE(routeFromRawValue<QORRoute>(text));
        EXPECT_FALSE(routeFromRawValue<UserRoute>(text));
    }
    // The counterpart to the refused names above: the same two routes are found by their raw
    // values.
    EXPECT_EQ(routeFromRawValue<QORRoute>("spectra"), QORRoute::getSpectra);
    EXPECT_EQ(routeFromRawValue<QORRoute>("numEvents"), QORRoute::getNumEvents);
    // "token" is a raw value of this enumeration, so the capital letter alone makes the
    // difference.
    EXPECT_FALSE(routeFromRawValue<UserRoute>("Token"));
}
