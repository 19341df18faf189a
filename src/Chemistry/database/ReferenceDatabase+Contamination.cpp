/*
 * Tests for, looks up, writes and deletes contaminations, with each database access going to
 * ContaminationTable. A write that may be repeated goes through upsertContamination, which picks
 * update or insert by UUID; insertContamination makes no such test. firstContamination stands
 * apart, as it searches a list in memory and needs no database.
 */
#include "Chemistry/database/ReferenceDatabase+Contamination.hpp"

#include "Chemistry/tables/ContaminationTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;
using Support::UUID;

bool contaminationTableExists(const ReferenceDatabase& database) {
    return database.tableExists<ContaminationTable>();
}
bool contaminationColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<ContaminationTable>(column);
}
bool contaminationExists(const ReferenceDatabase& database, const UUID& uuid) {
    return database.exists<ContaminationTable>(uuid);
}
std::optional<Contamination> contamination(const ReferenceDatabase& database, const UUID& uuid) {
    return database.perform([&](SQLite::Database& db) { return ContaminationTable::query(uuid, db); });
}
std::optional<std::vector<Contamination>> allContaminations(const ReferenceDatabase& database) {
    auto all = database.perform([](SQLite::Database& db) { return ContaminationTable::queryAll(db); });
    if (all.empty()) return std::nullopt;
    return all;
}
void insertContamination(const ReferenceDatabase& database, const Contamination& c) {
    database.perform([&](SQLite::Database& db) { ContaminationTable::insert(c, db); });
}

void upsertContamination(const ReferenceDatabase& database, const Contamination& c) {
    database.perform([&](SQLite::Database& db) {
        // Read before the write and kept for the message: after an insert the UUID would be found
        // in both cases.
        const bool stored = ContaminationTable::exists(c.uuid, db);
        if (stored)
            (void)ContaminationTable::update(c, c.uuid, db);
        else
            ContaminationTable::insert(c, db);
        const auto log = Support::namedLogger<"Chemistry">();
        // Leaves before specieText is called, so no text is built when info messages are off. The
        // row is already written at this point.
        if (!log->should_log(spdlog::level::info)) return;
        if (stored)
            log->info(" updated contamination {}", c.specieText());
        else
            log->info(" inserted new contamination {}", c.specieText());
    });
}

void deleteContamination(const ReferenceDatabase& database, const UUID& uuid) {
    database.perform([&](SQLite::Database& db) { ContaminationTable::deleteItems({uuid}, db); });
}

// Returns a copy of the list element, so the caller gets that element's UUID and not the one of
// equalTo.
std::optional<Contamination> firstContamination(const Contamination& equalTo, const std::vector<Contamination>& list) {
    for (const auto& c : list)
        if (c == equalTo) return c;
    return std::nullopt;
}

} // namespace Chemistry
