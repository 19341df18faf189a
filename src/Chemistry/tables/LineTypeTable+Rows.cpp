// The read side of the "LineType" table: rows to line types, and the searches.

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/tables/LineTypeTableColumns.hpp"
#include "Chemistry/elements/Molecule+SQLite.hpp"

namespace Chemistry {

using namespace ChemistryTable;
using namespace LineTypeColumns;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = LineTypeTable::table;

// A NULL column reads as 0.0 in the given unit, so a missing value can't be told from a stored
// zero. The unit is only attached here, not converted to, so it must be the one the writer
// converts to for the same column.
template <typename Kind>
CustomUnits::Measurement<Kind> measurement(const RowReader& row, Id column,
                                           const std::shared_ptr<const Kind>& unit) {
    return {row.optionalReal(column).value_or(0.0), unit};
}

// Rebuilds the list from its stored ends, skipping NULL columns. A written list of 100, 150, 200
// comes back as 100, 200; two NULLs give an empty list.
std::vector<LineType::M<CustomUnits::UnitPressure>> hardness(const RowReader& row, Id first, Id last) {
    std::vector<LineType::M<CustomUnits::UnitPressure>> list;
    for (Id column : {first, last})
        if (auto value = row.optionalReal(column)) list.emplace_back(*value, hardnessUnit());
    return list;
}

// Undoes joinedList as far as the text allows: empty pieces are dropped, so "A,,B," gives A and B,
// and an empty text gives no pieces. A name that itself holds a comma comes back as several
// pieces.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // After a trailing comma start equals the size; find then reports no comma and the break ends
    // the loop.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) pieces.push_back(text.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return pieces;
}

// The scalar columns take precedence, and the blob in "clusterIon" is read only when the type or
// the length is missing or the type isn't a UUID. The ion's own uuid is not required: without a
// readable one the ion gets a default-constructed UUID.
std::optional<ClusterIon> clusterIonFrom(const RowReader& row) {
    const auto typeText = row.optionalText(clusterIonTypeUUID);
    const auto type = typeText ? Support::UUID::parse(*typeText) : std::nullopt;
    const auto length = row.optionalInteger(clusterIonLength);
    if (type && length) {
        const auto idText = row.optionalText(clusterIonUUID);
        const auto parsed = idText ? Support::UUID::parse(*idText) : std::nullopt;
        return ClusterIon{parsed.value_or(Support::UUID()), *length, type};
    }
    // NULL here means no cluster ion at all, so it is answered before anything is decoded.
    if (row.isNull(clusterIon)) return std::nullopt;
    return row.decoded(clusterIon, [](const std::vector<uint8_t>& blob) {
        return Support::DatabaseValue<ClusterIon>::fromDatabase(blob);
    });
}

