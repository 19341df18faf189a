/*
 * Maps instrument parts to rows of the reference database and back. For each table, columns()
 * gives the schema, assignments() turns an object into named values, and decode() rebuilds the
 * object from a row; the column names are plain strings that must agree across the three. The
 * assignments leave out the uuid, which is the primary key. A grid sensor spans two tables, so its
 * insert, update and query also handle the grids. The electrode look-up at the end tells a missing
 * database from a missing row.
 */
#include "Instruments/tables/DefinitionTables.hpp"

#include "Support/storage/ReferenceDatabase.hpp"

namespace Instruments {

using namespace TableRows;
using NumericalMethods::ParameterInfo;

// ---- artefacts ----

std::span<const ColumnDefinition> ArtefactDefinitionTable::columns() {
    // Static storage is required, because the returned span only points at the array. "end" is an
    // SQL keyword, so handwritten statements must quote it.
    static constexpr ColumnDefinition list[] = {{"uuid", "TEXT PRIMARY KEY NOT NULL"},
                                                {"artefactName", "TEXT NOT NULL"},
                                                {"start", "REAL NOT NULL"},
                                                {"end", "REAL NOT NULL"}};
    return list;
}

std::vector<Assignment> ArtefactDefinitionTable::assignments(const Item& item) {
    // The record must hold an artefact, as the pointer is dereferenced without a test.
    const auto& a = *item.artefact;
    return {{"artefactName", value(a.name())},
            {"start", value(a.start())},
            {"end", value(a.end())},
            {"flatAmplitude", value(a.flatAmplitude())}};
}

ArtefactRecord ArtefactDefinitionTable::decode(const Row& row, SQLite::Database&) {
    return {{}, std::make_shared<Waveforms::ArtefactDefinition>(row.uuid(), row.text("artefactName"), row.real("start"),
                                                                row.real("end"), row.single("flatAmplitude"))};
}

// ---- electrodes ----

std::span<const ColumnDefinition> ElectrodeDefinitionTable::columns() {
    // "index" is an SQL keyword as well and needs quotes in handwritten SQL.
    static constexpr ColumnDefinition list[] = {
        {"uuid", "TEXT PRIMARY KEY NOT NULL"}, {"id", "INTEGER NOT NULL"},   {"index", "INTEGER NOT NULL"},
        {"electrodeName", "TEXT NOT NULL"},    {"shortName", "TEXT NOT NULL"}, {"symbol", "TEXT NOT NULL"},
        {"unit", "TEXT NOT NULL"},             {"type", "INTEGER NOT NULL"}};
    return list;
}

// The type is stored as its integer code and read back by enumeration(). Renumbering ElectrodeType
// would change the meaning of rows already saved.
std::vector<Assignment> ElectrodeDefinitionTable::assignments(const Item& e) {
    return {{"id", value(e.id)},           {"index", value(e.index)},         {"electrodeName", value(e.name)},
            {"shortName", value(e.shortName)}, {"symbol", value(e.symbol)}, {"unit", value(e.unit)},
            {"type", code(e.type)}};
}

ElectrodeDefinition ElectrodeDefinitionTable::decode(const Row& row, SQLite::Database&) {
    ElectrodeDefinition e;
    e.id = row.integer("id");
    e.uuid = row.uuid();
    e.index = row.integer("index");
    e.name = row.text("electrodeName");
    e.shortName = row.text("shortName");
    e.symbol = row.text("symbol");
    e.unit = row.text("unit");
    e.type = row.enumeration<ElectrodeType>("type");
    return e;
}

// ---- grids ----

std::span<const ColumnDefinition> GridDefinitionTable::columns() {
    // Quantities are stored as bare numbers in fixed units: position in metres, orientation in
    // degrees, time constant in seconds. Only the time constant may be NULL.
    static constexpr ColumnDefinition list[] = {
        {"uuid", "TEXT PRIMARY KEY NOT NULL"}, {"name", "TEXT NOT NULL"},        {"position", "REAL NOT NULL"},
        {"orientation", "REAL NOT NULL"},      {"isOnGround", "INTEGER NOT NULL"}, {"transmission", "REAL NOT NULL"},
        {"timeConstant", "REAL"}};
    return list;
}

std::vector<Assignment> GridDefinitionTable::assignments(const Item& g) {
    std::optional<double> timeConstant;
    // Converted only when present, so an absent constant stays absent instead of becoming zero. A
    // constant of 5 microseconds is stored as 0.000005.
    if (g.timeConstant) timeConstant = g.timeConstant->converted(CustomUnits::UnitDuration::seconds()).value;
    // Converting here lets a grid hold any angle unit: a quarter turn given in radians is stored
    // as 90. decode() assumes these same units, so both must change together.
    return {{"name", value(g.name)},
            {"position", value(g.positionInMeters())},
            {"orientation", value(g.orientation.converted(CustomUnits::UnitAngle::degrees()).value)},
            {"isOnGround", value(g.isOnGround)},
            {"transmission", value(g.transmission)},
            {"timeConstant", value(timeConstant)}};
}

GridDefinition GridDefinitionTable::decode(const Row& row, SQLite::Database&) {
    std::optional<Duration> timeConstant;
    // Tests for presence, not value: a stored 0.0 gives a duration of zero seconds, and NULL gives
    // none.
    if (const auto seconds = row.optionalReal("timeConstant"))
        timeConstant = Duration(*seconds, CustomUnits::UnitDuration::seconds());
    return GridDefinition(row.uuid(), row.text("name"), meters(row.real("position")), degrees(row.real("orientation")),
                          row.boolean("isOnGround"), row.real("transmission"), timeConstant);
}

// ---- gain stages ----

std::span<const ColumnDefinition> GainStageDefinitionTable::columns() {
    // Tables that lack the waveformType column get it from addWaveformTypeColumn(), so the name
    // and type must agree in both places.
    static constexpr ColumnDefinition list[] = {
        {"uuid", "TEXT PRIMARY KEY NOT NULL"}, {"identifier", "TEXT NOT NULL"},   {"nr", "INTEGER NOT NULL"},
        {"gain", "REAL NOT NULL"},             {"waveformType", "INTEGER NOT NULL"}, {"scale", "REAL NOT NULL"},
        {"voltage", "REAL NOT NULL"},          {"offset", "REAL NOT NULL"},       {"clippingAmplitude", "REAL NOT NULL"},
        {"isDynode", "INTEGER NOT NULL"},      {"isAnode", "INTEGER NOT NULL"},   {"isConverter", "INTEGER NOT NULL"},
        {"useForMerging", "INTEGER NOT NULL"}};
    return list;
}

std::vector<Assignment> GainStageDefinitionTable::assignments(const Item& s) {
    return {{"identifier", value(s.identifier())},
            {"nr", value(s.nr)},
            {"gain", value(s.gain)},
            {"waveformType", code(s.waveformType)},
            {"scale", value(s.scale)},
            {"voltage", value(s.voltage)},
            {"offset", value(s.offset)},
            {"clippingAmplitude", value(s.clippingAmplitude)},
            {"isDynode", value(s.isDynode)},
            {"isAnode", value(s.isAnode)},
            {"isConverter", value(s.isConverter)},
            {"useForMerging", value(s.useForMerging)}};
}

GainStageDefinition GainStageDefinitionTable::decode(const Row& row, SQLite::Database&) {
    // The arguments are positional, and neighbours share a type: swapping two of the four flags at
    // the end would compile and silently mix them up. The offset is read in double precision, the
    // gain, scale, voltage and clipping amplitude in single.
    return GainStageDefinition(row.uuid(), row.text("identifier"), row.integer("nr"), row.single("gain"),
                               row.enumeration<WaveformType>("waveformType"), row.single("scale"),
                               row.single("voltage"), row.real("offset"), row.single("clippingAmplitude"),
                               row.boolean("isDynode"), row.boolean("isAnode"), row.boolean("isConverter"),
                               row.boolean("useForMerging"));
}

// SQLite accepts a new NOT NULL column only with a non-null default, so existing rows receive 0
// and decode as the waveform type with that code. Run it once per table, since adding a column
// that already exists is an error.
void GainStageDefinitionTable::addWaveformTypeColumn(SQLite::Database& db) {
    Support::ReferenceDatabaseSQL::executeSQL(db, "ALTER TABLE " + q(table) + " ADD COLUMN " + q("waveformType") +
                                                      " INTEGER NOT NULL DEFAULT 0");
}

// ---- grid sensors ----

std::span<const ColumnDefinition> GridSensorDefinitionTable::columns() {
    // The grids column holds a list of grid uuids, not the grids themselves, and may be NULL.
    static constexpr ColumnDefinition list[] = {{"uuid", "TEXT PRIMARY KEY NOT NULL"},
                                                {"name", "TEXT NOT NULL"},
                                                {"featureType", "INTEGER NOT NULL"},
                                                {"grids", "BLOB"}};
    return list;
}

std::vector<Assignment> GridSensorDefinitionTable::assignments(const Item& s) {
    // Only the uuids are collected, in the sensor's order. The contents of the grids reach the
    // database through the upserts in insert() and update().
    Support::UUIDArray grids;
    for (const auto& grid : s.grids) grids.uuids.push_back(grid.uuid());
    return {{"name", value(s.name)}, {"featureType", code(s.featureType)}, {"grids", value(grids)}};
}

// Gives a sensor without grids, since the row holds just their uuids. Use query() to get a sensor
// with its grids filled in.
GridSensorDefinition GridSensorDefinitionTable::decode(const Row& row, SQLite::Database&) {
    return GridSensorDefinition(row.uuid(), row.text("name"), row.enumeration<GridFeatureType>("featureType"), {});
}

void GridSensorDefinitionTable::insert(const Item& item, SQLite::Database& db) {
    KeyedTable::insert(item, db);
    // Upsert rather than insert, because a grid may already have a row, for instance when another
    // sensor uses it. That row then takes the values given here.
    for (const auto& grid : item.grids) GridDefinitionTable::upsert(grid, db);
}

// The uuid argument selects the row, while the item's own uuid is written into it, so a row can
// change its key: with argument A and an item whose uuid is B, row A becomes row B. Grids no
// longer in the item keep their rows, as nothing is deleted here.
bool GridSensorDefinitionTable::update(const Item& item, const Support::UUID& uuid, SQLite::Database& db) {
    // Runs before the sensor row is touched, so the grids are stored even when no sensor matches
    // and the result is false.
    for (const auto& grid : item.grids) GridDefinitionTable::upsert(grid, db);
    auto values = assignments(item);
    // assignments() omits the key, so it is added by hand.
    values.insert(values.begin(), Assignment{"uuid", value(item.uuid)});
    // True only if exactly one row was changed.
    return TableRows::update(db, table, values, uuid) == 1;
}

std::optional<GridSensorDefinition> GridSensorDefinitionTable::query(const Support::UUID& uuid, SQLite::Database& db) {
    const auto rows = select(db, table, "uuid", value(uuid));
    // The uuid is the primary key, so there is at most one row and front() is enough below.
    if (rows.empty()) return std::nullopt;
    auto sensor = decode(rows.front(), db);
    // A NULL list leaves the sensor with the empty grids from decode().
    if (const auto grids = rows.front().uuidList("grids")) sensor.grids = GridDefinitionTable::query(grids->uuids, db);
    return sensor;
}

// ---- fit parameters ----

std::span<const ColumnDefinition> ParameterInfoTable::columns() {
    // The name, the tie and the four step settings may be NULL; the limits may not, even where
    // their flags are off.
    static constexpr ColumnDefinition list[] = {
        {"uuid", "TEXT PRIMARY KEY NOT NULL"}, {"parameterName", "TEXT"},       {"value", "REAL NOT NULL"},
        {"fixed", "INTEGER NOT NULL"},         {"limitedLeft", "INTEGER NOT NULL"}, {"limitedRight", "INTEGER NOT NULL"},
        {"limitsLeft", "REAL NOT NULL"},       {"limitsRight", "REAL NOT NULL"}, {"tiedToUUID", "TEXT"},
        {"tieFactor", "REAL NOT NULL"},        {"maxStep", "REAL"},             {"minStep", "REAL"},
        {"step", "REAL"},                      {"relStep", "REAL"},             {"side", "INTEGER NOT NULL"}};
    return list;
}

std::vector<Assignment> ParameterInfoTable::assignments(const Item& item) {
    const auto& p = *item.parameter;
    // Both pairs are split over two columns, with index 0 for left and 1 for right. Flags {true,
    // false} with limits {0, 10} are stored as limitedLeft true, limitsLeft 0, limitedRight false
    // and limitsRight 10, so the inactive bound survives a round trip.
    const auto limited = p.limited();
    const auto limits = p.limits();
    return {{"parameterName", value(p.name())},    {"value", value(p.value())},
            {"fixed", value(p.fixed())},           {"limitedLeft", value(limited[0])},
            {"limitedRight", value(limited[1])},   {"limitsLeft", value(limits[0])},
            {"limitsRight", value(limits[1])},     {"tiedToUUID", value(p.tiedToUUID())},
            {"tieFactor", value(p.tieFactor())},   {"maxStep", value(p.maxStep())},
            {"minStep", value(p.minStep())},       {"step", value(p.step())},
            {"relStep", value(p.relStep())},       {"side", code(p.side())}};
}

ParameterRecord ParameterInfoTable::decode(const Row& row, SQLite::Database&) {
    auto p = ParameterInfo::make();
    p->setUuid(row.uuid());
    p->setName(row.optionalText("parameterName"));
    p->setValue(row.real("value"));
    p->setFixed(row.boolean("fixed"));
    p->setLimited({row.boolean("limitedLeft"), row.boolean("limitedRight")});
    p->setLimits({row.real("limitsLeft"), row.real("limitsRight")});
    // A tie is kept as the uuid of the other parameter. Only that uuid is restored here; the other
    // parameter is not loaded. With NULL the new parameter keeps its initial state.
    if (const auto tied = row.optionalText("tiedToUUID")) p->setTiedToUUID(Support::UUID::parse(*tied));
    p->setTieFactor(row.real("tieFactor"));
    p->setMaxStep(row.optionalReal("maxStep"));
    p->setMinStep(row.optionalReal("minStep"));
    p->setStep(row.optionalReal("step"));
    p->setRelStep(row.optionalReal("relStep"));
    p->setSide(row.enumeration<ParameterInfo::Side>("side"));
    return {{}, std::move(p)};
}

// Unwraps the records into plain shared pointers, in the order query() returns them. Moving is
// fine because the records are temporary.
std::vector<std::shared_ptr<ParameterInfo>> ParameterInfoTable::parameters(const std::vector<Support::UUID>& uuids,
                                                                           SQLite::Database& db) {
    std::vector<std::shared_ptr<ParameterInfo>> result;
    for (auto& record : query(uuids, db)) result.push_back(std::move(record.parameter));
    return result;
}

// ---- SPICE items ----

std::span<const ColumnDefinition> SpiceItemTable::columns() {
    // Observable, bodies and frame are stored as integer codes, and the unit as a number next to
    // its display name.
    static constexpr ColumnDefinition list[] = {
        {"uuid", "TEXT PRIMARY KEY NOT NULL"}, {"id", "INTEGER NOT NULL"},       {"itemName", "TEXT NOT NULL"},
        {"symbol", "TEXT NOT NULL"},           {"observable", "INTEGER NOT NULL"}, {"target", "INTEGER NOT NULL"},
        {"observer", "INTEGER NOT NULL"},      {"origin", "INTEGER NOT NULL"},   {"primary", "INTEGER NOT NULL"},
        {"frame", "INTEGER NOT NULL"},         {"unit", "REAL NOT NULL"},        {"unitName", "TEXT NOT NULL"},
        {"valueFormat", "TEXT NOT NULL"},      {"scPosition", "INTEGER NOT NULL"}, {"impactSpeed", "INTEGER NOT NULL"}};
    return list;
}

std::vector<Assignment> SpiceItemTable::assignments(const Item& record) {
    const auto& i = record.item;
    return {{"id", value(i.id)},
            {"itemName", value(i.name)},
            {"symbol", value(i.symbol)},
            {"observable", code(i.observable)},
            {"target", code(i.target)},
            {"observer", code(i.observer)},
            {"origin", code(i.origin)},
            {"primary", code(i.primary)},
            {"frame", code(i.frame)},
            {"unit", value(i.unit)},
            {"unitName", value(i.unitName)},
            {"valueFormat", value(i.valueFormat)},
            {"scPosition", value(i.scPosition)},
            {"impactSpeed", value(i.impactSpeed)}};
}

SpiceItemRecord SpiceItemTable::decode(const Row& row, SQLite::Database&) {
    SpiceItemRecord record;
    // Must be a reference: the assignments below fill the item inside the record that is returned.
    auto& i = record.item;
    i.uuid = row.uuid();
    i.name = row.text("itemName");
    i.symbol = row.text("symbol");
    i.observable = row.enumeration<Spice::SpiceItem::Observable>("observable");
    i.target = row.enumeration<Spice::SpiceObject>("target");
    i.observer = row.enumeration<Spice::SpiceObject>("observer");
    i.origin = row.enumeration<Spice::SpiceObject>("origin");
    i.primary = row.enumeration<Spice::SpiceObject>("primary");
    i.frame = row.enumeration<Spice::SpiceFrame>("frame");
    i.unit = row.real("unit");
    i.unitName = row.text("unitName");
    i.valueFormat = row.text("valueFormat");
    i.scPosition = row.boolean("scPosition");
    i.impactSpeed = row.boolean("impactSpeed");
    return record;
}

// ---- electrode look-up ----

std::optional<ElectrodeDefinition> loadElectrode(const Support::UUID& uuid) {
    const auto database = ElectrodeDefinition::referenceDatabase();
    // An empty result means only that no database is set; a uuid without a row throws below
    // instead. Callers can thus carry on without a database and still notice a dangling reference.
    if (!database) return std::nullopt;
    if (auto found = database->query<ElectrodeDefinitionTable>(std::optional(uuid))) return found;
    throw Support::ReferenceDatabaseError::notFound("Electrode with UUID " + uuid.uuidString() +
                                                    " is not in data base");
}

// For callers that cannot go on without the electrode. Reporting a missing connection is right
// only while loadElectrode() keeps throwing for an unknown uuid, so the two functions must change
// together.
ElectrodeDefinition electrodeDefinition(const Support::UUID& uuid) {
    if (auto found = loadElectrode(uuid)) return *found;
    throw Support::ReferenceDatabaseError::noDataBaseConnection();
}

} // namespace Instruments
