/*
 * Writes line types as rows, maintains the table's columns, and reads and sets the text lists of
 * libraries and templates. Insert and update first derive the encoded and search values, then
 * collect pairs of column and value in one list, adding their own columns around two shared
 * groups. The SQL text and the bindings are both produced from that list, so placeholders and
 * values stay in step. The derived formulas come from functions whose exact output the searches
 * depend on. Columns brought by the adders must exist before the first write, since both
 * statements name them.
 */
#include "Chemistry/tables/LineTypeTable.hpp"

#include <array>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/LineTypeTableColumns.hpp"
#include "Chemistry/elements/Molecule+SQLite.hpp"

namespace Chemistry {

using namespace ChemistryTable;
using namespace LineTypeColumns;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = LineTypeTable::table;

// Every measurement in its column's unit.
double inUnit(const auto& measurement, const auto& unit) { return measurement.converted(unit).value; }

// A missing or empty list gives none, stored as NULL, so the reader can skip it. With a single
// value, front and back are the same element and both columns receive it.
std::optional<double> hardnessAt(const std::optional<std::vector<LineType::M<CustomUnits::UnitPressure>>>& list,
                                 bool last) {
    if (!list || list->empty()) return std::nullopt;
    return inUnit(last ? list->back() : list->front(), hardnessUnit());
}

std::string displayFormula(const LineType& l) { return l.formula(); }

// Missing entries are written as 0.0, so a range holding only 27.9 is stored as 27.9, 0, 0 and is
// read back with three entries.
double massRangeAt(const LineType& l, size_t i) { return i < l.massRange.size() ? l.massRange[i] : 0.0; }

// The values every write stores, by column, in the insert's order after "orderedChemicalFormula".
struct RowValues {
    // Moved out by insert and update when they build their lists, so it is empty afterwards.
    std::vector<uint8_t> molecule;
    std::string ordered;
    // None is stored as NULL; sharedValues moves the blob out.
    std::optional<std::vector<uint8_t>> alternatives;
    std::optional<std::string> lineName;
    // Goes to "alternativeNames", and in an update also to "chemicalFormula".
    std::string display;
};

// Derives the encoded and computed values before any SQL is built, so an encoding error arises
// before the statement runs.
RowValues rowValues(const LineType& l) {
    RowValues v;
    v.molecule = Support::DatabaseValue<Molecule>::toDatabase(l.molecule);
    v.ordered = LineTypeTable::orderedFormula(l.molecule);
    if (l.alternatives) v.alternatives = Support::DatabaseValue<MoleculeArray>::toDatabase(MoleculeArray{*l.alternatives});
    v.lineName = LineTypeTable::lineNameValue(l);
    v.display = displayFormula(l);
    return v;
}

// The columns and values shared by insert (after its own first ones) and update, in order.
std::vector<std::pair<Id, Bound>> sharedValues(const LineType& l, RowValues& v) {
    // Takes the alternatives out of v by moving them, so it may be called only once for a given
    // RowValues; the other fields are copied and stay usable.
    std::vector<std::pair<Id, Bound>> values;
    values.reserve(56);
    values.emplace_back(orderedChemicalFormula, v.ordered);
    values.emplace_back(moleculeCategory, Support::DatabaseValue<MoleculeCategory>::toDatabase(l.moleculeCategory));
    values.emplace_back(descriptiveName, l.descriptiveName);
    values.emplace_back(descriptiveString, l.descriptiveString);
    // Moving avoids a second copy of the blob; "lineName" next to it must describe the same list,
    // because the search by alternative reads only that text.
    values.emplace_back(alternatives, Bound(std::move(v.alternatives)));
    values.emplace_back(lineName, Bound(v.lineName));
    values.emplace_back(alternativeNames, v.display);
    values.emplace_back(iuapacName, l.iuapacName);
    values.emplace_back(pubChem, l.pubChem);
    values.emplace_back(smiles, Bound(l.smiles));
    values.emplace_back(inChI, Bound(l.inChI));
    values.emplace_back(shortName, l.shortName);
    values.emplace_back(note, l.note);
    values.emplace_back(source, l.source);
    values.emplace_back(ionType, Support::DatabaseValue<Support::IonType>::toDatabase(l.ionType));
    values.emplace_back(degreeOfIonisation, l.degreeOfIonisation);
    return values;
}

// Holds the columns that follow each statement's own cluster column. It needs nothing from
// RowValues, as these values come straight from the line type or are converted on the spot.
std::vector<std::pair<Id, Bound>> tailValues(const LineType& l) {
    const auto& ion = l.clusterIon;
    std::vector<std::pair<Id, Bound>> values;
    values.reserve(40);
    values.emplace_back(clusterIonUUID, Bound(ion ? uuidText(ion->uuid) : std::nullopt));
    // Without an ion the length is NULL, not 0: the reader takes a present length together with a
    // present type as a cluster ion.
    values.emplace_back(clusterIonLength, ion ? Bound(ion->length) : Bound());
    values.emplace_back(clusterIonTypeUUID, Bound(ion ? uuidText(ion->clusterTypeUUID) : std::nullopt));
    values.emplace_back(unknownStructure, l.unknownStructure);
    values.emplace_back(mass, l.mass);
    values.emplace_back(massRange0, massRangeAt(l, 0));
    values.emplace_back(massRange1, massRangeAt(l, 1));
    values.emplace_back(massRange2, massRangeAt(l, 2));
    values.emplace_back(isotopologue, l.isotopologue);
    values.emplace_back(mainIsotopologue, Bound(uuidText(l.mainIsotopologue)));
    values.emplace_back(isMainIsotopologue, Bound(l.isMainIsotopologue));
    // Each measurement is converted to the column's unit because only the bare number is stored;
    // the reader attaches the same unit again.
    values.emplace_back(meltingPoint, inUnit(l.meltingPoint, temperatureUnit()));
    values.emplace_back(boilingPoint, inUnit(l.boilingPoint, temperatureUnit()));
    values.emplace_back(heatCapacity, inUnit(l.heatCapacity, heatCapacityUnit()));
    values.emplace_back(resistivity, inUnit(l.resistivity, resistivityUnit()));
    values.emplace_back(susceptibility, inUnit(l.susceptibility, susceptibilityUnit()));
    values.emplace_back(magneticOrdering, Support::DatabaseValue<MagneticOrdering>::toDatabase(l.magneticOrdering));
    values.emplace_back(density, inUnit(l.density, densityUnit()));
    values.emplace_back(speedOfSound, inUnit(l.speedOfSound, speedUnit()));
    values.emplace_back(youngModulus, inUnit(l.youngModulus, modulusUnit()));
    values.emplace_back(bulkModulus, inUnit(l.bulkModulus, modulusUnit()));
    values.emplace_back(shearModulus, inUnit(l.shearModulus, modulusUnit()));
    values.emplace_back(poissonRatio, inUnit(l.poissonRatio, numberUnit()));
    values.emplace_back(mohsHardness, inUnit(l.mohsHardness, numberUnit()));
    values.emplace_back(brinellHardness0, Bound(hardnessAt(l.brinellHardness, false)));
    values.emplace_back(brinellHardness1, Bound(hardnessAt(l.brinellHardness, true)));
    values.emplace_back(vickersHardness0, Bound(hardnessAt(l.vickersHardness, false)));
    values.emplace_back(vickersHardness1, Bound(hardnessAt(l.vickersHardness, true)));
    values.emplace_back(cristalStructure, Support::DatabaseValue<CrystalStructure>::toDatabase(l.cristalStructure));
    values.emplace_back(weight, l.weight);
    values.emplace_back(canTrigger, l.canTrigger);
    values.emplace_back(privateAccess, l.privateAccess);
    values.emplace_back(isDefault, l.isDefault);
    // Both stamps describe this write, not the line type's own info: reading a row and writing it
    // back unchanged still gives it a new date and the current build number.
    values.emplace_back(updatedAt, dateText(Support::Date::now()));
    values.emplace_back(build, ChemistryInfo::buildNumber());
    return values;
}

// Runs an insert or update and returns the number of rows it changed. The statement's placeholders
// must appear in the order of the list, with the one for the key, if given, after them.
int run(SQLite::Database& db, const std::string& sql, const std::vector<std::pair<Id, Bound>>& values,
        const std::optional<std::string>& key = std::nullopt) {
    return SQL::withStatement(db, sql, [&](SQLite::Statement& s) {
        // SQLite numbers its parameters from 1.
        int index = 1;
        for (const auto& [column, value] : values) value.bind(s, index++);
        // After the loop index is one past the last value: with three values bound to 1 to 3, the
        // key goes to 4.
        if (key) s.bind(index, *key);
        return s.exec();
    });
}

// Reads only the two text columns, so it works without decoding the molecule or the rest of the
// row. The positions 0 and 1 in the callback follow the order of the columns in the SELECT.
std::optional<std::pair<std::string, std::string>> namesAndIdentifiers(const Support::UUID& uuid, Id names,
                                                                       Id identifiers, SQLite::Database& db) {
    const std::array<std::string_view, 2> wanted{name(names), name(identifiers)};
    auto rows = selectRows(
        db, T, wanted,
        "SELECT " + q(name(names)) + ", " + q(name(identifiers)) + " FROM " + q(T) + " WHERE " + q("uuid") + " = ?",
        {uuid.uuidString()}, [](const RowReader& row) { return std::pair{row.text(0), row.text(1)}; });
    // The names decide alone: identifiers stored beside an empty names text are not reported.
    if (rows.empty() || rows.front().first.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Stores both texts as given in one statement, so names and identifiers change together. A uuid
// without a row gives false; rewriting the same texts still counts as one changed row in SQLite.
bool setPair(Id names, Id identifiers, const std::string& namesText, const std::string& identifiersText,
             const Support::UUID& uuid, SQLite::Database& db) {
    return execute(db,
                   "UPDATE " + q(T) + " SET " + q(name(names)) + " = ?, " + q(name(identifiers)) + " = ? WHERE " +
                       q("uuid") + " = ?",
                   {namesText, identifiersText, uuid.uuidString()}) == 1;
}

} // namespace

// The comma depends on what has been joined so far, not on the position: "A", "", "B" give "A,,B",
// while "", "A" give just "A". Empty entries therefore don't keep their place in the list.
std::string joinedList(const std::vector<std::string>& texts) {
    std::string joined;
    for (const auto& text : texts) {
        if (!joined.empty()) joined += ',';
        joined += text;
    }
    return joined;
}

// Formats a temporary molecule that carries only the merged atoms; the other arguments are
// fillers. The stored column and the search by molecule both use this result, so if it changes,
// existing rows are no longer found until they are written again.
std::string LineTypeTable::orderedFormula(const Molecule& molecule) {
    return Molecule(Support::UUID(), Atom::mergedAtoms(molecule.atoms), 1.0, 1, "").formulaString();
}

// Alternatives H2O and OH give "<H2O>,<OH>". An empty list gives an empty text, unlike a missing
// list, which gives none and is stored as NULL. The brackets are part of the search format of
// lineTypesWithAlternative and can't be changed on one side alone.
std::optional<std::string> LineTypeTable::lineNameValue(const LineType& l) {
    if (!l.alternatives) return std::nullopt;
    std::string text;
    for (const auto& alternative : *l.alternatives) {
        if (!text.empty()) text += ',';
        text += '<' + alternative.formulaString() + '>';
    }
    return text;
}

// ---- schema ----

void LineTypeTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }

// The columns made here need not include those of the adders, so addMissingColumns has to run
// before the first insert or update.
void LineTypeTable::create(SQLite::Database& db) { createTable(db, T, createdColumns()); }

bool LineTypeTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }

