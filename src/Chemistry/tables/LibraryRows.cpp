/*
 * Holds the SQL that the library tables share, with the table and column names taken from a
 * Layout, so one body serves each kind of library. Values are bound as parameters, while names
 * from the layout are quoted into the statement text. Member lists are written in two ways:
 * setMembers counts as a new revision, setInsertedMembers does not. Name look-ups build on each
 * other, from texts through names to nameDictionary.
 */
#include "Chemistry/tables/LibraryRows.hpp"

#include <array>
#include <limits>
#include <set>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/catalogs/TypeCatalog.hpp"
#include "Chemistry/catalogs/UUIDArray.hpp"

namespace Chemistry::LibraryRows {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

// Gives (text, uuid) pairs, the reverse of the column order read. The reader's indexes 0 and 1
// refer to the wanted list, not to the position in the table. Rows whose key is no UUID are
// dropped.
Pairs texts(const Layout& layout, std::string_view column, SQLite::Database& db) {
    const std::array<std::string_view, 2> wanted{layout.keyColumn, column};
    Pairs pairs;
    for (auto& [key, text] : selectRows(db, layout.table, wanted, "SELECT * FROM " + q(layout.table), {},
                                        [](const RowReader& row) { return std::pair{row.text(0), row.text(1)}; }))
        if (auto uuid = Support::UUID::parse(key)) pairs.emplace_back(std::move(text), *uuid);
    return pairs;
}

// False for two rows with the same uuid as well as for none.
bool exists(const Layout& layout, const Support::UUID& uuid, SQLite::Database& db) {
    return countRows(db, layout.table, layout.keyColumn, uuid.uuidString()) == 1;
}

// True only for exactly one match, so an identifier shared by two libraries gives false. Counting
// the key column leaves out rows whose key is NULL.
bool existsIdentifier(const Layout& layout, const std::string& identifier, SQLite::Database& db) {
    return SQL::withStatement(db,
                              "SELECT count(" + q(layout.keyColumn) + ") FROM " + q(layout.table) + " WHERE " +
                                  q(layout.identifierColumn) + " = ?",
                              [&](SQLite::Statement& s) {
                                  s.bind(1, identifier);
                                  // A count without GROUP BY gives exactly one row even when
                                  // nothing matches, so the result of the step needs no check.
                                  s.executeStep();
                                  return s.getColumn(0).getInt64() == 1;
                              });
}

// An empty result means that no row has this uuid; if several do, the first one read decides.
std::optional<int64_t> revision(const Layout& layout, const Support::UUID& uuid, SQLite::Database& db) {
    static constexpr std::array<std::string_view, 1> wanted{"revision"};
    const auto stored =
        selectRows(db, layout.table, wanted,
                   "SELECT " + q("revision") + " FROM " + q(layout.table) + " WHERE " + q(layout.keyColumn) + " = ?",
                   {uuid.uuidString()}, [](const RowReader& row) { return row.integer(0); });
    if (stored.empty()) return std::nullopt;
    return stored.front();
}

// Replaces the member list as a new revision: a stored revision of 4 becomes 5, and the build and
// time stamp are renewed. The old revision is read first, which also lets an unknown library
// return false before anything is written.
bool setMembers(const Layout& layout, const std::vector<Support::UUID>& members, const Support::UUID& library,
                SQLite::Database& db) {
    const auto stored = revision(layout, library, db);
    if (!stored) return false;
    return execute(db,
                   "UPDATE " + q(layout.table) + " SET " + q("build") + " = ?, " + q(layout.stampColumn) + " = ?, " +
                       q("revision") + " = ?, " + q(layout.membersColumn) + " = ? WHERE " + q(layout.keyColumn) + " = ?",
                   {ChemistryInfo::buildNumber(), dateText(Support::Date::now()), nextRevision(*stored),
                    UUIDArray{members}.blobValue(), library.uuidString()}) == 1;
}

// Fills in the members without touching the revision or the time stamp, so the row keeps what it
// already holds there. No result is reported: an unknown library simply changes no row.
void setInsertedMembers(const Layout& layout, const std::vector<Support::UUID>& members,
                        const Support::UUID& library, SQLite::Database& db) {
    execute(db,
            "UPDATE " + q(layout.table) + " SET " + q("build") + " = ?, " + q(layout.membersColumn) + " = ? WHERE " +
                q(layout.keyColumn) + " = ?",
            {ChemistryInfo::buildNumber(), UUIDArray{members}.blobValue(), library.uuidString()});
}

MemberLists memberLists(const Layout& layout, SQLite::Database& db) {
    const std::array<std::string_view, 2> wanted{layout.keyColumn, layout.membersColumn};
    const auto rows = selectRows(
        db, layout.table, wanted, "SELECT * FROM " + q(layout.table), {},
        [](const RowReader& row) -> std::optional<std::pair<Support::UUID, std::vector<Support::UUID>>> {
            const auto uuid = Support::UUID::parse(row.text(0));
            // A NULL list is skipped before decoding, so the library is missing from the result
            // rather than listed with no members.
            if (!uuid || row.isNull(1)) return std::nullopt;
            auto stored = row.decoded(1, [](const std::vector<uint8_t>& blob) { return UUIDArray::fromBlob(blob); });
            if (!stored) return std::nullopt; // a null root reads as NULL
            return std::pair{*uuid, std::move(stored->uuids)};
        });
    MemberLists lists;
    // Keeps the first usable row of each uuid. Skipped rows never enter the set, so if the first
    // row of a uuid has a NULL list and the second a readable one, the second is used.
    std::set<Support::UUID> seen;
    for (const auto& row : rows)
        if (row && seen.insert(row->first).second) lists.push_back(*row);
    return lists;
}

// The sorting matters to nameDictionary, which keeps the first of equal names in this order.
Pairs names(const Layout& layout, SQLite::Database& db) {
    auto pairs = texts(layout, layout.nameColumn, db);
    CatalogFiles::sortByName(pairs);
    return pairs;
}

Pairs identifiers(const Layout& layout, SQLite::Database& db) { return texts(layout, layout.identifierColumn, db); }

std::map<std::string, Support::UUID> nameDictionary(const Layout& layout, SQLite::Database& db) {
    std::map<std::string, Support::UUID> dictionary;
    for (const auto& [name, uuid] : names(layout, db)) dictionary.emplace(name, uuid); // the first one stays
    return dictionary;
}

// Removes only the library rows; the member types in their own table stay.
void deleteItems(const Layout& layout, const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    for (const auto& uuid : uuids) SQL::deleteRows(db, layout.table, layout.keyColumn, uuid.uuidString());
}

// Without an ORDER BY, SQLite decides which of several matches comes first. Only that one is
// parsed, so a first key that is no UUID gives nullopt even when a later match has a valid one.
std::optional<Support::UUID> firstUUID(const Layout& layout, std::string_view column, const std::string& text,
                                       SQLite::Database& db) {
    const std::array<std::string_view, 1> wanted{layout.keyColumn};
    const auto keys =
        selectRows(db, layout.table, wanted,
                   "SELECT " + q(layout.keyColumn) + " FROM " + q(layout.table) + " WHERE " + q(column) + " = ?", {text},
                   [](const RowReader& row) { return row.text(0); });
    if (keys.empty()) return std::nullopt;
    return Support::UUID::parse(keys.front());
}

} // namespace Chemistry::LibraryRows
