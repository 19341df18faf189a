/*
 * Describes the service's calls at compile time, so that generic code can choose a route from a
 * record type alone. Such code reads an optional route from HaldenRequestable, checks that it
 * holds a value, and passes it with the database to path(). The traits know nothing of the
 * database: a route they offer can still make path() throw for the database in use. Enum, route
 * count and the name table behind name() form one unit and have to change together.
 */
#pragma once
// Every call of the remote service as one `QueryRoute`, its URL path per
// database (or undefinedRoute when that database does not serve it), and
// `HaldenRequestable`: for each record type its table and the routes of its
// kind, so that generic upload and query code can pick them.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "remote-client/query/AccountData.hpp"
#include "remote-client/query/HaldenQueryFilter.hpp"

namespace HaldenModels {
// Declarations are enough here, since the records serve only as template arguments that select a
// specialization; their members are not used.
struct HaldenDataSetDTO;
struct HaldenCompositionTypeDTO;
struct HaldenLineTypeDTO;
struct HaldenInstrumentDTO;
struct HaldenMaterialDTO;
struct HaldenTargetDTO;
struct HaldenEventDTO;
struct HaldenSnapshotDTO;
struct HaldenStatusDTO;
struct HaldenPacketDTO;
} // namespace HaldenModels

namespace HaldenQuery {

// Values run from 0 without gaps and serve as indexes into the name table. Inserting or moving an
// enumerator therefore means the same change in that table. The spelling matters as well, because
// haldenDB paths are found through the name.
enum class QueryRoute {
    none, token, getInstrument, getInstruments, insertInstrument, deleteInstrument, getMaterials, insertMaterial,
    deleteMaterial, getTargets, insertTarget, deleteTarget, getLineType, getLineTypes, insertLineType,
    deleteLineType, getCompositionType, getCompositionTypes, insertCompositionType, deleteCompositionType,
    updateProcessing, getEvent, getEventSet, getEventTime, getEventProcessing, getEvents, queryEvents,
    simpleEventsQuery, getEventSetSize, getNumberOfMatches, insertEvent, insertEvents, updateEvent,
    updateEventTime, deleteEvent, getEventIDs, getDataSet, getDataSets, getDataSetIDs, insertDataSet,
    deleteDataSet, getDataSetCampaigns, getStatistics, getSnapshots, getSnapshot, querySnapshots,
    insertSnapshot, insertSnapshots, deleteSnapshot, getNumberOfSnapshotMatches, getStatuses, getStatus,
    queryStatuses, getNumberOfStatusMatches, insertStatus, insertStatuses, deleteStatus, getPacket, queryPackets,
    getNumberOfPacketMatches, insertPacket, insertPackets, deletePacket, getCounters, getHKs,
};
// Must equal the number of enumerators, from none = 0 to getHKs = 64. It sets the size of the name
// table: too small a count fails to compile there, too large a one leaves empty names.
inline constexpr int queryRouteCount = 65;

// The view points to a string literal, so it stays valid for the whole run. The route must be a
// declared enumerator, as its value is used directly as an index.
std::string_view name(QueryRoute route);
inline bool isTokenRoute(QueryRoute route) { return route == QueryRoute::token; }
inline bool takesNoParameters(QueryRoute route) { return route == QueryRoute::getStatistics; }
// Overwrites the route in place; the caller has to keep the former value if it needs to return to
// it.
inline void makeTokenRoute(QueryRoute& route) { route = QueryRoute::token; }
// The URL path of the route in the database; throws undefinedRoute.
std::string path(QueryRoute route, HaldenQueryDatabase database);

// Table and routes of a record type of the service; absent routes are none.
template <typename Record> struct HaldenRequestable;

// Writes one full specialization. The arguments are positional, and those from Query to QorStatus
// share one type, so two swapped routes would still compile. The closing semicolon comes from the
// place of use. The primary template is only declared, so a record without a line below fails to
// compile instead of getting empty routes.
#define HALDEN_REQUESTABLE(Record, Table, Query, Count, InsertMany, Insert, Delete, List, Qor, QorStatus)           \
    template <> struct HaldenRequestable<HaldenModels::Record> {                                                     \
        static constexpr HaldenQueryTable table = HaldenQueryTable::Table;                                           \
        static constexpr std::optional<QueryRoute> queryRoute = Query;                                               \
        static constexpr std::optional<QueryRoute> countRoute = Count;                                               \
        static constexpr std::optional<QueryRoute> insertManyRoute = InsertMany;                                     \
        static constexpr std::optional<QueryRoute> insertRoute = Insert;                                             \
        static constexpr std::optional<QueryRoute> deleteRoute = Delete;                                             \
        static constexpr std::optional<QueryRoute> listRoute = List;                                                 \
        static constexpr std::optional<QueryRoute> qorRoute = Qor;                                                   \
        static constexpr std::optional<QueryRoute> qorStatusRoute = QorStatus;                                       \
    }

namespace route_ {
// Marks an absent route as an empty optional, which is not the same as QueryRoute::none: callers
// test has_value() and do not compare with none.
inline constexpr std::optional<QueryRoute> no = std::nullopt;
using R = QueryRoute;
} // namespace route_

// Data sets are counted through getNumberOfMatches, the same route that events use, so the route
// alone does not tell which table is counted. There is no query or list route here, so generic
// code finds both empty.
HALDEN_REQUESTABLE(HaldenDataSetDTO, dataSet, route_::no, route_::R::getNumberOfMatches, route_::no,
                   route_::R::insertDataSet, route_::R::deleteDataSet, route_::no, route_::no, route_::no);
// The four definition types from here on and the materials among them follow one pattern: single
// insert, delete and a list route that fetches them, with no query, count or bulk insert.
HALDEN_REQUESTABLE(HaldenCompositionTypeDTO, compositionType, route_::no, route_::no, route_::no,
                   route_::R::insertCompositionType, route_::R::deleteCompositionType,
                   route_::R::getCompositionTypes, route_::no, route_::no);
HALDEN_REQUESTABLE(HaldenLineTypeDTO, lineType, route_::no, route_::no, route_::no, route_::R::insertLineType,
                   route_::R::deleteLineType, route_::R::getLineTypes, route_::no, route_::no);
HALDEN_REQUESTABLE(HaldenInstrumentDTO, instrument, route_::no, route_::no, route_::no, route_::R::insertInstrument,
                   route_::R::deleteInstrument, route_::R::getInstruments, route_::no, route_::no);
HALDEN_REQUESTABLE(HaldenMaterialDTO, material, route_::no, route_::no, route_::no, route_::R::insertMaterial,
                   route_::R::deleteMaterial, route_::R::getMaterials, route_::no, route_::no);
HALDEN_REQUESTABLE(HaldenTargetDTO, target, route_::no, route_::no, route_::no, route_::R::insertTarget,
                   route_::R::deleteTarget, route_::R::getTargets, route_::no, route_::no);
// Events, snapshots, statuses and packets have the full set of query, count, bulk insert, single
// insert and delete; they have no list route.
HALDEN_REQUESTABLE(HaldenEventDTO, event, route_::R::queryEvents, route_::R::getNumberOfMatches,
                   route_::R::insertEvents, route_::R::insertEvent, route_::R::deleteEvent, route_::no, route_::no,
                   route_::no);
// The qorRoute getCounters has a path only for qorDB; path() throws for it with haldenDB.
HALDEN_REQUESTABLE(HaldenSnapshotDTO, snapshot, route_::R::querySnapshots, route_::R::getNumberOfSnapshotMatches,
                   route_::R::insertSnapshots, route_::R::insertSnapshot, route_::R::deleteSnapshot, route_::no,
                   route_::R::getCounters, route_::no);
// The one record with both qor routes: getHKs, which path() refuses for haldenDB, and getStatuses,
// which the qorDB switch serves as well.
HALDEN_REQUESTABLE(HaldenStatusDTO, status, route_::R::queryStatuses, route_::R::getNumberOfStatusMatches,
                   route_::R::insertStatuses, route_::R::insertStatus, route_::R::deleteStatus, route_::no,
                   route_::R::getHKs, route_::R::getStatuses);
// Both qor routes are empty, so packets offer no route meant for qorDB.
HALDEN_REQUESTABLE(HaldenPacketDTO, packet, route_::R::queryPackets, route_::R::getNumberOfPacketMatches,
                   route_::R::insertPackets, route_::R::insertPacket, route_::R::deletePacket, route_::no,
                   route_::no, route_::no);
#undef HALDEN_REQUESTABLE

} // namespace HaldenQuery
