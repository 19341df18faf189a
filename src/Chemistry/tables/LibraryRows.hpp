#pragma once
// What the three library tables of the reference database ("ClusterTypeLibrary",
// "CompositionTypeLibraryTable", "LineTypeLibrary") do alike: a row per
// library keyed by its uuid text, its name, identifier and IDL name columns, a
// stored revision raised by every update, a write stamp, and the ordered UUIDs
// of its members in one UUIDArray column, the members being rows of their own
// table. Internal to the library tables.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry::LibraryColumns {

// The columns the library tables share, for their column lists.
constexpr ChemistryTable::Column key(std::string_view name) { return {name, "TEXT", false, true}; }
constexpr ChemistryTable::Column members(std::string_view name) { return {name, "BLOB", true}; }
inline constexpr ChemistryTable::Column createdOn{"createdOn", "TEXT"};
inline constexpr ChemistryTable::Column libraryName{"libraryName", "TEXT"};
inline constexpr ChemistryTable::Column libraryIDLName{"libraryIDLName", "TEXT", true};
inline constexpr ChemistryTable::Column libraryIdentifier{"libraryIdentifier", "TEXT"};
inline constexpr ChemistryTable::Column version{"version", "REAL"};
inline constexpr ChemistryTable::Column revision{"revision", "INTEGER"};
inline constexpr ChemistryTable::Column privateAccess{"privateAccess", "INTEGER"};
inline constexpr ChemistryTable::Column isDefault{"isDefault", "INTEGER"};
inline constexpr ChemistryTable::Column build{"build", "INTEGER"};
inline constexpr ChemistryTable::Column lastSaved{"lastSaved", "TEXT"};
inline constexpr ChemistryTable::Column lastRevisedBy{"lastRevisedBy", "TEXT"};

} // namespace Chemistry::LibraryColumns

namespace Chemistry::LibraryRows {

struct Layout {
    std::string_view table;
    std::span<const ChemistryTable::Column> columns;
    std::span<const std::string_view> names;
    std::string_view idlColumn;     // "libraryIDLName" or "idlLibraryName"
    std::string_view membersColumn; // "clusterTypes", "compositionTypes", "lineTypes"
    std::string_view stampColumn;   // "lastSaved" or "updatedAt"
    std::string_view nameColumn = "libraryName";
    std::string_view identifierColumn = "libraryIdentifier";
    std::string_view keyColumn = "uuid"; // "id" for reference libraries
};

using Pairs = std::vector<std::pair<std::string, Support::UUID>>;
using MemberLists = std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>>;

bool exists(const Layout& layout, const Support::UUID& uuid, SQLite::Database& db);
// True when exactly one row has the identifier.
bool existsIdentifier(const Layout& layout, const std::string& identifier, SQLite::Database& db);
std::optional<int64_t> revision(const Layout& layout, const Support::UUID& uuid, SQLite::Database& db);
// Build, stamp, revision + 1 and the member list of a stored library; false without a row.
bool setMembers(const Layout& layout, const std::vector<Support::UUID>& members, const Support::UUID& library,
                SQLite::Database& db);
// After the members of an inserted library: build and the member list.
void setInsertedMembers(const Layout& layout, const std::vector<Support::UUID>& members,
                        const Support::UUID& library, SQLite::Database& db);
// The member list of every row whose uuid parses and whose list is not NULL (first row of a uuid).
MemberLists memberLists(const Layout& layout, SQLite::Database& db);
// (text of the column, uuid) of every row whose uuid parses, in the database's order.
Pairs texts(const Layout& layout, std::string_view column, SQLite::Database& db);
// (name, uuid) sorted by name ignoring case, equal names in row order; (identifier, uuid) in row order.
Pairs names(const Layout& layout, SQLite::Database& db);
Pairs identifiers(const Layout& layout, SQLite::Database& db);
// Name to uuid: of equal names, the first in `names` order.
std::map<std::string, Support::UUID> nameDictionary(const Layout& layout, SQLite::Database& db);
void deleteItems(const Layout& layout, const std::vector<Support::UUID>& uuids, SQLite::Database& db);
// The uuid of the first row whose column equals the text; none when it does not parse.
std::optional<Support::UUID> firstUUID(const Layout& layout, std::string_view column, const std::string& text,
                                       SQLite::Database& db);

// The identifier of a member record (`uuid`, or `id()` for references).
template <typename Member>
Support::UUID memberUUID(const Member& member) {
    if constexpr (requires { member.uuid; })
        return member.uuid;
    else
        return member.id();
}

// Writes one member: its rows updated when its uuid has any, else a new row.
template <typename MemberTable>
void writeMember(const typename MemberTable::Item& member, SQLite::Database& db) {
    std::string_view key = "uuid";
    if constexpr (requires { MemberTable::keyColumn; }) key = MemberTable::keyColumn;
    if (ChemistryTable::countRows(db, MemberTable::table, key, memberUUID(member).uuidString()) > 0)
        (void)MemberTable::update(member, db);
    else
        MemberTable::insert(member, db);
}

// Writes each member (writeMember); their uuids in order.
template <typename MemberTable, typename Members>
std::vector<Support::UUID> writeMembers(const Members& members, SQLite::Database& db) {
    std::vector<Support::UUID> uuids;
    uuids.reserve(members.size());
    for (const auto& member : members) {
        writeMember<MemberTable>(member, db);
        uuids.push_back(memberUUID(member));
    }
    return uuids;
}

} // namespace Chemistry::LibraryRows