// Builds one line type from a full row and serves as the row callback of select, so a row that
// fails here fails the whole search. The molecule is the one blob a row must have; optional
// columns keep NULL as "none", while the physical measurements turn it into zero.
LineType lineTypeFrom(const RowReader& row) {
    LineType l(row.uuidOrFresh(uuid));
    auto stored = row.decoded(molecule, [](const std::vector<uint8_t>& blob) {
        return Support::DatabaseValue<Molecule>::fromDatabase(blob);
    });
    // fail must not return, because the next line dereferences the empty optional.
    if (!stored) row.fail(molecule, "the blob holds no molecule");
    l.molecule = std::move(*stored);
    l.moleculeCategory = Support::DatabaseValue<MoleculeCategory>::fromDatabase(row.integer(moleculeCategory));
    l.descriptiveName = row.text(descriptiveName);
    // NULL leaves the alternatives unset, which the writer keeps apart from a list that is present
    // but empty.
    if (!row.isNull(alternatives)) {
        auto list = row.decoded(alternatives, [](const std::vector<uint8_t>& blob) {
            return Support::DatabaseValue<MoleculeArray>::fromDatabase(blob);
        });
        if (list) l.alternatives = std::move(list->molecules);
    }
    l.iuapacName = row.text(iuapacName);
    l.pubChem = row.text(pubChem);
    l.smiles = row.optionalText(smiles);
    l.inChI = row.optionalText(inChI);
    l.shortName = row.text(shortName);
    l.note = row.text(note);
    l.source = row.text(source);
    l.ionType = Support::DatabaseValue<Support::IonType>::fromDatabase(row.integer(ionType));
    l.degreeOfIonisation = row.integer(degreeOfIonisation);
    l.clusterIon = clusterIonFrom(row);
    l.unknownStructure = row.boolean(unknownStructure);
    l.mass = row.real(mass);
    l.massRange = {row.real(massRange0), row.real(massRange1), row.real(massRange2)};
    l.isotopologue = row.boolean(isotopologue);
    l.isMainIsotopologue = row.optionalBoolean(isMainIsotopologue);
    // NULL is a valid "none", but text that doesn't parse is an error rather than a silently lost
    // reference.
    if (const auto text = row.optionalText(mainIsotopologue)) {
        l.mainIsotopologue = Support::UUID::parse(*text);
        if (!l.mainIsotopologue) row.fail(mainIsotopologue, "the text is not a UUID");
    }
    // From here to the Mohs hardness each column is paired with the unit that tailValues converts
    // to; changing a unit on one side only would rescale the stored values.
    l.meltingPoint = measurement(row, meltingPoint, temperatureUnit());
    l.boilingPoint = measurement(row, boilingPoint, temperatureUnit());
    l.heatCapacity = measurement(row, heatCapacity, heatCapacityUnit());
    l.resistivity = measurement(row, resistivity, resistivityUnit());
    l.susceptibility = measurement(row, susceptibility, susceptibilityUnit());
    l.magneticOrdering = Support::DatabaseValue<MagneticOrdering>::fromDatabase(row.integer(magneticOrdering));
    l.density = measurement(row, density, densityUnit());
    l.speedOfSound = measurement(row, speedOfSound, speedUnit());
    l.youngModulus = measurement(row, youngModulus, modulusUnit());
    l.bulkModulus = measurement(row, bulkModulus, modulusUnit());
    l.shearModulus = measurement(row, shearModulus, modulusUnit());
    l.poissonRatio = measurement(row, poissonRatio, numberUnit());
    l.mohsHardness = measurement(row, mohsHardness, numberUnit());
    l.brinellHardness = hardness(row, brinellHardness0, brinellHardness1);
    l.vickersHardness = hardness(row, vickersHardness0, vickersHardness1);
    l.cristalStructure = Support::DatabaseValue<CrystalStructure>::fromDatabase(row.integer(cristalStructure));
    l.weight = row.real(weight);
    l.canTrigger = row.boolean(canTrigger);
    l.descriptiveString = row.text(descriptiveString);
    l.privateAccess = row.boolean(privateAccess);
    l.isDefault = row.boolean(isDefault);
    // These stamps and lists come from the row, but the writer doesn't take them from info: it
    // stamps updates itself and gets the lists as separate arguments.
    LineTypeInfo info;
    info.lastChanged = row.date(updatedAt);
    info.buildNumber = row.integer(build);
    info.libraries = split(row.text(libraryNames));
    info.libraryIdentifiers = split(row.text(libraryIdentifiers));
    info.templates = split(row.text(templateNames));
    info.templateIdentifiers = split(row.text(templatesIdentifiers));
    l.info = std::move(info);
    // Abundance has no column of its own. It is derived last because it needs both the structure
    // flag and the decoded molecule.
    l.abundance = l.unknownStructure ? 0.0 : l.molecule.abundance;
    return l;
}

// Every row that the filter selects, in the database's order.
std::vector<LineType> select(SQLite::Database& db, const std::string& where, std::initializer_list<Bound> values) {
    // The filter is appended directly to the table name, so it must be empty or start with a
    // space. Values are bound to its question marks in order.
    return selectRows(db, T, names, "SELECT * FROM " + q(T) + where, values, lineTypeFrom);
}

// Gives the searches their rule that a result, when there is one, holds at least one line type.
std::optional<std::vector<LineType>> noneIfEmpty(std::vector<LineType> list) {
    if (list.empty()) return std::nullopt;
    return list;
}

