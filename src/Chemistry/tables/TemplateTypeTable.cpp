/*
 * Converts template types to and from rows of "TemplateType" and finds or re-points rows by their
 * line type. Full writes take their values from values or updateValues, which both send the line
 * type through storedLineType first. Reads build each item with itemFrom, and resolved then looks
 * up the line types in a second pass. Bound values carry no column names, so their order must
 * follow the column lists in the header.
 */
#include "Chemistry/tables/TemplateTypeTable.hpp"

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/catalogs/DoubleArray.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

using Rows = TemplateTypeRows;

namespace {

constexpr std::string_view T = Rows::table;

} // namespace

// Columns differ in how strictly they are read: a missing threshold list fails the row, while a
// missing colour or an unknown line-shape index falls back to a default.
TemplateType TemplateTypeRows::itemFrom(const RowReader& row) {
    TemplateType t;
    t.uuid = row.uuidOrFresh(uuid);
    t.lineTypeUUID = row.uuidOrFresh(lineTypeUUID);
    t.detectionProbability = row.real(detectionProbability);
    t.controlParameter = Support::DatabaseValue<ControlParameter>::fromDatabase(row.integer(controlParameter));
    t.thresholdModel = Support::DatabaseValue<ThresholdModel>::fromDatabase(row.integer(thresholdModel));
    const auto thresholds =
        row.decoded(controlParameterThresholds, [](const std::vector<uint8_t>& blob) { return DoubleArray::fromBlob(blob); });
    // Only a blob that yields no list fails; an empty list passes, because the test is on the
    // optional and not on its content.
    if (!thresholds) row.fail(controlParameterThresholds, "the archive holds no list");
    t.controlParameterThresholds = thresholds->array;
    t.canTrigger = row.boolean(canTrigger);
    t.color = row.decoded(color, [](const std::vector<uint8_t>& blob) { return Color::fromBlob(blob); })
                  .value_or(Color::label());
    t.massMargin = row.real(massMargin);
    t.lineShapeModel = LineShapeModel::fromIndex(row.integer(lineShapeModel)).value_or(LineShapeModel());
    t.createdOn = row.text(createdOn);
    t.privateAccess = row.boolean(privateAccess);
    t.isDefault = row.boolean(isDefault);
    return t;
}

// A line type the table does not find keeps its identifier here, unlike on a write, where
// storedLineType puts the hydrogen cation in its place.
void TemplateTypeRows::resolved(std::vector<TemplateType>& types, SQLite::Database& db) {
    // All rows are read before the line types are looked up on the same connection.
    if (types.empty() || !LineTypeTable::tableExists(db)) return;
    for (auto& t : types)
        if (const auto stored = LineTypeTable::query(t.lineTypeUUID, db)) t.lineTypeUUID = stored->uuid;
}

// The fifteen values must stand in the order of updatedColumns. Neighbours of one type, such as
// privateAccess and isDefault, could be swapped without any error.
std::vector<Bound> TemplateTypeRows::updateValues(const TemplateType& t, SQLite::Database& db) {
    return {t.uuid.uuidString(),
            TemplateTypeTable::storedLineType(t.lineTypeUUID, db).uuidString(),
            t.createdOn,
            t.detectionProbability,
            Support::DatabaseValue<ControlParameter>::toDatabase(t.controlParameter),
            Support::DatabaseValue<ThresholdModel>::toDatabase(t.thresholdModel),
            DoubleArray{t.controlParameterThresholds}.blobValue(),
            t.canTrigger,
            t.massMargin,
            t.color.blobValue(),
            t.lineShapeModel.index(),
            t.privateAccess,
            t.isDefault,
            ChemistryInfo::buildNumber(),
            dateText(Support::Date::now())};
}

std::vector<Bound> TemplateTypeRows::values(const TemplateType& t, SQLite::Database& db) {
    auto values = updateValues(t, db);
    // "id" is the one column updatedColumns leaves out, and its enum value is 1, so -1 goes
    // between the uuid and the line type. That gives sixteen values in column order; anywhere else
    // it would shift the values between.
    values.insert(values.begin() + id, Bound(int64_t(-1)));
    return values;
}

bool TemplateTypeTable::addPrivateAccessColumn(SQLite::Database& db) {
    // The column does not allow NULL, so SQLite needs the default to add it; rows already present
    // then read as not private.
    return addColumn(db, T, Rows::columns[Rows::privateAccess], "0");
}
bool TemplateTypeTable::addIsDefaultColumn(SQLite::Database& db) { return addColumn(db, T, Rows::columns[Rows::isDefault], "0"); }

std::vector<std::string> TemplateTypeTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    if (addPrivateAccessColumn(db)) added.emplace_back("privateAccess");
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    return added;
}

// Asks the cache first and the table only when the cache has no match. An exception in either
// lookup is caught and ends in the hydrogen cation as well, so a failed lookup does not stop the
// write.
Support::UUID TemplateTypeTable::storedLineType(const Support::UUID& lineType, SQLite::Database& db) {
    try {
        if (const auto cached = LineType::lineType(lineType)) return cached->uuid;
        if (LineTypeTable::tableExists(db))
            if (const auto stored = LineTypeTable::query(lineType, db)) return stored->uuid;
    } catch (const std::exception&) {
    }
    return LineType::hydrogenCation().uuid;
}

std::vector<TemplateType> TemplateTypeTable::templateTypes(const Support::UUID& lineType, SQLite::Database& db) {
    // This compares text, so it relies on rows holding the uuidString form that updateValues
    // writes.
    return select(db, " WHERE " + equals(Rows::lineTypeUUID), {lineType.uuidString()});
}

// Runs one query per line type. A line type listed twice brings its rows twice, and an empty list
// gives an empty result without a query.
std::vector<TemplateType> TemplateTypeTable::templateTypes(const std::vector<Support::UUID>& lineTypes,
                                                           SQLite::Database& db) {
    std::vector<TemplateType> types;
    for (const auto& lineType : lineTypes) {
        auto group = templateTypes(lineType, db);
        types.insert(types.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
    }
    return types;
}

std::vector<Support::UUID> TemplateTypeTable::templateTypeUUIDs(const std::vector<Support::UUID>& lineTypes,
                                                                SQLite::Database& db) {
    static constexpr std::array<std::string_view, 1> wanted{"uuid"};
    std::vector<Support::UUID> found;
    for (const auto& lineType : lineTypes) {
        // The reader's position 0 is the first column of this SELECT, so the select list and the
        // wanted names must change together.
        auto group = selectRows(db, T, wanted, "SELECT " + q("uuid") + " FROM " + q(T) + " WHERE " + equals(Rows::lineTypeUUID),
                                {lineType.uuidString()}, [](const RowReader& row) { return row.uuidOrFresh(0); });
        found.insert(found.end(), group.begin(), group.end());
    }
    return found;
}

// The values are bound by position: line type, build and time for SET, then the key for WHERE. The
// line type is stored as given, without the fallback of storedLineType. An unknown template type
// changes no row and gives false.
bool TemplateTypeTable::replaceLineType(const Support::UUID& lineType, const Support::UUID& templateType,
                                        SQLite::Database& db) {
    return execute(db,
                   "UPDATE " + q(T) + " SET " + equals(Rows::lineTypeUUID) + ", " + equals(Rows::build) + ", " +
                       equals(Rows::updatedAt) + " WHERE " + equals(Rows::uuid),
                   {lineType.uuidString(), ChemistryInfo::buildNumber(), dateText(Support::Date::now()),
                    templateType.uuidString()}) == 1;
}

} // namespace Chemistry
