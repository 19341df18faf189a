#pragma once
// The "LineType" table of the reference database: one row per line type,
// keyed by its upper-case uuid text, with the search columns the writer
// derives (plain, ordered and display formulas, the bracketed alternative
// formulas, the cluster membership as scalars, first and last hardness), the
// stamps "updatedAt" and "build", and the names and identifiers of the
// line-type libraries and spectrum templates that use it. Line-type
// libraries, the line identification of spectra and the default-catalog check
// read and write line types through it.
//
// The table has 62 columns; `create` makes 54 of them and the column adders
// bring the other eight (a database of an earlier layout gets them from the
// set-up's migration, which calls `addMissingColumns`). Each adder probes its
// column first and adds nothing when it is there. Measurements are stored as
// bare numbers in one unit per column (K, J/mol∙K, Ω∙m, m³/mol, kg/m³, m/s,
// GPa, MPa for hardness), converted when written. Every failure is a
// ReferenceDatabaseError; a row that cannot be read names table and column.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/lines/LineType.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

// Texts joined with "," (no comma before the first non-empty text, no escaping).
std::string joinedList(const std::vector<std::string>& texts);

// The names, then the identifiers, of catalogs, in their order.
template <typename Catalog>
std::pair<std::vector<std::string>, std::vector<std::string>>
catalogLabels(const std::vector<std::shared_ptr<Catalog>>& catalogs) {
    std::pair<std::vector<std::string>, std::vector<std::string>> labels;
    for (const auto& catalog : catalogs) labels.first.push_back(catalog->name());
    for (const auto& catalog : catalogs) labels.second.push_back(catalog->identifier());
    return labels;
}

struct LineTypeTable {
    using Item = LineType;
    static constexpr std::string_view table = "LineType";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);

    // Column adders: each adds its column(s) unless present; true when it added any.
    static bool addIsMainIsotopologueColumn(SQLite::Database& db);
    static bool addMainIsotopologueColumn(SQLite::Database& db);
    static bool addOrderedChemicalFormulaColumn(SQLite::Database& db);
    static bool addSmilesColumn(SQLite::Database& db);
    static bool addInChIColumn(SQLite::Database& db);
    static bool addIsDefaultColumn(SQLite::Database& db);
    static bool addClusterIonColumns(SQLite::Database& db);
    // Every adder above; the names of the columns added, in order.
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    // True when exactly one row has the uuid.
    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.uuid, db); }

    // One row with empty library and template lists.
    static void insert(const Item& item, SQLite::Database& db);
    // One row with the lists joined by `joinedList`.
    static void insert(const Item& item, const std::vector<std::string>& libraryNames,
                       const std::vector<std::string>& libraryIdentifiers,
                       const std::vector<std::string>& templateNames,
                       const std::vector<std::string>& templateIdentifiers, SQLite::Database& db);
    // Rewrites the rows of the uuid; "id", "createdOn", "clusterLength" and the
    // four list columns keep their values, "clusterIon" becomes NULL. True when
    // exactly one row changed.
    static bool update(const Item& item, SQLite::Database& db) { return update(item, item.uuid, db); }
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.uuid}, db); }
    // One DELETE per uuid in order; an empty list runs nothing.
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);

    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    // The line types of the uuids in order; uuids without a row are left out.
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    // Not supported by this table (a programming error).
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);

    // The stored (names, identifiers) texts; none without a row or with empty names.
    static std::optional<std::pair<std::string, std::string>> libraryNamesAndIdentifiers(const Support::UUID& uuid,
                                                                                        SQLite::Database& db);
    static std::optional<std::pair<std::string, std::string>> templateNamesAndIdentifiers(const Support::UUID& uuid,
                                                                                         SQLite::Database& db);
    // Sets the two library (or template) columns of the row; true when one row changed.
    static bool setLibraries(const std::string& names, const std::string& identifiers, const Support::UUID& lineType,
                             SQLite::Database& db);
    static bool setTemplates(const std::string& names, const std::string& identifiers, const Support::UUID& lineType,
                             SQLite::Database& db);
    // The same from the catalogs that use the line type (line-type libraries,
    // spectrum templates): their names and their identifiers, each list joined.
    template <typename Library>
    static bool setLibraries(const std::vector<std::shared_ptr<Library>>& libraries, const Support::UUID& lineType,
                             SQLite::Database& db) {
        const auto [names, identifiers] = catalogLabels(libraries);
        return setLibraries(joinedList(names), joinedList(identifiers), lineType, db);
    }
    template <typename Template>
    static bool setTemplates(const std::vector<std::shared_ptr<Template>>& templates, const Support::UUID& lineType,
                             SQLite::Database& db) {
        const auto [names, identifiers] = catalogLabels(templates);
        return setTemplates(joinedList(names), joinedList(identifiers), lineType, db);
    }
    // One row with the libraries and templates that use it.
    template <typename Library, typename Template>
    static void insert(const Item& item, SQLite::Database& db, const std::vector<std::shared_ptr<Library>>& libraries,
                       const std::vector<std::shared_ptr<Template>>& templates) {
        const auto [libraryNames, libraryIdentifiers] = catalogLabels(libraries);
        const auto [templateNames, templateIdentifiers] = catalogLabels(templates);
        insert(item, libraryNames, libraryIdentifiers, templateNames, templateIdentifiers, db);
    }

    // Searches; none when no row matches, never an empty list.
    // Same ordered formula (atoms merged), ion type and degree.
    static std::optional<std::vector<Item>> lineTypesWithMolecule(const Molecule& molecule, Support::IonType ionType,
                                                                  int64_t degreeOfIonisation, SQLite::Database& db);
    // The formula is one of the row's alternatives: a literal, case-sensitive
    // search for "<formula>" in "lineName".
    static std::optional<std::vector<Item>> lineTypesWithAlternative(const Molecule& molecule,
                                                                     Support::IonType ionType,
                                                                     int64_t degreeOfIonisation, SQLite::Database& db);
    // Rows of unknown structure with this descriptive string.
    static std::optional<std::vector<Item>> lineTypesWithDescriptiveString(const std::string& descriptiveString,
                                                                           Support::IonType ionType,
                                                                           SQLite::Database& db);
    // Exactly this mass.
    static std::optional<std::vector<Item>> lineTypesWithMass(double mass, Support::IonType ionType,
                                                              SQLite::Database& db);
    static std::optional<std::vector<Item>> lineTypesWithIonType(Support::IonType ionType, SQLite::Database& db);
    static std::optional<std::vector<Item>> lineTypesWithClusterType(const Support::UUID& clusterTypeUUID,
                                                                     int64_t clusterLength, Support::IonType ionType,
                                                                     SQLite::Database& db);

    // The "lineName" value: "<A>,<B>" of the alternatives' formulas; none without a list.
    static std::optional<std::string> lineNameValue(const Item& item);
    // The formula whose atoms are merged and ordered ("orderedChemicalFormula").
    static std::string orderedFormula(const Molecule& molecule);
};


} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::LineTypeTable>);