// Joins equality tests with AND: columns a and b give " WHERE a = ? AND b = ?", with the names
// quoted. No columns give an empty text, which selects every row. As SQL equality is never true
// for NULL, rows with NULL in a tested column drop out.
std::string where(std::initializer_list<std::string_view> columns) {
    std::string text;
    for (auto column : columns) text += (text.empty() ? " WHERE " : " AND ") + q(column) + " = ?";
    return text;
}

// Searches must bind the same integer code that the writer stores for the ion type.
int64_t ionCode(Support::IonType ionType) { return Support::DatabaseValue<Support::IonType>::toDatabase(ionType); }

} // namespace

std::vector<LineType> LineTypeTable::queryAll(SQLite::Database& db) { return select(db, "", {}); }

// The key is compared as text, in the form uuidString gives on writing. Should several rows share
// it, the first one is returned.
std::optional<LineType> LineTypeTable::query(const Support::UUID& key, SQLite::Database& db) {
    auto rows = select(db, where({"uuid"}), {key.uuidString()});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Runs one SELECT per uuid to keep the caller's order; a uuid listed twice yields its line type
// twice.
std::vector<LineType> LineTypeTable::query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    std::vector<LineType> lineTypes;
    for (const auto& key : uuids)
        if (auto found = query(key, db)) lineTypes.push_back(std::move(*found));
    return lineTypes;
}

// The formula goes through the same orderedFormula as on writing, so atoms listed in another order
// or split into several entries can still match.
std::optional<std::vector<LineType>> LineTypeTable::lineTypesWithMolecule(const Molecule& m, Support::IonType type,
                                                                          int64_t degree, SQLite::Database& db) {
    return noneIfEmpty(select(db, where({name(orderedChemicalFormula), name(ionType), name(degreeOfIonisation)}),
                              {orderedFormula(m), ionCode(type), degree}));
}

// The brackets make the match whole: "<CO>" is found in "<CO2>,<CO>" but not in "<CO2>" alone. The
// formula is not reordered, just as lineNameValue writes it. Rows without alternatives hold NULL,
// for which instr gives NULL, so they never match.
std::optional<std::vector<LineType>> LineTypeTable::lineTypesWithAlternative(const Molecule& m, Support::IonType type,
                                                                             int64_t degree, SQLite::Database& db) {
    // instr() compares bytes: the formula matches only itself, in its own letter case.
    return noneIfEmpty(select(db,
                              " WHERE instr(" + q(name(lineName)) + ", ?) > 0" +
                                  " AND " + q(name(ionType)) + " = ? AND " + q(name(degreeOfIonisation)) + " = ?",
                              {"<" + m.formulaString() + ">", ionCode(type), degree}));
}

// The constant 1 fills the first placeholder, for the structure flag; the values must stay in the
// order of the columns.
std::optional<std::vector<LineType>> LineTypeTable::lineTypesWithDescriptiveString(const std::string& text,
                                                                                   Support::IonType type,
                                                                                   SQLite::Database& db) {
    return noneIfEmpty(select(db, where({name(unknownStructure), name(descriptiveString), name(ionType)}),
                              {int64_t(1), text, ionCode(type)}));
}

// Compares doubles for equality without a tolerance, so the caller has to pass the very value that
// was stored: 28.0061 does not find a row with 28.00610001.
std::optional<std::vector<LineType>> LineTypeTable::lineTypesWithMass(double value, Support::IonType type,
                                                                      SQLite::Database& db) {
    return noneIfEmpty(select(db, where({name(mass), name(ionType)}), {value, ionCode(type)}));
}

std::optional<std::vector<LineType>> LineTypeTable::lineTypesWithIonType(Support::IonType type, SQLite::Database& db) {
    return noneIfEmpty(select(db, where({name(ionType)}), {ionCode(type)}));
}

// A row inserted without a cluster ion has length 0 and a NULL type, so it isn't found even for
// length 0.
std::optional<std::vector<LineType>> LineTypeTable::lineTypesWithClusterType(const Support::UUID& clusterTypeUUID,
                                                                             int64_t length, Support::IonType type,
                                                                             SQLite::Database& db) {
    return noneIfEmpty(select(db, where({name(clusterIonTypeUUID), name(clusterLength), name(ionType)}),
                              {clusterTypeUUID.uuidString(), length, ionCode(type)}));
}

} // namespace Chemistry
