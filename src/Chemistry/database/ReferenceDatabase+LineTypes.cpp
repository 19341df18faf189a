/*
 * Reads, stores, resolves and deletes line types by passing work to the table classes on a
 * connection that the database lends out, mostly through perform. Plain look-ups go straight to a
 * table, and list results come back as none rather than empty. Writes that touch more than one row
 * or column group run inside a named savepoint, and these nest: a refresh wraps one write
 * savepoint per line type. Deletion works from the dependents inward: template types and the lists
 * naming them, then library lists, then the line-type rows.
 */
#include "Chemistry/database/ReferenceDatabase+LineTypes.hpp"

#include <algorithm>
#include <set>

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/tables/SpectrumTemplateTable.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;
using Support::UUID;

namespace {

constexpr auto lineTypeLog = Support::namedLogger<"Chemistry">;

// Turns an empty list into none, so callers test the optional alone and can rely on at least one
// element when it holds a value.
std::optional<std::vector<LineType>> noneIfEmpty(std::vector<LineType> list) {
    if (list.empty()) return std::nullopt;
    return list;
}

// The usage columns from the line type's info; nothing without one.
void writeUsage(const LineType& l, SQLite::Database& db) {
    // Without info nothing is written here, so a caller that doesn't know the users of a line type
    // does not blank the usage columns through this function. Info that is present but holds empty
    // lists still leads to both writes.
    if (!l.info) return;
    LineTypeTable::setLibraries(joinedList(l.info->libraries), joinedList(l.info->libraryIdentifiers), l.uuid, db);
    LineTypeTable::setTemplates(joinedList(l.info->templates), joinedList(l.info->templateIdentifiers), l.uuid, db);
}

// Works on a connection already held, so that the public overload and refreshAllLineTypes can
// share it. The stored row is checked first, then the compatibility table, and only a UUID found
// in neither is inserted. Row and usage columns share the savepoint, so a failed usage write takes
// the row change back as well.
bool insertOrUpdate(const LineType& l, SQLite::Database& db) {
    return ChemistryTable::inSavepoint(db, "lineTypeWrite", [&] {
        if (LineTypeTable::exists(l.uuid, db)) {
            // A false update ends the work before writeUsage, so the usage columns are left alone
            // when no row was changed.
            if (!LineTypeTable::update(l, db)) return false;
            writeUsage(l, db);
            return true;
        }
        // A UUID listed as compatible gets no row of its own. The result is still true, so the
        // caller cannot tell this case from a real write except by the log line.
        if (CompatibilityTable::exists(l.uuid, db)) {
            lineTypeLog()->info("Compatible type exist for {}", l.formula());
            return true;
        }
        LineTypeTable::insert(l, db);
        writeUsage(l, db);
        return true;
    });
}

// Removes every uuid of `gone` from the list, keeping the others once each in their order.
std::vector<UUID> without(const std::vector<UUID>& list, const std::set<UUID>& gone) {
    // Keeps the first occurrence of each remaining UUID: the list A, B, A, C with B gone becomes
    // A, C. Duplicates disappear even when gone is empty, because insert into seen reports false
    // the second time.
    std::vector<UUID> kept;
    std::set<UUID> seen;
    for (const auto& uuid : list)
        if (!gone.contains(uuid) && seen.insert(uuid).second) kept.push_back(uuid);
    return kept;
}

} // namespace

bool lineTypeTableExists(const ReferenceDatabase& database) { return database.tableExists<LineTypeTable>(); }

bool lineTypeColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<LineTypeTable>(column);
}

bool lineTypeExists(const ReferenceDatabase& database, const UUID& uuid) {
    return database.exists<LineTypeTable>(uuid);
}

std::optional<LineType> lineType(const ReferenceDatabase& database, const UUID& uuid) {
    return database.query<LineTypeTable>(std::optional(uuid));
}

std::optional<std::vector<LineType>> allLineTypes(const ReferenceDatabase& database) {
    return noneIfEmpty(database.queryAll<LineTypeTable>());
}

std::optional<std::vector<LineType>> lineTypes(const ReferenceDatabase& database, const std::vector<UUID>& uuids) {
    // An empty request is answered before the database is asked for anything.
    if (uuids.empty()) return std::nullopt;
    return noneIfEmpty(database.query<LineTypeTable>(uuids));
}