bool LineTypeTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}

bool LineTypeTable::addIsMainIsotopologueColumn(SQLite::Database& db) {
    return addColumn(db, T, column(isMainIsotopologue));
}
bool LineTypeTable::addMainIsotopologueColumn(SQLite::Database& db) { return addColumn(db, T, column(mainIsotopologue)); }
// Rows already in the table start with the default instead of their own formula, so the search by
// molecule can't find them by it until update has written them.
bool LineTypeTable::addOrderedChemicalFormulaColumn(SQLite::Database& db) {
    return addColumn(db, T, column(orderedChemicalFormula), "''");
}
bool LineTypeTable::addSmilesColumn(SQLite::Database& db) { return addColumn(db, T, column(smiles)); }
bool LineTypeTable::addInChIColumn(SQLite::Database& db) { return addColumn(db, T, column(inChI)); }
bool LineTypeTable::addIsDefaultColumn(SQLite::Database& db) { return addColumn(db, T, column(isDefault), "0"); }
// The call stands before "|| added" on purpose: with the operands swapped, an earlier success
// would short-circuit and the remaining columns would not be added.
bool LineTypeTable::addClusterIonColumns(SQLite::Database& db) {
    bool added = addColumn(db, T, column(clusterIonUUID));
    added = addColumn(db, T, column(clusterIonLength)) || added;
    return addColumn(db, T, column(clusterIonTypeUUID)) || added;
}

