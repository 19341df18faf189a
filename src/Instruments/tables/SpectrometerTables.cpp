/*
 * Stores spectrometers and their waveform definitions in SQLite tables and brings databases with
 * an earlier layout up to the present one. A spectrometer row holds plain values and the uuids of
 * its parts; writing hands the parts to their own tables, and decoding queries them back by uuid.
 * Creating a table lays down its first layout, and upgradeTables adds the later columns, so the
 * writes here need the upgrade to have run first. The free functions at the end run the table
 * methods through ReferenceDatabase::perform; creation, upgrade and upsert are wrapped in
 * savepoints so that their steps count as one change.
 */
#include "Instruments/tables/SpectrometerTables.hpp"

#include <algorithm>
#include <set>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/formatting/Collation.hpp"
#include "Support/storage/ArrayBlob.hpp"

namespace Instruments {

using namespace TableRows;
namespace SQL = Support::ReferenceDatabaseSQL;

// ---- float lists ----

std::vector<uint8_t> FloatArray::blobValue() const {
    // The floats are widened to double, which loses nothing, so fromBlob can narrow them back to
    // the same values. The key "array" has to be the same in both methods. An empty list still
    // gives an encoded list, which upgradeTables uses as a column default.
    Support::CodingValue::Array list;
    list.reserve(array.size());
    for (float f : array) list.emplace_back(double(f));
    return Support::ArrayBlob::encode("array", std::move(list));
}

// Gives the list or nullopt, with no partial result: one element that is not a number discards the
// whole list. A blob without a list under the key gives nullopt as well.
std::optional<FloatArray> FloatArray::fromBlob(std::span<const uint8_t> blob) {
    try {
        auto list = Support::ArrayBlob::decode("array", blob);
        if (!list) return std::nullopt;
        FloatArray value;
        value.array.reserve(list->size());
        for (const auto& element : *list) {
            // Integer elements are taken as well as reals, so a stored 3 reads as 3.0f.
            if (element.kind() == Support::CodingValue::Kind::real)
                value.array.push_back(float(element.real()));
            else if (element.kind() == Support::CodingValue::Kind::integer)
                value.array.push_back(float(element.integer()));
            else
                return std::nullopt;
        }
        return value;
    } catch (const std::exception&) {
        // A decoder that throws is reported like a list of the wrong kind. Callers then have one
        // failure to test for, and basicSpectrometer can name the column in its own error.
        return std::nullopt;
    }
}

namespace {

// Writes the bytes as an SQLite blob literal, because the DEFAULT clause of a column takes a
// literal and not a bound parameter. The high four bits come first: 0xA3 gives 'a' from 0xA3 >> 4
// = 10 and '3' from 0xA3 & 15 = 3, so the text is x'a3'.
std::string hexLiteral(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "x'";
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text + "'";
}

// Creates the table with the columns of its first layout.
void createFirstLayout(SQLite::Database& db, std::string_view table, std::span<const ColumnDefinition> all,
                       std::initializer_list<std::string_view> later) {
    // Leaves out the columns named in later, which upgradeTables adds afterwards with their
    // defaults. Names are compared exactly, so a name in later that matches no column has no
    // effect and the column it was meant for is created at once.
    std::vector<ColumnDefinition> created;
    for (const auto& c : all)
        if (std::find(later.begin(), later.end(), c.name) == later.end()) created.push_back(c);
    createTable(db, table, created);
}

// Collects the uuids in the order of the items and keeps duplicates. The callable hides whether an
// item has its uuid as a field, as a method or behind a pointer.
Support::UUIDArray uuidList(const auto& items, auto uuidOf) {
    Support::UUIDArray list;
    for (const auto& item : items) list.uuids.push_back(uuidOf(item));
    return list;
}

// Upserts a child and reports false when its stored row did not update.
template <typename Table>
bool upsertChild(const typename Table::Item& item, SQLite::Database& db) {
    // The update or insert choice rests on the uuid alone. An insert that does not throw counts as
    // success, while an update hands on its own result, so the parent's update can stop at the
    // first part that was not written.
    const auto uuid = Table::uuidOf(item);
    if (Table::exists(uuid, db)) return Table::update(item, uuid, db);
    Table::insert(item, db);
    return true;
}

// The two bounds of a range go into two NOT NULL columns, so a range with fewer than two values is
// refused before a statement is built. Callers pass index 0 or 1, which the size test covers;
// values after the second are not stored.
double element(const std::vector<double>& range, size_t index, std::string_view property) {
    if (range.size() < 2)
        throw Support::ReferenceDatabaseError::unknown("The spectrometer's " + std::string(property) +
                                                       " holds fewer than two values");
    return range[index];
}

} // namespace

// ---- waveform definitions ----

std::span<const ColumnDefinition> WaveformDefinitionTable::columns() {
    // The list is static, so the returned span stays valid after the call. The names are repeated
    // as text in assignments and definition and have to agree with them. A further NOT NULL column
    // needs an entry in assignments, and a step with a default in upgradeTables for tables that
    // already hold rows.
    static constexpr ColumnDefinition list[] = {
        {"uuid", "TEXT PRIMARY KEY NOT NULL"},
        {"channel", "INTEGER NOT NULL"},
        {"waveformType", "INTEGER NOT NULL"},
        {"channelName", "TEXT NOT NULL"},
        {"shortName", "TEXT NOT NULL"},
        {"symbol", "TEXT NOT NULL"},
        {"unit", "TEXT NOT NULL"},
        {"electrodeType", "INTEGER NOT NULL"},
        {"signalType", "INTEGER NOT NULL"},
        {"transmission", "REAL NOT NULL"},
        {"rawDataSource", "INTEGER NOT NULL"},
        {"rawDataConversionMethod", "INTEGER NOT NULL"},
        {"fixedGainRecording", "INTEGER NOT NULL"},
        {"conversion", "REAL NOT NULL"},
        {"conversionTable", "TEXT NOT NULL"},
        {"minimumNoise", "REAL"},
        {"hasImpactChargeFeature", "INTEGER NOT NULL"},
        {"impactChargeFeatureIsMaximumAmplitude", "INTEGER NOT NULL"},
        {"auxiliaryHasDustChargeFeature", "INTEGER NOT NULL"},
        {"auxiliaryHasGridFeature", "INTEGER NOT NULL"},
        {"dustChargeIsGridFeatureAmplitude", "INTEGER NOT NULL"},
        {"gridToTargetDistance", "REAL NOT NULL"},
        {"gridSensorDefinition", "TEXT"},
        {"hasBulge", "INTEGER NOT NULL"},
        {"isReference", "INTEGER NOT NULL"},
        {"isReferenceForAlternateTarget", "INTEGER NOT NULL"},
        {"scalingFactor", "REAL NOT NULL"},
        {"processingScript", "TEXT NOT NULL"},
        {"waveformModel", "INTEGER NOT NULL"},
        {"waveformModelParameterInfo", "BLOB"},
        {"baselineTrendModel", "INTEGER NOT NULL"}};
    return list;
}

// The five columns left out here are added by upgradeTables. Until that has run, an insert fails,
// because assignments names columns the table does not have yet.
void WaveformDefinitionTable::create(SQLite::Database& db) {
    createFirstLayout(db, table, columns(),
                      {"fixedGainRecording", "minimumNoise", "gridSensorDefinition", "isReferenceForAlternateTarget",
                       "baselineTrendModel"});
}

std::vector<Assignment> WaveformDefinitionTable::assignments(const Item& d) {
    // Null pointers are passed over here and in insert and update, so the stored uuid list names
    // just the parameters that are written as rows.
    Support::UUIDArray parameters;
    for (const auto& p : d.waveformModelParameterInfo)
        if (p) parameters.uuids.push_back(p->uuid());
    // Stays empty for a definition without a grid sensor; the sensor's own values live in its
    // table, and this row carries the uuid alone.
    std::optional<Support::UUID> sensor;
    if (d.gridSensorDefinition) sensor = d.gridSensorDefinition->uuid;
    // The uuid is not part of this list, because update uses the same list for a row that is found
    // by its uuid. auxiliaryHasGridFeature is derived from hasGridSensor() instead of being a
    // value of its own, and definition does not read it back.
    return {{"channel", code(d.channel)},
            {"waveformType", code(d.waveformType)},
            {"channelName", value(d.name)},
            {"shortName", value(d.shortName)},
            {"symbol", value(d.symbol)},
            {"unit", value(d.unit)},
            {"electrodeType", code(d.electrodeType)},
            {"signalType", code(d.signalType)},
            {"transmission", value(d.transmission)},
            {"rawDataSource", code(d.rawDataSource)},
            {"rawDataConversionMethod", code(d.rawDataConversionMethod)},
            {"fixedGainRecording", value(d.fixedGainRecording)},
            {"conversion", value(d.conversion)},
            {"conversionTable", value(d.conversionTable)},
            {"minimumNoise", value(d.minimumNoise)},
            {"hasImpactChargeFeature", value(d.hasImpactChargeFeature)},
            {"impactChargeFeatureIsMaximumAmplitude", value(d.impactChargeFeatureIsMaximumAmplitude)},
            {"auxiliaryHasDustChargeFeature", value(d.auxiliaryHasDustChargeFeature)},
            {"auxiliaryHasGridFeature", value(d.hasGridSensor())},
            {"dustChargeIsGridFeatureAmplitude", value(d.dustChargeIsGridFeatureAmplitude)},
            {"gridSensorDefinition", value(sensor)},
            {"gridToTargetDistance", value(d.gridToTargetDistance)},
            {"hasBulge", value(d.hasBulge)},
            {"isReference", value(d.isReference)},
            {"isReferenceForAlternateTarget", value(d.isReferenceForAlternateTarget)},
            {"scalingFactor", value(d.scalingFactor)},
            {"processingScript", value(d.processingScript)},
            {"waveformModel", code(d.waveformModel)},
            {"waveformModelParameterInfo", value(parameters)},
            {"baselineTrendModel", code(d.baselineTrendModel)}};
}

// Reads what the row itself holds and needs no further query. The grid sensor and the model
// parameters live in other tables and are left at their defaults here; decode fills them in.
WaveformDefinition WaveformDefinitionTable::definition(const Row& row) {
    WaveformDefinition d;
    d.uuid = row.uuid();
    d.channel = row.enumeration<AuxiliaryChannel>("channel");
    d.waveformType = row.enumeration<Waveforms::WaveformType>("waveformType");
    d.name = row.text("channelName");
    d.shortName = row.text("shortName");
    d.symbol = row.text("symbol");
    d.rawDataSource = row.enumeration<Waveforms::RawDataSource>("rawDataSource");
    d.rawDataConversionMethod = row.enumeration<Waveforms::RawDataConversionMethod>("rawDataConversionMethod");
    d.fixedGainRecording = row.boolean("fixedGainRecording");
    d.conversion = row.single("conversion");
    d.conversionTable = row.text("conversionTable");
    d.minimumNoise = row.optionalReal("minimumNoise");
    d.electrodeType = row.enumeration<AuxiliaryElectrodeType>("electrodeType");
    d.signalType = row.enumeration<SignalType>("signalType");
    d.transmission = row.single("transmission");
    d.unit = row.text("unit");
    d.hasImpactChargeFeature = row.boolean("hasImpactChargeFeature");
    d.impactChargeFeatureIsMaximumAmplitude = row.boolean("impactChargeFeatureIsMaximumAmplitude");
    d.auxiliaryHasDustChargeFeature = row.boolean("auxiliaryHasDustChargeFeature");
    d.dustChargeIsGridFeatureAmplitude = row.boolean("dustChargeIsGridFeatureAmplitude");
    d.gridToTargetDistance = row.real("gridToTargetDistance");
    d.hasBulge = row.boolean("hasBulge");
    d.isReference = row.boolean("isReference");
    d.isReferenceForAlternateTarget = row.boolean("isReferenceForAlternateTarget");
    d.scalingFactor = row.single("scalingFactor");
    d.processingScript = row.text("processingScript");
    d.waveformModel = row.enumeration<Waveforms::WaveformModel>("waveformModel");
    d.baselineTrendModel = row.enumeration<Waveforms::TrendingModel>("baselineTrendModel");
    return d;
}

WaveformDefinition WaveformDefinitionTable::decode(const Row& row, SQLite::Database& db) {
    auto d = definition(row);
    // A NULL column or a text that does not parse as a uuid leaves the definition without a
    // sensor.
    if (const auto text = row.optionalText("gridSensorDefinition"))
        if (const auto uuid = Support::UUID::parse(*text)) {
            // A uuid without a stored sensor gives a default sensor instead of none, so the
            // definition still counts as having one. The query by uuid is used because it brings
            // the sensor's grids along.
            if (auto sensor = GridSensorDefinitionTable::query(*uuid, db))
                d.gridSensorDefinition = std::move(*sensor);
            else
                d.gridSensorDefinition = GridSensorDefinition();
        }
    // Parameters come back in the order of the stored list, and uuids without a row drop out: for
    // the list A, B, C with no row for B the definition gets A and C.
    if (const auto parameters = row.uuidList("waveformModelParameterInfo"))
        d.waveformModelParameterInfo = ParameterInfoTable::parameters(parameters->uuids, db);
    return d;
}

// The definition's row goes in first, so a uuid that is already stored fails on the primary key
// before the sensor or a parameter is touched. The parts are upserted because their rows may
// already exist from another definition that shares them.
void WaveformDefinitionTable::insert(const Item& d, SQLite::Database& db) {
    KeyedTable::insert(d, db);
    if (d.gridSensorDefinition) GridSensorDefinitionTable::upsert(*d.gridSensorDefinition, db);
    for (const auto& p : d.waveformModelParameterInfo)
        if (p) ParameterInfoTable::upsert(ParameterRecord{{}, p}, db);
}

bool WaveformDefinitionTable::update(const Item& d, const Support::UUID& uuid, SQLite::Database& db) {
    // Update works the other way round from insert: the parts come first and the row last. The
    // first part whose stored row does not update ends the call with false, and the definition's
    // own row is then not written.
    if (d.gridSensorDefinition && !upsertChild<GridSensorDefinitionTable>(*d.gridSensorDefinition, db)) return false;
    for (const auto& p : d.waveformModelParameterInfo)
        if (p && !upsertChild<ParameterInfoTable>(ParameterRecord{{}, p}, db)) return false;
    // The uuid is the primary key, so the count is 1 when the row was found and 0 when no row has
    // this uuid.
    return TableRows::update(db, table, assignments(d), uuid) == 1;
}

void WaveformDefinitionTable::migrateGridSensorDefinitions(SQLite::Database& db) {
    // Works on the raw rows and not through decode, because decode also reads
    // isReferenceForAlternateTarget and baselineTrendModel, which upgradeTables adds after this
    // step. The grid and grid sensor tables must exist already, since a sensor is inserted for
    // each row that is migrated.
    for (const auto& row : select(db, table)) {
        if (!row.boolean("auxiliaryHasGridFeature")) continue;
        const auto uuid = Support::UUID::parse(row.text("uuid"));
        // The new link is written by uuid, so a row whose uuid text does not parse is passed over
        // and gets no sensor.
        if (!uuid) continue;
        // The single distance of the earlier layout becomes a sensor with one grid: a
        // gridToTargetDistance of 0.25 gives a grid at 0.25 meters and 0 degrees. Grid and sensor
        // get fresh uuids on each run, so a second run would replace the links with new sensors;
        // upgradeTables therefore calls this just once, when it has added the column.
        const GridDefinition grid(Support::UUID(), "", meters(row.real("gridToTargetDistance")), degrees(0), false, 1.0);
        const GridSensorDefinition sensor(Support::UUID(), "", GridFeatureType::triangle, {grid});
        GridSensorDefinitionTable::insert(sensor, db);
        // Sets the link column alone and leaves the rest of the row as it was. The uuid is bound
        // in its uuidString form, the spelling that the lookups by uuid expect.
        SQL::withStatement(db,
                           "UPDATE " + q(table) + " SET " + q("gridSensorDefinition") + " = ? WHERE (" + q("uuid") +
                               " = ?)",
                           [&](SQLite::Statement& s) {
                               s.bind(1, sensor.uuid.uuidString());
                               s.bind(2, uuid->uuidString());
                               return s.exec();
                           });
    }
}

// ---- spectrometers ----

std::span<const ColumnDefinition> SpectrometerTable::columns() {
    // The list is static, so the span outlives the call. uuid and id are missing from assignments
    // and are supplied by insert; the other columns have to appear there, since an insert without
    // a value for a NOT NULL column is refused.
    static constexpr ColumnDefinition list[] = {
        {"uuid", "TEXT PRIMARY KEY NOT NULL"},
        {"instrumentName", "TEXT NOT NULL"},
        {"instrumentFamily", "TEXT NOT NULL"},
        {"version", "INTEGER NOT NULL"},
        {"id", "INTEGER NOT NULL"},
        {"catalogVersion", "REAL NOT NULL"},
        {"revision", "INTEGER NOT NULL"},
        {"lastSaved", "TEXT NOT NULL"},
        {"lastRevisedBy", "TEXT NOT NULL"},
        {"spectrometerType", "INTEGER NOT NULL"},
        {"sensorType", "INTEGER NOT NULL"},
        {"sensorIdentifier", "TEXT NOT NULL"},
        {"sensorResponseTime", "REAL NOT NULL"},
        {"sensorGain", "REAL NOT NULL"},
        {"dynodesNumber", "INTEGER NOT NULL"},
        {"isGainStage", "INTEGER NOT NULL"},
        {"gainStageWaveformDefinition", "TEXT NOT NULL"},
        {"dynodesDefinition", "BLOB"},
        {"targetMaterial", "TEXT"},
        {"impactTarget", "INTEGER"},
        {"polarity", "INTEGER NOT NULL"},
        {"referenceTime", "INTEGER NOT NULL"},
        {"hasTimeRange", "INTEGER NOT NULL"},
        {"timeRange0", "REAL NOT NULL"},
        {"timeRange1", "REAL NOT NULL"},
        {"hasMassRange", "INTEGER NOT NULL"},
        {"massRange0", "REAL NOT NULL"},
        {"massRange1", "REAL NOT NULL"},
        {"stretchParameterType", "INTEGER NOT NULL"},
        {"stretchParameter", "REAL NOT NULL"},
        {"stretchParameterRange0", "REAL NOT NULL"},
        {"stretchParameterRange1", "REAL NOT NULL"},
        {"stretchParameterScript", "TEXT NOT NULL"},
        {"accelerationLength", "REAL NOT NULL"},
        {"reflectronLength", "REAL NOT NULL"},
        {"needsSpiceData", "INTEGER NOT NULL"},
        {"spiceSC", "INTEGER NOT NULL"},
        {"spiceOrigin", "INTEGER NOT NULL"},
        {"isArticulatable", "INTEGER NOT NULL"},
        {"sensitiveAreaTable", "TEXT NOT NULL"},
        {"sensitiveArea", "REAL NOT NULL"},
        {"needsLabData", "INTEGER NOT NULL"},
        {"spectrumDefinition", "TEXT NOT NULL"},
        {"hasPreprocessedData", "INTEGER NOT NULL"},
        {"hasAdcNoise", "INTEGER NOT NULL"},
        {"adcNoise", "BLOB NOT NULL"},
        {"auxiliaryDefinitions", "BLOB"},
        {"electrodeDefinitions", "BLOB"},
        {"artefacts", "BLOB"},
        {"orbitObservables", "BLOB"},
        {"eventDataSource", "INTEGER NOT NULL"},
        {"notes", "TEXT"}};
    return list;
}

// These three columns come from upgradeTables. A spectrometer can be inserted only after that
// step, because assignments sets them too.
void SpectrometerTable::create(SQLite::Database& db) {
    createFirstLayout(db, table, columns(), {"gainStageWaveformDefinition", "adcNoise", "notes"});
}

std::vector<Assignment> SpectrometerTable::assignments(const Spectrometer& s, int64_t revision) {
    // Each range is read once into a local copy, so its lower and upper columns come from the same
    // pair.
    const auto timeRange = s.timeRange.read();
    const auto massRange = s.massRange.read();
    const auto stretchRange = s.stretchParameterRange.read();
    // An absent list is stored like an empty one. The difference is lost on reading, where
    // basicSpectrometer starts from an empty list.
    const auto orbit = s.orbitObservables.read().value_or(std::vector<Spice::SpiceItem>{});
    const auto adcNoise = s.adcNoise.read();
    // The revision comes in as an argument and not from the spectrometer, so that update can write
    // the stored count plus one. The parts are written as uuids, which leaves their contents to
    // insert and update. The artefact pointers are followed to get their uuids and must not be
    // null.
    return {
        {"instrumentName", value(s.name.read())},
        {"instrumentFamily", value(s.family.read())},
        {"version", value(s.version.read())},
        {"catalogVersion", value(s.catalogVersion.read())},
        {"revision", value(revision)},
        {"lastSaved", value(dateText(s.lastSaved.read()))},
        {"lastRevisedBy", value(s.lastRevisedBy.read())},
        {"spectrometerType", code(s.spectrometerType.read())},
        {"sensorType", code(s.sensorType.read())},
        {"sensorIdentifier", value(s.sensorIdentifier.read())},
        {"sensorResponseTime", value(s.sensorResponseTime.read())},
        {"sensorGain", value(s.sensorGain.read())},
        {"dynodesNumber", value(s.dynodesNumber.read())},
        {"isGainStage", value(s.isGainStage.read())},
        {"gainStageWaveformDefinition", value(s.gainStageWaveformDefinition.read().uuid)},
        {"dynodesDefinition", value(uuidList(s.dynodesDefinition.read(), [](const auto& g) { return g.uuid(); }))},
        {"targetMaterial", value(s.targetMaterial.read())},
        {"impactTarget", value(s.impactTarget.read())},
        {"polarity", code(s.polarity.read())},
        {"referenceTime", code(s.referenceTime.read())},
        {"hasTimeRange", value(s.hasTimeRange.read())},
        {"timeRange0", value(element(timeRange, 0, "timeRange"))},
        {"timeRange1", value(element(timeRange, 1, "timeRange"))},
        {"hasMassRange", value(s.hasMassRange.read())},
        {"massRange0", value(element(massRange, 0, "massRange"))},
        {"massRange1", value(element(massRange, 1, "massRange"))},
        {"stretchParameterType", code(s.stretchParameterType.read())},
        {"stretchParameter", value(s.stretchParameter.read())},
        {"stretchParameterRange0", value(element(stretchRange, 0, "stretchParameterRange"))},
        {"stretchParameterRange1", value(element(stretchRange, 1, "stretchParameterRange"))},
        {"stretchParameterScript", value(s.stretchParameterScript.read())},
        {"accelerationLength", value(s.accelerationLength.read())},
        {"reflectronLength", value(s.reflectronLength.read())},
        {"needsSpiceData", value(s.needsSpiceData.read())},
        {"spiceSC", code(s.spiceSC.read())},
        {"spiceOrigin", code(s.spiceOrigin.read())},
        {"isArticulatable", value(s.isArticulatable.read())},
        {"sensitiveAreaTable", value(s.sensitiveAreaTable.read())},
        {"sensitiveArea", value(s.sensitiveArea.read())},
        {"needsLabData", value(s.needsLabData.read())},
        {"spectrumDefinition", value(s.spectrumDefinition.read().uuid)},
        {"hasPreprocessedData", value(s.hasPreprocessedData.read())},
        {"hasAdcNoise", value(s.hasAdcNoise.read())},
        {"adcNoise", blob(FloatArray{adcNoise.values()})},
        {"auxiliaryDefinitions",
         value(uuidList(s.auxiliaryDefinitions.read(), [](const auto& d) { return d.uuid; }))},
        {"electrodeDefinitions",
         value(uuidList(s.electrodeDefinitions.read(), [](const auto& e) { return e.uuid; }))},
        {"artefacts", value(uuidList(s.artefacts.read(), [](const auto& a) { return a->uuid(); }))},
        {"orbitObservables", value(uuidList(orbit, [](const auto& i) { return i.uuid; }))},
        {"eventDataSource", code(s.eventDataSource.read())},
        {"notes", value(s.notes.read())}};
}

// Builds a spectrometer from its own row without querying another table. spectrumDefinition and
// gainStageWaveformDefinition keep what Spectrometer::make() gave them, and the part lists are set
// empty; decode replaces them where the row names stored parts. The id column is not read.
std::shared_ptr<Spectrometer> SpectrometerTable::basicSpectrometer(const Row& row) {
    auto s = Spectrometer::make();
    const auto uuid = Support::UUID::parse(row.text("uuid"));
    // A spectrometer is not given a substitute uuid, because later updates have to find its row by
    // it. The next line dereferences the uuid, so this code counts on unreadable not returning.
    if (!uuid) row.unreadable("uuid", "holds no uuid");
    s->uuid.write(*uuid);
    s->name.write(row.text("instrumentName"));
    s->family.write(row.text("instrumentFamily"));
    s->version.write(row.integer("version"));
    s->catalogVersion.write(row.single("catalogVersion"));
    s->revision.write(row.integer("revision"));
    s->lastSaved.write(row.dateValue("lastSaved"));
    s->lastRevisedBy.write(row.text("lastRevisedBy"));
    s->spectrometerType.write(row.enumeration<SpectrometerType>("spectrometerType"));
    s->sensorType.write(row.enumeration<SensorType>("sensorType"));
    s->sensorIdentifier.write(row.text("sensorIdentifier"));
    s->sensorResponseTime.write(row.single("sensorResponseTime"));
    s->sensorGain.write(row.single("sensorGain"));
    s->dynodesNumber.write(row.integer("dynodesNumber"));
    s->isGainStage.write(row.boolean("isGainStage"));
    // The part lists are cleared here and below, so a NULL column leaves an empty list whatever
    // make() put there.
    s->dynodesDefinition.write({});
    s->targetMaterial.write(row.optionalText("targetMaterial"));
    s->impactTarget.write(row.optionalInteger("impactTarget"));
    s->polarity.write(row.enumeration<Support::Polarity>("polarity"));
    s->referenceTime.write(row.enumeration<ReferenceTime>("referenceTime"));
    s->hasTimeRange.write(row.boolean("hasTimeRange"));
    s->timeRange.write({row.real("timeRange0"), row.real("timeRange1")});
    s->hasMassRange.write(row.boolean("hasMassRange"));
    s->massRange.write({row.real("massRange0"), row.real("massRange1")});
    s->stretchParameterType.write(row.enumeration<StretchParameterType>("stretchParameterType"));
    s->stretchParameter.write(row.real("stretchParameter"));
    s->stretchParameterRange.write({row.real("stretchParameterRange0"), row.real("stretchParameterRange1")});
    s->stretchParameterScript.write(row.text("stretchParameterScript"));
    s->accelerationLength.write(row.real("accelerationLength"));
    s->reflectronLength.write(row.real("reflectronLength"));
    s->needsSpiceData.write(row.boolean("needsSpiceData"));
    s->spiceSC.write(row.enumeration<Spice::SpiceObject>("spiceSC"));
    s->spiceOrigin.write(row.enumeration<Spice::SpiceObject>("spiceOrigin"));
    s->isArticulatable.write(row.boolean("isArticulatable"));
    s->sensitiveAreaTable.write(row.text("sensitiveAreaTable"));
    s->sensitiveArea.write(row.single("sensitiveArea"));
    s->needsLabData.write(row.boolean("needsLabData"));
    s->hasPreprocessedData.write(row.boolean("hasPreprocessedData"));
    s->hasAdcNoise.write(row.boolean("hasAdcNoise"));
    // NULL and a blob that holds no float list are both refused, with different texts, instead of
    // being read as no noise. An empty list is accepted, and it is what upgradeTables gives to
    // rows from before the column.
    const auto noise = row.optionalBlob("adcNoise");
    const auto adcNoise = noise ? FloatArray::fromBlob(*noise) : std::nullopt;
    if (!adcNoise) row.unreadable("adcNoise", noise ? "holds no float list" : "is NULL");
    s->adcNoise.write(adcNoise->array);
    s->auxiliaryDefinitions.write({});
    s->electrodeDefinitions.write({});
    s->artefacts.write({});
    s->orbitObservables.write(std::vector<Spice::SpiceItem>{});
    s->eventDataSource.write(row.enumeration<EventDataSource>("eventDataSource"));
    s->notes.write(row.optionalText("notes"));
    return s;
}

// Reads the plain values first and then replaces the parts with those found under the stored
// uuids. A part list that cannot be read from its column stays empty.
SpectrometerRecord SpectrometerTable::decode(const Row& row, SQLite::Database& db) {
    auto s = basicSpectrometer(row);
    // Two cases differ here. A text that is not a uuid gives nullopt, and the spectrometer keeps
    // the definition it was made with; a proper uuid without a stored row gives a default
    // WaveformDefinition, so the reading still succeeds.
    const auto definition = [&](std::string_view column) -> std::optional<WaveformDefinition> {
        const auto uuid = Support::UUID::parse(row.text(column));
        if (!uuid) return std::nullopt;
        return WaveformDefinitionTable::query(*uuid, db).value_or(WaveformDefinition());
    };
    if (auto d = definition("spectrumDefinition")) s->spectrumDefinition.write(std::move(*d));
    if (auto d = definition("gainStageWaveformDefinition")) s->gainStageWaveformDefinition.write(std::move(*d));
    if (const auto list = row.uuidList("dynodesDefinition"))
        s->dynodesDefinition.write(GainStageDefinitionTable::query(list->uuids, db));
    if (const auto list = row.uuidList("auxiliaryDefinitions"))
        s->auxiliaryDefinitions.write(WaveformDefinitionTable::query(list->uuids, db));
    if (const auto list = row.uuidList("electrodeDefinitions"))
        s->electrodeDefinitions.write(ElectrodeDefinitionTable::query(list->uuids, db));
    // The table returns records that wrap the items, so they are unwrapped into the plain list the
    // spectrometer holds. The artefacts below are treated the same way, with their pointers shared
    // and not copied.
    if (const auto list = row.uuidList("orbitObservables")) {
        std::vector<Spice::SpiceItem> items;
        for (auto& record : SpiceItemTable::query(list->uuids, db)) items.push_back(std::move(record.item));
        s->orbitObservables.write(std::move(items));
    }
    if (const auto list = row.uuidList("artefacts")) {
        Artefacts artefacts;
        for (auto& record : ArtefactDefinitionTable::query(list->uuids, db)) artefacts.push_back(record.artefact);
        s->artefacts.write(std::move(artefacts));
    }
    return SpectrometerRecord(std::move(s));
}

// Writes the spectrometer's row and then its parts. A uuid that is already stored fails at the
// row, before the parts are reached.
void SpectrometerTable::insert(const Item& item, SQLite::Database& db) {
    const auto& s = *item.spectrometer;
    auto values = assignments(item);
    // Adds the two columns that assignments leaves out. The id is written as -1 for a new row, and
    // update does not change it later.
    values.insert(values.begin(), {{"uuid", value(s.uuid.read())}, {"id", value(int64_t(-1))}});
    TableRows::insert(db, table, values);
    // The parts are upserted, so one that is already stored is overwritten instead of failing on
    // its primary key. This also covers a definition that serves twice, for example as
    // spectrumDefinition and as an entry of auxiliaryDefinitions.
    WaveformDefinitionTable::upsert(s.spectrumDefinition.read(), db);
    WaveformDefinitionTable::upsert(s.gainStageWaveformDefinition.read(), db);
    for (const auto& stage : s.dynodesDefinition.read()) GainStageDefinitionTable::upsert(stage, db);
    for (const auto& d : s.auxiliaryDefinitions.read()) WaveformDefinitionTable::upsert(d, db);
    for (const auto& e : s.electrodeDefinitions.read()) ElectrodeDefinitionTable::upsert(e, db);
    for (const auto& a : s.artefacts.read()) ArtefactDefinitionTable::upsert(ArtefactRecord{{}, a}, db);
    if (const auto orbit = s.orbitObservables.read())
        for (const auto& i : *orbit) SpiceItemTable::upsert(SpiceItemRecord{{}, i}, db);
}

// Runs in three steps whose order matters: delete the parts that were dropped, write the current
// ones, then write the row. The stored lists have to be read before the row is overwritten,
// because they are the record of which parts were there.
bool SpectrometerTable::update(const Item& item, const Support::UUID& uuid, SQLite::Database& db) {
    const auto& s = *item.spectrometer;
    // Children the definition no longer has.
    if (const auto stored = query(s.uuid.read(), db)) {
        const auto& old = *stored->spectrometer;
        // Passes the uuid of each old part that has no counterpart in the new list to remove. With
        // A, B, C stored and A, C, D current, B is deleted; D is not seen here and is inserted
        // further down. The contents of a part play no role, just its uuid.
        const auto removed = [](const auto& oldList, const auto& newList, auto uuidOf, auto remove) {
            for (const auto& child : oldList)
                if (std::none_of(newList.begin(), newList.end(),
                                 [&](const auto& current) { return uuidOf(current) == uuidOf(child); }))
                    remove(uuidOf(child));
        };
        // Deleting has to come before the writes below. A definition that moves from the
        // auxiliaries to spectrumDefinition is deleted here and inserted again there; in the
        // opposite order its row would be lost.
        removed(old.auxiliaryDefinitions.read(), s.auxiliaryDefinitions.read(),
                [](const WaveformDefinition& d) { return d.uuid; },
                [&](const Support::UUID& u) { WaveformDefinitionTable::deleteItem(u, db); });
        removed(old.dynodesDefinition.read(), s.dynodesDefinition.read(),
                [](const GainStageDefinition& g) { return g.uuid(); },
                [&](const Support::UUID& u) { GainStageDefinitionTable::deleteItem(u, db); });
        removed(old.electrodeDefinitions.read(), s.electrodeDefinitions.read(),
                [](const ElectrodeDefinition& e) { return e.uuid; },
                [&](const Support::UUID& u) { ElectrodeDefinitionTable::deleteItem(u, db); });
        removed(old.artefacts.read(), s.artefacts.read(),
                [](const std::shared_ptr<Waveforms::ArtefactDefinition>& a) { return a->uuid(); },
                [&](const Support::UUID& u) { ArtefactDefinitionTable::deleteItem(u, db); });
        // An absent list counts as empty, so clearing orbitObservables deletes the stored items.
        removed(old.orbitObservables.read().value_or(std::vector<Spice::SpiceItem>{}),
                s.orbitObservables.read().value_or(std::vector<Spice::SpiceItem>{}),
                [](const Spice::SpiceItem& i) { return i.uuid; },
                [&](const Support::UUID& u) { SpiceItemTable::deleteItem(u, db); });
    }
    // The current children.
    for (const auto& stage : s.dynodesDefinition.read())
        if (!upsertChild<GainStageDefinitionTable>(stage, db)) return false;
    // Writing a waveform definition also writes its grid sensor and model parameters, so these
    // need no loop of their own here.
    for (const auto& d : s.auxiliaryDefinitions.read())
        if (!upsertChild<WaveformDefinitionTable>(d, db)) return false;
    for (const auto& e : s.electrodeDefinitions.read())
        if (!upsertChild<ElectrodeDefinitionTable>(e, db)) return false;
    for (const auto& a : s.artefacts.read())
        if (!upsertChild<ArtefactDefinitionTable>(ArtefactRecord{{}, a}, db)) return false;
    // An absent list writes nothing; the items stored before were deleted in the step above.
    if (const auto orbit = s.orbitObservables.read())
        for (const auto& i : *orbit)
            if (!upsertChild<SpiceItemTable>(SpiceItemRecord{{}, i}, db)) return false;
    if (!upsertChild<WaveformDefinitionTable>(s.spectrumDefinition.read(), db)) return false;
    if (!upsertChild<WaveformDefinitionTable>(s.gainStageWaveformDefinition.read(), db)) return false;
    // The row, one revision on.
    const auto stored = revision(uuid, db);
    // The new revision counts on from the stored one, so without a row, or without an integer in
    // its revision column, there is nothing to count from.
    if (!stored) return false;
    // The stored count decides, not the revision held by the object: with 7 in the row, 8 is
    // written even if the object says 5. The object is not changed and keeps its value until the
    // spectrometer is read again.
    return TableRows::update(db, table, assignments(s, *stored + 1), uuid) == 1;
}

// Family and version are matched together and bound as parameters, so quotes in a family name need
// no escaping.
bool SpectrometerTable::exists(const std::string& family, int64_t version, SQLite::Database& db) {
    const Value bindings[] = {value(family), value(version)};
    const auto counts = column(db,
                               "SELECT count(" + q("uuid") + ") FROM " + q(table) + " WHERE (" +
                                   q("instrumentFamily") + " = ? AND " + q("version") + " = ?)",
                               bindings);
    // count() gives one row with an integer, 0 when nothing matches, so the get finds the type it
    // asks for. The test for empty guards the front() call.
    return !counts.empty() && std::get<int64_t>(counts.front()) > 0;
}

// Can return several spectrometers, because the table makes the uuid unique but not the pair of
// family and version. No match gives an empty list.
std::vector<SpectrometerRecord> SpectrometerTable::query(const std::string& family, int64_t version,
                                                         SQLite::Database& db) {
    const Value bindings[] = {value(family), value(version)};
    return decodeAll(selectWhere(db, table, q("instrumentFamily") + " = ? AND " + q("version") + " = ?", bindings), db);
}

// Keeps the first occurrence of each name in the order of the rows: insert().second is false for a
// name seen before, so A, B, A gives A, B. The set serves for the test alone, since returning it
// would sort the names.
std::vector<std::string> SpectrometerTable::instrumentNames(SQLite::Database& db) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& v : column(db, "SELECT " + q("instrumentName") + " FROM " + q(table), {}))
        if (const auto* text = std::get_if<std::string>(&v); text && seen.insert(*text).second)
            names.push_back(*text);
    return names;
}

