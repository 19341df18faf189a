#include "Chemistry/LineTypeLibraryTable.hpp"

#include <array>
#include <limits>

#include "Chemistry/ChemistryInfo.hpp"
#include "Chemistry/ChemistryTable.hpp"
#include "Chemistry/LineTypeLibraryTableColumns.hpp"
#include "Chemistry/TypeCatalog.hpp"
#include "Chemistry/UUIDArray.hpp"

namespace Chemistry {

using namespace ChemistryTable;
using namespace LineTypeLibraryColumns;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = LineTypeLibraryTable::table;

// (text of `column`, uuid) of every row whose uuid parses, in the database's order.
std::vector<std::pair<std::string, Support::UUID>> textsWithUUIDs(SQLite::Database& db, Id column) {
    return SQL::withStatement(db, "SELECT * FROM " + q(T), [&](SQLite::Statement& s) {
        const RowLayout layout(s, T, names);
        std::vector<std::pair<std::string, Support::UUID>> pairs;
        while (s.executeStep()) {
            const RowReader row(s, layout);
            if (auto uuid = Support::UUID::parse(row.text(Id::uuid))) pairs.emplace_back(row.text(column), *uuid);
        }
        return pairs;
    });
}

} // namespace

int64_t nextRevision(int64_t stored) {
    return stored == std::numeric_limits<int64_t>::max() ? stored : stored + 1;
}

void LineTypeLibraryTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void LineTypeLibraryTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool LineTypeLibraryTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool LineTypeLibraryTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}

bool LineTypeLibraryTable::addIsDefaultColumn(SQLite::Database& db) {
    return addColumn(db, T, columns[isDefault], "0");
}
bool LineTypeLibraryTable::addPrivateAccessColumn(SQLite::Database& db) {
    return addColumn(db, T, columns[privateAccess], "0");
}
bool LineTypeLibraryTable::addClusterCatalogUUIDColumn(SQLite::Database& db) {
    return addColumn(db, T, columns[clusterCatalogUUID]);
}

std::vector<std::string> LineTypeLibraryTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    if (addPrivateAccessColumn(db)) added.emplace_back("privateAccess");
    if (addClusterCatalogUUIDColumn(db)) added.emplace_back("clusterCatalogUUID");
    return added;
}

bool LineTypeLibraryTable::exists(const Support::UUID& uuid, SQLite::Database& db) {
    return count(db, T, "uuid", uuid.uuidString()) == 1;
}

bool LineTypeLibraryTable::exists(const std::string& identifier, SQLite::Database& db) {
    return SQL::withStatement(db,
                              "SELECT count(" + q("uuid") + ") FROM " + q(T) + " WHERE " + q("libraryIdentifier") +
                                  " = ?",
                              [&](SQLite::Statement& s) {
                                  s.bind(1, identifier);
                                  s.executeStep();
                                  return s.getColumn(0).getInt64() == 1;
                              });
}

void LineTypeLibraryTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    for (const auto& uuid : uuids) SQL::deleteRows(db, T, "uuid", uuid.uuidString());
}

std::optional<int64_t> LineTypeLibraryTable::revision(const Support::UUID& uuid, SQLite::Database& db) {
    return SQL::withStatement(
        db, "SELECT " + q("revision") + " FROM " + q(T) + " WHERE " + q("uuid") + " = ?",
        [&](SQLite::Statement& s) -> std::optional<int64_t> {
            s.bind(1, uuid.uuidString());
            static constexpr std::array<std::string_view, 1> wanted{"revision"};
            const RowLayout layout(s, T, wanted);
            if (!s.executeStep()) return std::nullopt;
            return RowReader(s, layout).integer(0);
        });
}

bool LineTypeLibraryTable::setLineTypes(const std::vector<Support::UUID>& lineTypes, const Support::UUID& library,
                                        SQLite::Database& db) {
    const auto stored = revision(library, db);
    if (!stored) return false;
    return execute(db,
                   "UPDATE " + q(T) + " SET " + q("build") + " = ?, " + q("updatedAt") + " = ?, " + q("revision") +
                       " = ?, " + q("lineTypes") + " = ? WHERE " + q("uuid") + " = ?",
                   {ChemistryInfo::buildNumber(), dateText(Support::Date::now()), nextRevision(*stored),
                    UUIDArray{lineTypes}.blobValue(), library.uuidString()}) == 1;
}

std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>>
LineTypeLibraryTable::lineTypeLists(SQLite::Database& db) {
    return SQL::withStatement(db, "SELECT * FROM " + q(T), [&](SQLite::Statement& s) {
        const RowLayout layout(s, T, names);
        std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>> lists;
        while (s.executeStep()) {
            const RowReader row(s, layout);
            const auto uuid = Support::UUID::parse(row.text(Id::uuid));
            if (!uuid || row.isNull(lineTypes)) continue;
            bool seen = false;
            for (const auto& [known, list] : lists) seen = seen || known == *uuid;
            if (seen) continue;
            auto stored = row.decoded(lineTypes, [](const std::vector<uint8_t>& blob) {
                return UUIDArray::fromBlob(blob);
            });
            if (stored) lists.emplace_back(*uuid, std::move(stored->uuids)); // a null root reads as NULL
        }
        return lists;
    });
}

std::vector<std::pair<std::string, Support::UUID>> LineTypeLibraryTable::libraryNames(SQLite::Database& db) {
    auto pairs = textsWithUUIDs(db, libraryName);
    CatalogFiles::sortByName(pairs);
    return pairs;
}

std::vector<std::pair<std::string, Support::UUID>> LineTypeLibraryTable::libraryIdentifiers(SQLite::Database& db) {
    return textsWithUUIDs(db, libraryIdentifier);
}

std::map<std::string, Support::UUID> LineTypeLibraryTable::getNameDictionary(SQLite::Database& db) {
    std::map<std::string, Support::UUID> dictionary;
    for (const auto& [name, uuid] : libraryNames(db)) dictionary.emplace(name, uuid); // the first one stays
    return dictionary;
}

} // namespace Chemistry