// Can be run again at will: columns already present are not reported, so a complete table yields
// an empty list.
std::vector<std::string> LineTypeTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    auto note = [&](bool didAdd, Id id) {
        if (didAdd) added.emplace_back(name(id));
    };
    note(addIsMainIsotopologueColumn(db), isMainIsotopologue);
    note(addMainIsotopologueColumn(db), mainIsotopologue);
    note(addOrderedChemicalFormulaColumn(db), orderedChemicalFormula);
    note(addSmilesColumn(db), smiles);
    note(addInChIColumn(db), inChI);
    note(addIsDefaultColumn(db), isDefault);
    // The cluster columns are added one by one instead of through addClusterIonColumns, whose
    // single result couldn't tell which of the three were new.
    for (Id id : {clusterIonUUID, clusterIonLength, clusterIonTypeUUID})
        note(addColumn(db, T, column(id)), id);
    return added;
}

// ---- writes ----

bool LineTypeTable::exists(const Support::UUID& uuid, SQLite::Database& db) {
    return countRows(db, T, "uuid", uuid.uuidString()) == 1;
}

void LineTypeTable::insert(const LineType& item, SQLite::Database& db) { insert(item, {}, {}, {}, {}, db); }

// Collects all columns with their values and then writes the statement from that list, so a new
// column needs only one more pair here or in a shared group.
void LineTypeTable::insert(const LineType& l, const std::vector<std::string>& libraryNames_,
                           const std::vector<std::string>& libraryIdentifiers_,
                           const std::vector<std::string>& templateNames_,
                           const std::vector<std::string>& templateIdentifiers_, SQLite::Database& db) {
    RowValues v = rowValues(l);
    std::vector<std::pair<Id, Bound>> values;
    values.reserve(61);
    values.emplace_back(uuid, l.uuid.uuidString());
    values.emplace_back(id, int64_t(-1));
    values.emplace_back(createdOn, l.createdOn);
    values.emplace_back(molecule, std::move(v.molecule));
    values.emplace_back(chemicalFormula, l.molecule.formulaString());
    for (auto& value : sharedValues(l, v)) values.push_back(std::move(value));
    // Kept out of the shared groups because only insert writes it; here a missing ion counts as
    // length 0.
    values.emplace_back(clusterLength, l.clusterIon ? l.clusterIon->length : int64_t(0));
    for (auto& value : tailValues(l)) values.push_back(std::move(value));
    values.emplace_back(libraryNames, joinedList(libraryNames_));
    values.emplace_back(libraryIdentifiers, joinedList(libraryIdentifiers_));
    values.emplace_back(templateNames, joinedList(templateNames_));
    values.emplace_back(templatesIdentifiers, joinedList(templateIdentifiers_));

    // Both texts grow in the same loop, so three columns give three names and "?, ?, ?".
    std::string columns, marks;
    for (const auto& [column, value] : values) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += q(name(column));
        marks += '?';
    }
    run(db, "INSERT INTO " + q(T) + " (" + columns + ") VALUES (" + marks + ")", values);
}

