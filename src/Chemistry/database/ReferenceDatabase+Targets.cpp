/*
 * Runs the target operations on a connection borrowed from the database, leaving the SQL to the
 * target and contamination tables. Look-ups receive records and give out the shared target inside,
 * with null for no match. Saving a target tests its uuid and then inserts or updates within the
 * same perform call. Storing a contamination differs from the rest: it works on a connection the
 * caller already holds, and maps both species to the database's line types before it compares or
 * inserts.
 */
#include "Chemistry/database/ReferenceDatabase+Targets.hpp"

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/ContaminationTable.hpp"
#include "Chemistry/database/ReferenceDatabase+Contamination.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypes.hpp"
#include "Chemistry/tables/TargetTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;
using Support::UUID;

namespace {

// Hands out the record's own pointer, and null when there is no record, so the single look-ups
// share one meaning of "not found".
std::shared_ptr<Target> targetOf(std::optional<TargetRecord> record) { return record ? record->library : nullptr; }

} // namespace

bool targetTableExists(const ReferenceDatabase& database) { return database.tableExists<TargetTable>(); }
bool targetTableColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<TargetTable>(column);
}

void createTargetTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        ContaminationTable::create(db);
        TargetTable::create(db);
        // Comes after create, because columns can only be added to a table that exists.
        TargetTable::addMissingColumns(db);
    });
}

void dropTargetTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        ContaminationTable::drop(db);
        TargetTable::drop(db);
    });
}

bool targetExists(const ReferenceDatabase& database, const UUID& uuid) { return database.exists<TargetTable>(uuid); }
bool targetExists(const ReferenceDatabase& database, const std::string& identifier) {
    return database.perform([&](SQLite::Database& db) { return TargetTable::exists(identifier, db); });
}

std::shared_ptr<Target> target(const ReferenceDatabase& database, const UUID& uuid) {
    // The optional wrapper selects the query by uuid, which gives at most one record. The optional
    // string passed in targetNamed selects the query by name, which gives a list.
    return targetOf(database.query<TargetTable>(std::optional(uuid)));
}

std::vector<std::shared_ptr<Target>> allTargets(const ReferenceDatabase& database) {
    std::vector<std::shared_ptr<Target>> targets;
    // The records are temporaries of this call, so their pointers are moved out instead of copied.
    // The order is that of queryAll.
    for (auto& record : database.queryAll<TargetTable>()) targets.push_back(std::move(record.library));
    return targets;
}

std::shared_ptr<Target> targetNamed(const ReferenceDatabase& database, const std::optional<std::string>& name) {
    if (!name) return nullptr;
    auto found = database.query<TargetTable>(name);
    return found.empty() ? nullptr : found.front().library;
}

std::shared_ptr<Target> targetWithIdentifier(const ReferenceDatabase& database, const std::string& identifier) {
    return database.perform([&](SQLite::Database& db) { return targetOf(TargetTable::queryIdentifier(identifier, db)); });
}

std::map<std::string, UUID> targetNameDictionary(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return TargetTable::getNameDictionary(db); });
}

std::vector<std::pair<std::string, UUID>> targetNames(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return TargetTable::nameList(db); });
}

void insertOrUpdate(const ReferenceDatabase& database, const Target& t) {
    database.perform([&](SQLite::Database& db) {
        const auto log = Support::namedLogger<"Chemistry">();
        // The test and the write run on the same connection. Each message follows its write, so a
        // write that throws is not logged as done.
        if (!TargetTable::exists(t.uuid(), db)) {
            TargetTable::insert(t, db);
            log->info(" inserted new target {}", t.name());
        } else {
            (void)TargetTable::update(t, db);
            log->info(" updated target {}", t.name());
        }
    });
}

void deleteTarget(const ReferenceDatabase& database, const Target& t) {
    database.perform([&](SQLite::Database& db) { TargetTable::deleteItems({t.uuid()}, db); });
}

// The caller passes both the database, which resolve needs, and an open connection, which the
// table calls use; both must belong to the same database. The argument is left unchanged, and the
// result may have other uuids than it.
std::optional<Contamination> storeContamination(const ReferenceDatabase& database, const Contamination& contamination,
                                                SQLite::Database& db) {
    if (ContaminationTable::exists(contamination.uuid, db)) return contamination;
    Contamination copy = contamination;
    // Each species is paired with the field that receives its resolved uuid. Both are read before
    // the loop starts, so the first assignment cannot influence the second look-up. An absent
    // species is skipped and its field stays as it was.
    for (auto [lineType, field] : {std::pair(copy.specie(), &Contamination::specieUUID),
                                   std::pair(copy.referenceSpecie(), &Contamination::referenceSpecieUUID)}) {
        if (!lineType) continue;
        const auto matching = resolve(database, *lineType, std::nullopt, std::nullopt);
        if (!matching) return std::nullopt;
        copy.*field = matching->uuid;
    }
    // The loop may have rewritten the uuid fields, so the species are read again for the search.
    // One that is absent is passed on as no value.
    const auto specie = copy.specie();
    const auto referenceSpecie = copy.referenceSpecie();
    const auto stored = ContaminationTable::contaminations(specie ? std::optional(specie->uuid) : std::nullopt,
                                                           referenceSpecie ? std::optional(referenceSpecie->uuid)
                                                                           : std::nullopt,
                                                           db);
    const auto log = Support::namedLogger<"Chemistry">();
    // Looks for equal content among the stored rows of these species. Reusing such a row keeps a
    // repeated store from adding a duplicate under a new uuid.
    if (auto equal = firstContamination(copy, stored)) {
        log->info("matched existing contamination {} in reference database", copy.specieText());
        return equal;
    }
    ContaminationTable::insert(copy, db);
    log->info("added contamination {} to reference database", copy.specieText());
    return copy;
}

} // namespace Chemistry