// Duplicates are dropped by exact spelling, so two spellings that differ in case both stay in the
// list.
std::vector<std::string> SpectrometerTable::families(SQLite::Database& db) {
    std::vector<std::string> families;
    std::set<std::string> seen;
    for (const auto& v : column(db, "SELECT " + q("instrumentFamily") + " FROM " + q(table), {}))
        if (const auto* text = std::get_if<std::string>(&v); text && seen.insert(*text).second)
            families.push_back(*text);
    // The sort ignores case, and being stable it leaves families that compare equal in the order
    // of their rows.
    std::stable_sort(families.begin(), families.end(),
                     [](const std::string& a, const std::string& b) { return Support::localizedCaseInsensitiveLess(a, b); });
    return families;
}

// Versions are sorted upwards, and one that several rows share appears once per row. Values that
// are not integers are passed over.
std::vector<int64_t> SpectrometerTable::versions(const std::string& family, SQLite::Database& db) {
    const Value binding = value(family);
    std::vector<int64_t> versions;
    for (const auto& v : column(db,
                                "SELECT " + q("version") + " FROM " + q(table) + " WHERE (" + q("instrumentFamily") +
                                    " = ?)",
                                std::span(&binding, 1)))
        if (const auto* i = std::get_if<int64_t>(&v)) versions.push_back(*i);
    std::sort(versions.begin(), versions.end());
    return versions;
}