// The key selects the row and may differ from the line type's own uuid. As the uuid column is not
// among the assignments, the row keeps the key it was found by.
bool LineTypeTable::update(const LineType& l, const Support::UUID& key, SQLite::Database& db) {
    RowValues v = rowValues(l);
    std::vector<std::pair<Id, Bound>> values;
    values.reserve(55);
    values.emplace_back(molecule, std::move(v.molecule));
    values.emplace_back(chemicalFormula, v.display);
    for (auto& value : sharedValues(l, v)) values.push_back(std::move(value));
    // The reader falls back to this blob when the scalar columns hold no ion. Clearing it keeps an
    // old ion from coming back after an update that removed it.
    values.emplace_back(clusterIon, Bound());
    for (auto& value : tailValues(l)) values.push_back(std::move(value));

    std::string assignments;
    for (const auto& [column, value] : values) {
        if (!assignments.empty()) assignments += ", ";
        assignments += q(name(column)) + " = ?";
    }
    // The key is bound after the assigned values, matching its place in the WHERE clause.
    return run(db, "UPDATE " + q(T) + " SET " + assignments + " WHERE " + q("uuid") + " = ?", values,
               key.uuidString()) == 1;
}

// Opens no transaction of its own: if one DELETE fails, the earlier ones stand unless the caller
// has a transaction around the call. Uuids without a row have no effect.
void LineTypeTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    for (const auto& uuid : uuids) SQL::deleteRows(db, T, "uuid", uuid.uuidString());
}