std::optional<std::vector<LineType>> lineTypesWithMass(const ReferenceDatabase& database, double mass,
                                                       Support::IonType ionType) {
    return database.perform([&](SQLite::Database& db) { return LineTypeTable::lineTypesWithMass(mass, ionType, db); });
}

std::optional<std::vector<LineType>> lineTypesWithIonType(const ReferenceDatabase& database, Support::IonType ionType) {
    return database.perform([&](SQLite::Database& db) { return LineTypeTable::lineTypesWithIonType(ionType, db); });
}

std::optional<std::vector<LineType>> lineTypesWithDescriptiveString(const ReferenceDatabase& database,
                                                                    const std::string& text, Support::IonType ionType) {
    return database.perform(
        [&](SQLite::Database& db) { return LineTypeTable::lineTypesWithDescriptiveString(text, ionType, db); });
}

std::optional<std::vector<LineType>> lineTypesWithClusterType(const ReferenceDatabase& database,
                                                              const UUID& clusterTypeUUID, int64_t clusterLength,
                                                              Support::IonType ionType) {
    return database.perform([&](SQLite::Database& db) {
        return LineTypeTable::lineTypesWithClusterType(clusterTypeUUID, clusterLength, ionType, db);
    });
}

std::optional<std::vector<LineType>> lineTypesWithMolecule(const ReferenceDatabase& database, const Molecule& molecule,
                                                           Support::IonType ionType, int64_t degree) {
    return database.perform([&](SQLite::Database& db) {
        // The alternative formulas are searched only when the ordered formula gives none, so the
        // two kinds of match are never mixed in one result.
        if (auto found = LineTypeTable::lineTypesWithMolecule(molecule, ionType, degree, db)) return found;
        return LineTypeTable::lineTypesWithAlternative(molecule, ionType, degree, db);
    });
}

std::optional<std::vector<LineType>> lineTypesMatching(const ReferenceDatabase& database,
                                                       const std::optional<LineType>& l) {
    if (!l) return std::nullopt;
    // A line type of unknown structure is searched by its text, not its molecule. The ion type
    // narrows both searches, while the degree of ionisation counts only for the molecule.
    if (l->unknownStructure) return lineTypesWithDescriptiveString(database, l->descriptiveString, l->ionType);
    return lineTypesWithMolecule(database, l->molecule, l->ionType, l->degreeOfIonisation);
}

// Does not look for a stored row or a compatible UUID first; callers that need those checks use
// insertOrUpdate.
void insert(const ReferenceDatabase& database, const LineType& l) {
    database.perform([&](SQLite::Database& db) {
        ChemistryTable::inSavepoint(db, "lineTypeWrite", [&] {
            LineTypeTable::insert(l, db);
            writeUsage(l, db);
        });
    });
}

bool insertOrUpdate(const ReferenceDatabase& database, const LineType& l) {
    return database.perform([&](SQLite::Database& db) { return insertOrUpdate(l, db); });
}

void refreshAllLineTypes(const ReferenceDatabase& database) {
    // The full list is read before the writing starts, so the loop runs over a copy in memory and
    // not over rows it is changing. An empty table ends the refresh here.
    const auto stored = allLineTypes(database);
    if (!stored) return;
    database.perform([&](SQLite::Database& db) {
        ChemistryTable::inSavepoint(db, "lineTypeRefresh", [&] {
            // Calls the overload that takes the connection, as perform already holds one. The
            // result is dropped, so a row reported as unchanged does not stop the rest, while a
            // failure undoes the whole refresh through the outer savepoint.
            for (const auto& l : *stored) (void)insertOrUpdate(l, db);
        });
    });
}