// Gives one value per row in row order, without removing repeats. Rows written by insert hold -1
// here, so the values do not identify a spectrometer; the uuid does.
std::vector<int64_t> SpectrometerTable::ids(SQLite::Database& db) {
    std::vector<int64_t> ids;
    for (const auto& v : column(db, "SELECT " + q("id") + " FROM " + q(table), {}))
        if (const auto* i = std::get_if<int64_t>(&v)) ids.push_back(*i);
    return ids;
}

// Reads the one column without decoding the row or its parts, which is what update needs for
// counting on.
std::optional<int64_t> SpectrometerTable::revision(const Support::UUID& uuid, SQLite::Database& db) {
    const Value binding = value(uuid);
    const auto values = column(db, "SELECT " + q("revision") + " FROM " + q(table) + " WHERE (" + q("uuid") + " = ?)",
                               std::span(&binding, 1));
    if (values.empty()) return std::nullopt;
    if (const auto* i = std::get_if<int64_t>(&values.front())) return *i;
    // A row whose revision is not an integer is reported like a missing row, and update returns
    // false for both.
    return std::nullopt;
}

// ---- the upgrade ----

namespace {

// Can be run again at any time, since each step first tests whether its table or column is there.
// A further table has to be added here, in createSpectrometerTables and in dropSpectrometerTables.
void upgradeTables(SQLite::Database& db) {
    // The tables come first because the steps below alter them, and because the grid sensor
    // migration inserts into the sensor and grid tables.
    if (!SpectrometerTable::tableExists(db)) SpectrometerTable::create(db);
    if (!WaveformDefinitionTable::tableExists(db)) WaveformDefinitionTable::create(db);
    if (!GainStageDefinitionTable::tableExists(db)) GainStageDefinitionTable::create(db);
    if (!ElectrodeDefinitionTable::tableExists(db)) ElectrodeDefinitionTable::create(db);
    if (!ArtefactDefinitionTable::tableExists(db)) ArtefactDefinitionTable::create(db);
    if (!GridDefinitionTable::tableExists(db)) GridDefinitionTable::create(db);
    if (!GridSensorDefinitionTable::tableExists(db)) GridSensorDefinitionTable::create(db);
    if (!SpiceItemTable::tableExists(db)) SpiceItemTable::create(db);
    if (!ParameterInfoTable::tableExists(db)) ParameterInfoTable::create(db);

    constexpr auto spectrometer = SpectrometerTable::table;
    // SQLite adds a NOT NULL column only together with a default that is not NULL, and rows
    // already stored take that default. Columns that may be NULL, such as notes, need none.
    // Columns of the first layout are found in a newly created table and skipped.
    addColumnIfMissing(db, spectrometer, "eventDataSource", "INTEGER NOT NULL DEFAULT 2");
    addColumnIfMissing(db, spectrometer, "isGainStage", "INTEGER NOT NULL DEFAULT 1");
    addColumnIfMissing(db, spectrometer, "gainStageWaveformDefinition", "TEXT NOT NULL DEFAULT ''");
    addColumnIfMissing(db, spectrometer, "notes", "TEXT");
    // The default is an encoded empty list, because basicSpectrometer refuses NULL and blobs that
    // do not decode as a list.
    addColumnIfMissing(db, spectrometer, "adcNoise", "BLOB NOT NULL DEFAULT " + hexLiteral(FloatArray{}.blobValue()));

    constexpr auto waveforms = WaveformDefinitionTable::table;
    addColumnIfMissing(db, waveforms, "rawDataConversionMethod", "INTEGER NOT NULL DEFAULT 1");
    addColumnIfMissing(db, waveforms, "waveformType", "INTEGER NOT NULL DEFAULT 0");
    addColumnIfMissing(db, waveforms, "waveformModelParameterInfo", "BLOB");
    addColumnIfMissing(db, waveforms, "minimumNoise", "REAL");
    addColumnIfMissing(db, waveforms, "fixedGainRecording", "INTEGER NOT NULL DEFAULT 1");
    // The migration depends on the column having been added just now. On a later run the column is
    // found, the call gives false, and the sensors that are linked by then are left alone. In a
    // new table there are no rows to migrate.
    if (addColumnIfMissing(db, waveforms, "gridSensorDefinition", "TEXT DEFAULT ''"))
        WaveformDefinitionTable::migrateGridSensorDefinitions(db);
    addColumnIfMissing(db, waveforms, "baselineTrendModel", "INTEGER NOT NULL DEFAULT 0");
    addColumnIfMissing(db, waveforms, "isReferenceForAlternateTarget", "INTEGER NOT NULL DEFAULT 0");

    // The test is needed for a second run, because adding this column fails when it is already
    // there.
    if (!GainStageDefinitionTable::columnExists("waveformType", db)) GainStageDefinitionTable::addWaveformTypeColumn(db);
    addColumnIfMissing(db, ArtefactDefinitionTable::table, "flatAmplitude", "REAL NOT NULL DEFAULT 0");
}

} // namespace

