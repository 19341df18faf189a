/*
 * Converts composition types to and from table rows and adds the one column that older tables may
 * lack. The inherited ItemTable operations call itemFrom for reads and values for inserts and
 * updates.
 */
#include "Chemistry/tables/CompositionTypeTable.hpp"

namespace Chemistry {

using namespace ChemistryTable;

CompositionType CompositionTypeRows::itemFrom(const RowReader& row) {
    CompositionType t;
    t.uuid = row.uuidOrFresh(uuid);
    t.name = row.text(name);
    t.typeId = row.integer(id);
    t.dbID = row.optionalInteger(dbID);
    t.mainTypeID = row.integer(mainTypeID);
    t.subTypeID = row.integer(subTypeID);
    t.typeDescription = row.text(typeDescription);
    // Narrowing is lossless for values written here, since they were widened from a float.
    t.density = static_cast<float>(row.real(density));
    t.idlColorTable = row.optionalInteger(idlColorTable);
    t.idlColor = row.optionalInteger(idlColor);
    // A blob that decodes to no colour gives the label colour instead of failing the row.
    t.color = row.decoded(color, [](const std::vector<uint8_t>& blob) { return Color::fromBlob(blob); })
                  .value_or(Color::label());
    t.privateAccess = row.boolean(privateAccess);
    t.isDefault = row.boolean(isDefault);
    return t;
}

std::vector<Bound> CompositionTypeRows::values(const CompositionType& t, SQLite::Database&) {
    // Bound by position, so the order must follow the Id enum; updatedAt is the moment of writing,
    // not a field of the record.
    return {t.uuid.uuidString(), t.name,          t.typeId,           Bound(t.dbID),         t.mainTypeID,
            t.subTypeID,         t.typeDescription, double(t.density), Bound(t.idlColorTable), Bound(t.idlColor),
            t.color.blobValue(), t.privateAccess, t.isDefault,        dateText(Support::Date::now())};
}

bool CompositionTypeTable::addIsDefaultColumn(SQLite::Database& db) {
    return addColumn(db, table, CompositionTypeRows::columns[CompositionTypeRows::isDefault], "0");
}

// Returns the names of the columns added by this call, so a second run gives an empty list.
std::vector<std::string> CompositionTypeTable::addMissingColumns(SQLite::Database& db) {
    if (addIsDefaultColumn(db)) return {"isDefault"};
    return {};
}

} // namespace Chemistry
