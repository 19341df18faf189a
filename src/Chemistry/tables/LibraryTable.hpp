#pragma once
// What the three library tables of the reference database ("ClusterTypeLibrary",
// "CompositionTypeLibraryTable", "LineTypeLibrary") do alike, written once: a
// library table derives from LibraryTable<Rows>, where `Rows` names the
// library class, the member table, the table's name and row layout, its own
// column values and its row reader, and the few ways the kinds differ:
//
//   struct ClusterTypeLibraryRows {
//       using Library = ClusterTypeLibrary;
//       using MemberTable = ClusterTypeTable;
//       static constexpr std::string_view table = "ClusterTypeLibrary";
//       static constexpr bool sortsMembersByMass = false;    // reads by key sort members by mass
//       static constexpr bool updatesCreatedOn = true;       // an update rewrites "createdOn"
//       static constexpr bool namedReadsHaveMembers = false; // the read by name loads no members
//       static constexpr bool laterNameWins = true;          // name index: a later row replaces
//       static const LibraryRows::Layout& layout();
//   };
//
// Every row holds the catalog's name, IDL name, identifier, version,
// revision, flags, last reviser, the build and a write stamp; a kind whose
// rows hold more names them in `ownValues(const Library&)` and reads them in
// `readOwn(const RowReader&, Library&)`; a kind whose rows differ further
// gives all its values, `ownValues(const Library&, int64_t revision)`, and
// its whole row reader, `libraryFrom(const RowReader&)`.
//
// A library is written with its members in one savepoint (the row, each
// member updated when its uuid has rows and inserted otherwise, then the
// member list), an update sets the stored revision + 1, and reads give
// libraries with their members loaded from the member table.

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/LibraryRows.hpp"
#include "Chemistry/catalogs/TypeCatalog.hpp"
#include "Chemistry/catalogs/UUIDArray.hpp"

namespace Chemistry {

// A stored catalog as the record of its library table.
template <typename Library>
struct LibraryRecord : ChemistryDatabaseItem {
    std::shared_ptr<Library> library;
};

template <typename Rows>
struct LibraryTable {
    using Library = typename Rows::Library;
    using Item = LibraryRecord<Library>;
    using Member = typename Rows::MemberTable::Item;

    // A library's members: its catalog items, or what the kind keeps instead.
    static auto libraryMembers(const Library& l) {
        if constexpr (requires { Rows::members(l); })
            return Rows::members(l);
        else
            return l.catalogItems();
    }
    static void setLibraryMembers(Library& l, std::vector<Member> items) {
        if constexpr (requires { Rows::setMembers(l, std::move(items)); })
            Rows::setMembers(l, std::move(items));
        else
            l.setCatalogItems(std::move(items));
    }
    static constexpr std::string_view table = Rows::table;

    static void drop(SQLite::Database& db) { Support::ReferenceDatabaseSQL::dropTable(db, table); }
    static void create(SQLite::Database& db) { ChemistryTable::createTable(db, table, Rows::layout().columns); }
    static bool tableExists(SQLite::Database& db) { return Support::ReferenceDatabaseSQL::tableExists(db, table); }
    static bool columnExists(const std::string& column, SQLite::Database& db) {
        return Support::ReferenceDatabaseSQL::columnExists(db, table, column);
    }
    // Adds "isDefault" (false in every row) unless present; true when it added it.
    static bool addIsDefaultColumn(SQLite::Database& db) { return addColumn(db, "isDefault", "0"); }
    // The adders of the kind's later columns; the names of the columns added,
    // in order. A kind with more adders than "isDefault" gives its own.
    static std::vector<std::string> addMissingColumns(SQLite::Database& db) {
        if (addIsDefaultColumn(db)) return {"isDefault"};
        return {};
    }