// The savepoint ties the new columns to the migration. If the gridSensorDefinition column stayed
// after a failed migration, the next run would find it and skip the migration, and the rows would
// remain without sensors. A savepoint can also be opened inside a transaction that is already
// running.
void upgradeInstrumentTables(SQLite::Database& db) {
    SQL::inSavepoint(db, "upgradeInstrumentTables", [&] { upgradeTables(db); });
}

// ---- whole spectrometers ----

void createSpectrometerTables(const Support::ReferenceDatabase& database) {
    // Creates the first layouts and then runs the upgrade, so that new and upgraded databases get
    // their later columns by the same steps. Both belong to one savepoint, so a failure does not
    // leave tables that lack the later columns.
    database.perform([](SQLite::Database& db) {
        SQL::inSavepoint(db, "createSpectrometerTables", [&] {
            SpectrometerTable::create(db);
            WaveformDefinitionTable::create(db);
            GainStageDefinitionTable::create(db);
            ElectrodeDefinitionTable::create(db);
            ArtefactDefinitionTable::create(db);
            GridDefinitionTable::create(db);
            GridSensorDefinitionTable::create(db);
            SpiceItemTable::create(db);
            ParameterInfoTable::create(db);
            upgradeTables(db);
        });
    });
}

// Drops the same nine tables that createSpectrometerTables makes, the tables of the parts
// included.
void dropSpectrometerTables(const Support::ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        SpectrometerTable::drop(db);
        WaveformDefinitionTable::drop(db);
        GainStageDefinitionTable::drop(db);
        ElectrodeDefinitionTable::drop(db);
        ArtefactDefinitionTable::drop(db);
        GridDefinitionTable::drop(db);
        GridSensorDefinitionTable::drop(db);
        SpiceItemTable::drop(db);
        ParameterInfoTable::drop(db);
    });
}

