#include "Chemistry/tables/TemplateTypeTable.hpp"

#include <array>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/catalogs/DoubleArray.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = TemplateTypeTable::table;

enum Id : size_t {
    uuid, id, lineTypeUUID, createdOn, detectionProbability, controlParameter, thresholdModel,
    controlParameterThresholds, canTrigger, massMargin, color, lineShapeModel, privateAccess, isDefault, build,
    updatedAt, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"id", "INTEGER"},
    {"lineTypeUUID", "TEXT"},
    {"createdOn", "TEXT"},
    {"detectionProbability", "REAL"},
    {"controlParameter", "INTEGER"},
    {"thresholdModel", "INTEGER"},
    {"controlParameterThresholds", "BLOB"},
    {"canTrigger", "INTEGER"},
    {"massMargin", "REAL"},
    {"color", "BLOB"},
    {"lineShapeModel", "INTEGER"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"build", "INTEGER"},
    {"updatedAt", "TEXT"},
}};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

std::string equals(Id column) { return q(columns[column].name) + " = ?"; }

TemplateType templateTypeFrom(const RowReader& row) {
    TemplateType t;
    t.uuid = row.uuidOrFresh(uuid);
    t.lineTypeUUID = row.uuidOrFresh(lineTypeUUID);
    t.detectionProbability = row.real(detectionProbability);
    t.controlParameter = Support::DatabaseValue<ControlParameter>::fromDatabase(row.integer(controlParameter));
    t.thresholdModel = Support::DatabaseValue<ThresholdModel>::fromDatabase(row.integer(thresholdModel));
    const auto thresholds =
        row.decoded(controlParameterThresholds, [](const std::vector<uint8_t>& blob) { return DoubleArray::fromBlob(blob); });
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

std::vector<TemplateType> select(SQLite::Database& db, const std::string& where, std::initializer_list<Bound> values) {
    // All rows are read before the line types are looked up on the same
    // connection; a stored line-type identifier becomes that of the line type
    // the connection's line-type table finds for it.
    auto types = selectRows(db, T, names, "SELECT * FROM " + q(T) + where, values,
                            templateTypeFrom);
    if (types.empty() || !LineTypeTable::tableExists(db)) return types;
    for (auto& t : types)
        if (const auto stored = LineTypeTable::query(t.lineTypeUUID, db)) t.lineTypeUUID = stored->uuid;
    return types;
}

std::vector<Bound> rowValues(const TemplateType& t, SQLite::Database& db) {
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

} // namespace

void TemplateTypeTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void TemplateTypeTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool TemplateTypeTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool TemplateTypeTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}

bool TemplateTypeTable::addPrivateAccessColumn(SQLite::Database& db) {
    return addColumn(db, T, columns[privateAccess], "0");
}
bool TemplateTypeTable::addIsDefaultColumn(SQLite::Database& db) { return addColumn(db, T, columns[isDefault], "0"); }

std::vector<std::string> TemplateTypeTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    if (addPrivateAccessColumn(db)) added.emplace_back("privateAccess");
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    return added;
}

Support::UUID TemplateTypeTable::storedLineType(const Support::UUID& lineType, SQLite::Database& db) {
    try {
        if (const auto cached = LineType::lineType(lineType)) return cached->uuid;
        if (LineTypeTable::tableExists(db))
            if (const auto stored = LineTypeTable::query(lineType, db)) return stored->uuid;
    } catch (const std::exception&) {
    }
    return LineType::hydrogenCation().uuid;
}

bool TemplateTypeTable::exists(const Support::UUID& key, SQLite::Database& db) {
    return countRows(db, T, "uuid", key.uuidString()) == 1;
}

void TemplateTypeTable::insert(const TemplateType& t, SQLite::Database& db) {
    std::string columnList, marks;
    for (const auto& column : columns) {
        columnList += (columnList.empty() ? "" : ", ") + q(column.name);
        marks += marks.empty() ? "?" : ", ?";
    }
    auto values = rowValues(t, db);
    values.insert(values.begin() + 1, Bound(int64_t(-1)));
    execute(db, "INSERT INTO " + q(T) + " (" + columnList + ") VALUES (" + marks + ")", values);
}

bool TemplateTypeTable::update(const TemplateType& t, const Support::UUID& key, SQLite::Database& db) {
    std::string assignments;
    for (size_t column = 0; column < columnCount; ++column)
        if (column != id) assignments += (assignments.empty() ? "" : ", ") + equals(Id(column));
    auto values = rowValues(t, db);
    values.emplace_back(key.uuidString());
    return execute(db, "UPDATE " + q(T) + " SET " + assignments + " WHERE " + equals(uuid), values) == 1;
}

void TemplateTypeTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    for (const auto& key : uuids) SQL::deleteRows(db, T, "uuid", key.uuidString());
}

std::vector<TemplateType> TemplateTypeTable::queryAll(SQLite::Database& db) { return select(db, "", {}); }

std::optional<TemplateType> TemplateTypeTable::query(const Support::UUID& key, SQLite::Database& db) {
    auto rows = select(db, " WHERE " + equals(uuid), {key.uuidString()});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::vector<TemplateType> TemplateTypeTable::query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    std::vector<TemplateType> types;
    for (const auto& key : uuids)
        if (auto found = query(key, db)) types.push_back(std::move(*found));
    return types;
}

std::vector<TemplateType> TemplateTypeTable::query(const std::string&, SQLite::Database&) {
    unsupported("Method must not be called on TemplateTypeTable");
}

std::map<std::string, Support::UUID> TemplateTypeTable::getNameDictionary(SQLite::Database&) {
    unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on TemplateType");
}

std::vector<TemplateType> TemplateTypeTable::templateTypes(const Support::UUID& lineType, SQLite::Database& db) {
    return select(db, " WHERE " + equals(lineTypeUUID), {lineType.uuidString()});
}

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
        auto group = selectRows(db, T, wanted, "SELECT " + q("uuid") + " FROM " + q(T) + " WHERE " + equals(lineTypeUUID),
                                {lineType.uuidString()}, [](const RowReader& row) { return row.uuidOrFresh(0); });
        found.insert(found.end(), group.begin(), group.end());
    }
    return found;
}

bool TemplateTypeTable::replaceLineType(const Support::UUID& lineType, const Support::UUID& templateType,
                                        SQLite::Database& db) {
    return execute(db,
                   "UPDATE " + q(T) + " SET " + equals(lineTypeUUID) + ", " + equals(build) + ", " +
                       equals(updatedAt) + " WHERE " + equals(uuid),
                   {lineType.uuidString(), ChemistryInfo::buildNumber(), dateText(Support::Date::now()),
                    templateType.uuidString()}) == 1;
}

} // namespace Chemistry