    // True when exactly one row has the uuid (or the identifier).
    static bool exists(const Support::UUID& uuid, SQLite::Database& db) {
        return LibraryRows::exists(Rows::layout(), uuid, db);
    }
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.library->uuid(), db); }
    static bool exists(const std::string& identifier, SQLite::Database& db) {
        return LibraryRows::existsIdentifier(Rows::layout(), identifier, db);
    }

    static void insert(const Item& item, SQLite::Database& db) { insert(*item.library, db); }
    static void insert(const Library& l, SQLite::Database& db) {
        using namespace ChemistryTable;
        const auto& layout = Rows::layout();
        inSavepoint(db, "libraryWrite", [&] {
            // Targets store one above their own revision: their member step raises it.
            int64_t revision = l.revision();
            if constexpr (requires { Rows::insertRaisesRevision; })
                if (Rows::insertRaisesRevision) revision = ChemistryTable::nextRevision(revision);
            const auto own = rowValues(l, revision);
            std::string columnList = q(layout.keyColumn) + ", " + q("createdOn");
            std::string marks = "?, ?";
            std::vector<Bound> values{l.uuid().uuidString(), l.createdOn()};
            for (const auto& [column, value] : own) {
                columnList += ", " + q(column);
                marks += ", ?";
                values.push_back(value);
            }
            execute(db, "INSERT INTO " + q(table) + " (" + columnList + ") VALUES (" + marks + ")", values);
            LibraryRows::setInsertedMembers(
                layout, LibraryRows::writeMembers<typename Rows::MemberTable>(libraryMembers(l), db), l.uuid(), db);
        });
    }

    // Members, then the row with the stored revision + 1; false (nothing written) without a row.
    static bool update(const Item& item, SQLite::Database& db) { return update(*item.library, db); }
    static bool update(const Library& l, SQLite::Database& db) {
        using namespace ChemistryTable;
        const auto& layout = Rows::layout();
        const auto uuid = l.uuid();
        return inSavepoint(db, "libraryWrite", [&] {
            const auto stored = LibraryRows::revision(layout, uuid, db);
            if (!stored) return false;
            (void)LibraryRows::setMembers(
                layout, LibraryRows::writeMembers<typename Rows::MemberTable>(libraryMembers(l), db), uuid, db);
            std::string assignments;
            std::vector<Bound> values;
            if (Rows::updatesCreatedOn) {
                assignments = q("createdOn") + " = ?";
                values.emplace_back(l.createdOn());
            }
            for (const auto& [column, value] : rowValues(l, nextRevision(*stored))) {
                assignments += (assignments.empty() ? "" : ", ") + q(column) + " = ?";
                values.push_back(value);
            }
            values.emplace_back(uuid.uuidString());
            return execute(db, "UPDATE " + q(table) + " SET " + assignments + " WHERE " + q(layout.keyColumn) + " = ?",
                           values) == 1;
        });
    }

    // The library's row; its members stay in their table.
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.library->uuid()}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
        LibraryRows::deleteItems(Rows::layout(), uuids, db);
    }

    static std::vector<Item> queryAll(SQLite::Database& db) { return select(db, "", {}, true, false); }
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db) {
        auto found = select(db, " WHERE " + ChemistryTable::q(Rows::layout().keyColumn) + " = ?", {uuid.uuidString()}, true, true);
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
    }
    // The libraries of the uuids in order; uuids without a row are left out.
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
        std::vector<Item> libraries;
        for (const auto& uuid : uuids)
            if (auto found = query(uuid, db)) libraries.push_back(std::move(*found));
        return libraries;
    }
    static std::vector<Item> query(const std::string& name, SQLite::Database& db) {
        return select(db, " WHERE " + ChemistryTable::q(Rows::layout().nameColumn) + " = ?", {name}, Rows::namedReadsHaveMembers,
                      true);
    }
    static std::optional<Item> queryIdentifier(const std::string& identifier, SQLite::Database& db) {
        return queryFirst(Rows::layout().identifierColumn, identifier, db);
    }
    static std::optional<Item> queryIDLName(const std::string& nameIDL, SQLite::Database& db) {
        return queryFirst(Rows::layout().idlColumn, nameIDL, db);
    }

    // Name to uuid: of equal names the later row (laterNameWins) or the first in name order.
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db) {
        if constexpr (Rows::laterNameWins) {
            std::map<std::string, Support::UUID> dictionary;
            for (const auto& [name, key] : LibraryRows::texts(Rows::layout(), Rows::layout().nameColumn, db))
                dictionary.insert_or_assign(name, key);
            return dictionary;
        } else {
            return LibraryRows::nameDictionary(Rows::layout(), db);
        }
    }

    // The stored revision of the uuid's first row.
    static std::optional<int64_t> revision(const Support::UUID& uuid, SQLite::Database& db) {
        return LibraryRows::revision(Rows::layout(), uuid, db);
    }
    // Replaces the member list (stamps and revision + 1) without touching the
    // member table; false without a row.
    static bool setMembers(const std::vector<Support::UUID>& members, const Support::UUID& library,
                           SQLite::Database& db) {
        return LibraryRows::setMembers(Rows::layout(), members, library, db);
    }
    // The member list of every row whose uuid parses and whose list is not NULL.
    static LibraryRows::MemberLists memberLists(SQLite::Database& db) {
        return LibraryRows::memberLists(Rows::layout(), db);
    }
    // (name, uuid) of every row, sorted by name ignoring case; equal names keep their order.
    static LibraryRows::Pairs libraryNames(SQLite::Database& db) { return LibraryRows::names(Rows::layout(), db); }
    // (name, uuid) of every row, in the database's order.
    static LibraryRows::Pairs storedNames(SQLite::Database& db) {
        return LibraryRows::texts(Rows::layout(), "libraryName", db);
    }
    // (identifier, uuid) of every row, in the database's order.
    static LibraryRows::Pairs libraryIdentifiers(SQLite::Database& db) {
        return LibraryRows::identifiers(Rows::layout(), db);
    }

protected:
    static bool addColumn(SQLite::Database& db, std::string_view name,
                          std::optional<std::string_view> defaultLiteral = std::nullopt) {
        for (const auto& column : Rows::layout().columns)
            if (column.name == name) return ChemistryTable::addColumn(db, table, column, defaultLiteral);
        ChemistryTable::unsupported("no column " + std::string(name) + " in " + std::string(table));
    }

