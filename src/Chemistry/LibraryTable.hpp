#pragma once
// The library tables' operations on whole libraries, written once for the
// three kinds: a library is written with its members in one savepoint (the
// row, each member updated when its uuid has rows and inserted otherwise, then
// the member list), an update sets the stored revision + 1, and reads give
// libraries with their members loaded from the member table. `Spec` names the
// library class, its member table, its row layout, its own column values and
// its row reader. Internal to the library tables.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/ChemistryDatabaseItem.hpp"
#include "Chemistry/ChemistryTable.hpp"
#include "Chemistry/LibraryRows.hpp"
#include "Chemistry/UUIDArray.hpp"

namespace Chemistry {

// A stored catalog as the record of its library table.
template <typename Library>
struct LibraryRecord : ChemistryDatabaseItem {
    std::shared_ptr<Library> library;
};

template <typename Spec>
struct LibraryTable {
    using Library = typename Spec::Library;
    using Record = LibraryRecord<Library>;
    using Member = typename Spec::MemberTable::Item;

    static void insert(const Library& l, SQLite::Database& db) {
        using namespace ChemistryTable;
        const auto& layout = Spec::layout();
        inSavepoint(db, "libraryWrite", [&] {
            const auto own = Spec::ownValues(l, l.revision());
            std::string columnList = q("uuid") + ", " + q("createdOn");
            std::string marks = "?, ?";
            std::vector<Bound> values{l.uuid().uuidString(), l.createdOn()};
            for (const auto& [column, value] : own) {
                columnList += ", " + q(column);
                marks += ", ?";
                values.push_back(value);
            }
            execute(db, "INSERT INTO " + q(layout.table) + " (" + columnList + ") VALUES (" + marks + ")", values);
            LibraryRows::setInsertedMembers(
                layout, LibraryRows::writeMembers<typename Spec::MemberTable>(l.catalogItems(), db), l.uuid(), db);
        });
    }

    static bool update(const Library& l, SQLite::Database& db) {
        using namespace ChemistryTable;
        const auto& layout = Spec::layout();
        const auto uuid = l.uuid();
        return inSavepoint(db, "libraryWrite", [&] {
            const auto stored = LibraryRows::revision(layout, uuid, db);
            if (!stored) return false;
            (void)LibraryRows::setMembers(
                layout, LibraryRows::writeMembers<typename Spec::MemberTable>(l.catalogItems(), db), uuid, db);
            std::string assignments;
            std::vector<Bound> values;
            if (Spec::updatesCreatedOn) {
                assignments = q("createdOn") + " = ?";
                values.emplace_back(l.createdOn());
            }
            for (const auto& [column, value] : Spec::ownValues(l, nextRevision(*stored))) {
                assignments += (assignments.empty() ? "" : ", ") + q(column) + " = ?";
                values.push_back(value);
            }
            values.emplace_back(uuid.uuidString());
            return execute(db, "UPDATE " + q(layout.table) + " SET " + assignments + " WHERE " + q("uuid") + " = ?",
                       values) == 1;
        });
    }

    // The libraries of the selected rows with their members; `sorted` orders
    // the members by mass where the kind does so.
    static std::vector<Record> select(SQLite::Database& db, const std::string& where,
                                      std::initializer_list<ChemistryTable::Bound> bound, bool sorted) {
        using namespace ChemistryTable;
        const auto& layout = Spec::layout();
        struct Row {
            std::shared_ptr<Library> library;
            std::optional<UUIDArray> members;
        };
        auto rows = selectRows(db, layout.table, layout.names, "SELECT * FROM " + q(layout.table) + where, bound,
                               [](const RowReader& row) {
                                   Row r{Spec::libraryFrom(row), std::nullopt};
                                   if (!row.isNull(Spec::membersColumn))
                                       r.members = row.decoded(Spec::membersColumn, [](const std::vector<uint8_t>& blob) {
                                           return UUIDArray::fromBlob(blob);
                                       });
                                   return r;
                               });
        std::vector<Record> libraries;
        libraries.reserve(rows.size());
        for (auto& r : rows) {
            if (r.members) {
                auto items = Spec::MemberTable::query(r.members->uuids, db);
                if constexpr (Spec::sortsMembersByMass)
                    if (sorted)
                        std::stable_sort(items.begin(), items.end(),
                                         [](const Member& a, const Member& b) { return a.mass < b.mass; });
                r.library->setCatalogItems(std::move(items));
            }
            Record record;
            record.library = std::move(r.library);
            libraries.push_back(std::move(record));
        }
        return libraries;
    }

    static std::vector<Record> queryAll(SQLite::Database& db) { return select(db, "", {}, false); }

    static std::optional<Record> query(const Support::UUID& uuid, SQLite::Database& db) {
        auto found = select(db, " WHERE " + ChemistryTable::q("uuid") + " = ?", {uuid.uuidString()}, true);
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
    }

    static std::vector<Record> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
        std::vector<Record> libraries;
        for (const auto& uuid : uuids)
            if (auto found = query(uuid, db)) libraries.push_back(std::move(*found));
        return libraries;
    }

    static std::vector<Record> query(const std::string& name, SQLite::Database& db) {
        return select(db, " WHERE " + ChemistryTable::q("libraryName") + " = ?", {name}, true);
    }

    // The library of the first row whose column (identifier or IDL name) equals the text.
    static std::optional<Record> queryFirst(std::string_view column, const std::string& text, SQLite::Database& db) {
        const auto uuid = LibraryRows::firstUUID(Spec::layout(), column, text, db);
        if (!uuid) return std::nullopt;
        return query(*uuid, db);
    }
};

} // namespace Chemistry