bool spectrometerExists(const Support::ReferenceDatabase& database, const std::string& family, int64_t version) {
    return database.perform([&](SQLite::Database& db) { return SpectrometerTable::exists(family, version, db); });
}

namespace {
// Takes the records by value and moves the pointers out, so the spectrometers themselves are not
// copied.
std::vector<std::shared_ptr<Spectrometer>> unwrapped(std::vector<SpectrometerRecord> records) {
    std::vector<std::shared_ptr<Spectrometer>> result;
    for (auto& r : records) result.push_back(std::move(r.spectrometer));
    return result;
}
} // namespace

// The unwrapping happens after perform has returned, as the decoded spectrometers no longer need
// the database.
std::vector<std::shared_ptr<Spectrometer>> spectrometers(const Support::ReferenceDatabase& database,
                                                         const std::string& family, int64_t version) {
    return unwrapped(
        database.perform([&](SQLite::Database& db) { return SpectrometerTable::query(family, version, db); }));
}

// Without a name the result is nullopt and the database is not asked. When several spectrometers
// carry the name, the first one of the query's result is taken.
std::optional<std::shared_ptr<Spectrometer>> firstSpectrometer(const Support::ReferenceDatabase& database,
                                                                const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    auto found = unwrapped(database.perform([&](SQLite::Database& db) { return SpectrometerTable::query(*name, db); }));
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::vector<std::string> spectrometerNames(const Support::ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return SpectrometerTable::instrumentNames(db); });
}