std::optional<std::pair<std::string, std::string>> LineTypeTable::libraryNamesAndIdentifiers(const Support::UUID& uuid,
                                                                                             SQLite::Database& db) {
    return namesAndIdentifiers(uuid, libraryNames, libraryIdentifiers, db);
}

std::optional<std::pair<std::string, std::string>>
LineTypeTable::templateNamesAndIdentifiers(const Support::UUID& uuid, SQLite::Database& db) {
    return namesAndIdentifiers(uuid, templateNames, templatesIdentifiers, db);
}

// Replaces the previous lists instead of adding to them, so the caller passes the complete joined
// texts.
bool LineTypeTable::setLibraries(const std::string& names, const std::string& identifiers,
                                 const Support::UUID& lineType, SQLite::Database& db) {
    return setPair(libraryNames, libraryIdentifiers, names, identifiers, lineType, db);
}

bool LineTypeTable::setTemplates(const std::string& names, const std::string& identifiers,
                                 const Support::UUID& lineType, SQLite::Database& db) {
    return setPair(templateNames, templatesIdentifiers, names, identifiers, lineType, db);
}

// There is no return value, so unsupported must not come back; the same holds for
// getNameDictionary.
std::vector<LineType> LineTypeTable::query(const std::string&, SQLite::Database&) {
    unsupported("type method can not be called on LineTypeTable types");
}

std::map<std::string, Support::UUID> LineTypeTable::getNameDictionary(SQLite::Database&) {
    unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on LineType");
}

} // namespace Chemistry