// Tries the searches from strictest to loosest, and the first one that finds anything decides.
// Later searches run only if the earlier ones gave none, so an ambiguous molecule is not settled
// by a unique descriptive string.
std::optional<LineType> resolve(const ReferenceDatabase& database, const LineType& l,
                                const std::optional<CatalogLabel>& library,
                                const std::optional<CatalogLabel>& spectrumTemplate) {
    return database.perform([&](SQLite::Database& db) -> std::optional<LineType> {
        // A known UUID returns the line type as it was passed in; the stored row is not read, so
        // its fields may differ from the result.
        if (LineTypeTable::exists(l.uuid, db)) return l;
        struct Search {
            const char* what;
            std::optional<std::vector<LineType>> found;
        };
        // The nested optional carries three outcomes. An empty outer optional means nothing was
        // found, so the next search runs; a full outer with an empty inner means ambiguous, so
        // resolve returns none; both full gives the match. With one candidate that candidate is
        // returned, with three the result is none. An empty but present list would count as
        // ambiguous, so searches must report no match as none.
        const auto decide = [&](Search search) -> std::optional<std::optional<LineType>> {
            if (!search.found) return std::nullopt;
            if (search.found->size() == 1) return std::optional<LineType>(std::move(search.found->front()));
            lineTypeLog()->debug("ambiguous line type {} ({})", l.displayName(), search.what);
            return std::optional<LineType>();
        };
        if (auto d = decide({"molecule", LineTypeTable::lineTypesWithMolecule(l.molecule, l.ionType,
                                                                              l.degreeOfIonisation, db)}))
            return *d;
        if (auto d = decide({"alternative", LineTypeTable::lineTypesWithAlternative(l.molecule, l.ionType,
                                                                                    l.degreeOfIonisation, db)}))
            return *d;
        if (auto d = decide({"descriptive string",
                             LineTypeTable::lineTypesWithDescriptiveString(l.descriptiveString, l.ionType, db)}))
            return *d;
        // Each list stays empty or gets a single entry, depending on whether the caller named a
        // library or template. These labels, not the info of the line type, supply the users
        // passed with the new row.
        std::vector<std::string> names, identifiers, templateNames, templateIdentifiers;
        if (library) {
            names.push_back(library->name);
            identifiers.push_back(library->identifier);
        }
        if (spectrumTemplate) {
            templateNames.push_back(spectrumTemplate->name);
            templateIdentifiers.push_back(spectrumTemplate->identifier);
        }
        LineTypeTable::insert(l, names, identifiers, templateNames, templateIdentifiers, db);
        lineTypeLog()->info("added new line type {}", l.displayName());
        return l;
    });
}

void deleteLineTypes(const ReferenceDatabase& database, const std::vector<UUID>& uuids) {
    database.perform([&](SQLite::Database& db) {
        ChemistryTable::inSavepoint(db, "lineTypeDeletion", [&] {
            // The template types that expect these line types go first, from
            // every template's list and from their table.
            if (SpectrumTemplateTable::tableExists(db) && TemplateTypeTable::tableExists(db)) {
                // Lists and doomed template types are both collected before anything is changed,
                // since the later steps alter the tables they are read from.
                const auto lists = SpectrumTemplateTable::templateTypesByTemplate(db);
                const auto doomed = TemplateTypeTable::templateTypeUUIDs(uuids, db);
                const std::set<UUID> gone(doomed.begin(), doomed.end());
                // Every template's list is written back, including those that held no doomed
                // template type, so repeated entries vanish from them too.
                for (const auto& [spectrumTemplate, list] : lists) {
                    lineTypeLog()->info(" update library {}", spectrumTemplate.uuidString());
                    (void)SpectrumTemplateTable::setTemplateTypes(without(list, gone), spectrumTemplate, db);
                }
                TemplateTypeTable::deleteItems(doomed, db);
            }
            // Then the line types, from every library's list and from their table.
            if (LineTypeLibraryTable::tableExists(db)) {
                // A set makes the membership test in without cheap for long lists; the vector is
                // still needed for deleteItems below.
                const std::set<UUID> gone(uuids.begin(), uuids.end());
                for (const auto& [library, list] : LineTypeLibraryTable::lineTypeLists(db)) {
                    lineTypeLog()->info(" update library {}", library.uuidString());
                    (void)LineTypeLibraryTable::setLineTypes(without(list, gone), library, db);
                }
            }
            // The rows go last, once the library lists have stopped naming them. A failure here
            // also restores the template types and lists changed above.
            LineTypeTable::deleteItems(uuids, db);
        });
    });
}

void deleteLineTypes(const ReferenceDatabase& database, const std::vector<LineType>& lineTypes) {
    // Only the UUIDs matter for deletion; the other fields of the passed line types are ignored,
    // so outdated copies work as well.
    std::vector<UUID> uuids;
    uuids.reserve(lineTypes.size());
    for (const auto& l : lineTypes) uuids.push_back(l.uuid);
    deleteLineTypes(database, uuids);
}

void deleteLineType(const ReferenceDatabase& database, const LineType& l) { deleteLineTypes(database, {l}); }

} // namespace Chemistry