std::vector<std::string> spectrometerFamilies(const Support::ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return SpectrometerTable::families(db); });
}

std::vector<int64_t> spectrometerVersions(const Support::ReferenceDatabase& database, const std::string& family) {
    return database.perform([&](SQLite::Database& db) { return SpectrometerTable::versions(family, db); });
}

std::vector<int64_t> spectrometerIDs(const Support::ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return SpectrometerTable::ids(db); });
}

// Returns nullopt when no row has the uuid. The spectrometer is decoded anew from the database, so
// it is a separate object from one the caller may already hold.
std::optional<std::shared_ptr<Spectrometer>> storedSpectrometer(const Support::ReferenceDatabase& database,
                                                                const Support::UUID& uuid) {
    auto found = database.perform([&](SQLite::Database& db) { return SpectrometerTable::query(uuid, db); });
    if (!found) return std::nullopt;
    return found->spectrometer;
}

// Family and version are read before the database work and serve the log line alone; the choice
// between insert and update goes by the uuid.
void upsertSpectrometer(const Support::ReferenceDatabase& database, const std::shared_ptr<Spectrometer>& spectrometer) {
    const auto family = spectrometer->family.read();
    const auto version = spectrometer->version.read();
    // The existence test and the write share one savepoint inside one perform call, so the
    // decision and the change belong together. An existing spectrometer has its stored revision
    // raised by one, and the lambda's result tells the log line which way was taken.
    const bool inserted = database.perform([&](SQLite::Database& db) {
        return SQL::inSavepoint(db, "upsertSpectrometer", [&] {
            const SpectrometerRecord record(spectrometer);
            const auto uuid = spectrometer->uuid.read();
            if (!SpectrometerTable::exists(uuid, db)) {
                SpectrometerTable::insert(record, db);
                return true;
            }
            (void)SpectrometerTable::update(record, uuid, db);
            return false;
        });
    });
    // Logs after perform has returned, so a write that throws leaves no message claiming a change.
    Support::namedLogger<"Instruments">()
        ->info("{} spectrometer {} {}", inserted ? " inserted new" : " updated", family, version);
}

void deleteSpectrometer(const Support::ReferenceDatabase& database, const Support::UUID& uuid) {
    database.perform([&](SQLite::Database& db) { SpectrometerTable::deleteItem(uuid, db); });
}

} // namespace Instruments