private:
    // The position of a column in the layout.
    static size_t index(std::string_view column) {
        const auto& names = Rows::layout().names;
        return size_t(std::find(names.begin(), names.end(), column) - names.begin());
    }
    static size_t membersIndex() { return index(Rows::layout().membersColumn); }

    // The row's values but "uuid" and "createdOn", with the given revision.
    static std::vector<std::pair<std::string_view, ChemistryTable::Bound>> rowValues(const Library& l,
                                                                                      int64_t revision) {
        using ChemistryTable::Bound;
        if constexpr (requires { Rows::ownValues(l, revision); }) {
            return Rows::ownValues(l, revision);
        } else {
            const auto& layout = Rows::layout();
            std::vector<std::pair<std::string_view, Bound>> values{
                {layout.nameColumn, l.name()},
                {layout.idlColumn, Bound(l.nameIDL())},
                {layout.identifierColumn, l.identifier()},
                {"version", double(l.version())},
                {"revision", revision},
                {"privateAccess", l.privateAccess()},
                {"isDefault", l.isDefault()},
                {"build", ChemistryInfo::buildNumber()},
                {layout.stampColumn, ChemistryTable::dateText(Support::Date::now())},
                {"lastRevisedBy", l.lastRevisedBy()}};
            if constexpr (requires { Rows::ownValues(l); })
                for (auto& value : Rows::ownValues(l)) values.push_back(std::move(value));
            return values;
        }
    }

    // A library of the row's values (source dataBase, no members); "createdOn",
    // "build" and a stamp other than "lastSaved" are not read.
    static std::shared_ptr<Library> libraryFrom(const ChemistryTable::RowReader& row) {
        if constexpr (requires { Rows::libraryFrom(row); }) {
            return Rows::libraryFrom(row);
        } else {
            const auto& layout = Rows::layout();
            static const std::array<size_t, 10> at{index(layout.keyColumn),          index(layout.nameColumn),
                                                   index(layout.idlColumn), index(layout.identifierColumn),
                                                   index("version"),        index("revision"),
                                                   index("privateAccess"),  index("isDefault"),
                                                   index("lastRevisedBy"),  index(layout.stampColumn)};
            auto l = std::make_shared<Library>();
            l->setSource(CatalogSource::dataBase);
            const auto parsed = Support::UUID::parse(row.text(at[0]));
            if (!parsed) row.fail(at[0], "the text is not a UUID");
            l->setUUID(*parsed);
            l->setName(row.text(at[1]));
            l->setNameIDL(row.optionalText(at[2]));
            l->setIdentifier(row.text(at[3]));
            l->setVersion(static_cast<float>(row.real(at[4])));
            l->setRevision(row.integer(at[5]));
            l->setPrivateAccess(row.boolean(at[6]));
            l->setIsDefault(row.boolean(at[7]));
            l->setLastRevisedBy(row.text(at[8]));
            if (layout.stampColumn == "lastSaved") l->setLastSaved(row.date(at[9]));
            l->setCatalogItems({});
            if constexpr (requires { Rows::readOwn(row, *l); }) Rows::readOwn(row, *l);
            return l;
        }
    }

    // The libraries of the selected rows, with their members when asked
    // (ordered by mass when `sorted` and the kind does so).
    static std::vector<Item> select(SQLite::Database& db, const std::string& where,
                                    std::initializer_list<ChemistryTable::Bound> bound, bool withMembers,
                                    bool sorted) {
        using namespace ChemistryTable;
        const auto& layout = Rows::layout();
        const size_t members = membersIndex();
        struct Row {
            std::shared_ptr<Library> library;
            std::optional<UUIDArray> members;
        };
        auto rows = selectRows(db, table, layout.names, "SELECT * FROM " + q(table) + where, bound,
                               [&](const RowReader& row) {
                                   Row r{libraryFrom(row), std::nullopt};
                                   if (withMembers && !row.isNull(members))
                                       r.members = row.decoded(members, [](const std::vector<uint8_t>& blob) {
                                           return UUIDArray::fromBlob(blob);
                                       });
                                   return r;
                               });
        std::vector<Item> libraries;
        libraries.reserve(rows.size());
        for (auto& r : rows) {
            if (r.members) {
                auto items = Rows::MemberTable::query(r.members->uuids, db);
                if constexpr (Rows::sortsMembersByMass)
                    if (sorted)
                        std::stable_sort(items.begin(), items.end(),
                                         [](const Member& a, const Member& b) { return a.mass < b.mass; });
                setLibraryMembers(*r.library, std::move(items));
            }
            Item record;
            record.library = std::move(r.library);
            libraries.push_back(std::move(record));
        }
        return libraries;
    }

    // The library of the first row whose column equals the text.
    static std::optional<Item> queryFirst(std::string_view column, const std::string& text, SQLite::Database& db) {
        const auto uuid = LibraryRows::firstUUID(Rows::layout(), column, text, db);
        if (!uuid) return std::nullopt;
        return query(*uuid, db);
    }
};

} // namespace Chemistry
