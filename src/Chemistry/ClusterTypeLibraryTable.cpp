/*
 * Stores libraries of cluster types as rows of one SQLite table, with the member list in a blob
 * column of the library's own row. The column array and Spec describe the table, and shared
 * helpers do the work from that description. Writing or reading whole libraries goes through
 * LibraryTable<Spec>, which takes from Spec the values to write and the way to build a library
 * from a row. Calls that need only keys, texts or member lists pass Spec's layout to LibraryRows
 * instead. Nothing is cached here but constant descriptions, and each call works on the database
 * handed in.
 */
#include "Chemistry/ClusterTypeLibraryTable.hpp"

#include <array>

#include "Chemistry/ChemistryInfo.hpp"
#include "Chemistry/ChemistryTable.hpp"
#include "Chemistry/ClusterTypeTable.hpp"
#include "Chemistry/LibraryRows.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = ClusterTypeLibraryTable::table;

// The enumerators are indexes into the columns array below, so both must keep the same order. If
// two entries were swapped in one place only, the code would still compile, but
// columns[isDefault], index 8, would give another column. columnCount has to stay last: it is 13
// here and sizes both arrays.
enum Id : size_t {
    uuid, createdOn, libraryName, libraryIDLName, libraryIdentifier, version, revision, privateAccess, isDefault,
    build, lastSaved, lastRevisedBy, clusterTypes, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"createdOn", "TEXT"},
    {"libraryName", "TEXT"},
    {"libraryIDLName", "TEXT", true},
    {"libraryIdentifier", "TEXT"},
    {"version", "REAL"},
    {"revision", "INTEGER"},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
    {"build", "INTEGER"},
    {"lastSaved", "TEXT"},
    {"lastRevisedBy", "TEXT"},
    {"clusterTypes", "BLOB", true},
}};

// Built from columns at compile time, so the names handed to the layout cannot drift from the
// column definitions.
constexpr std::array<std::string_view, columnCount> names = [] {
    std::array<std::string_view, columnCount> list{};
    for (size_t i = 0; i < columnCount; ++i) list[i] = columns[i].name;
    return list;
}();

struct Spec {
    using Library = ClusterTypeLibrary;
    using MemberTable = ClusterTypeTable;
    static constexpr bool sortsMembersByMass = false;
    static constexpr bool updatesCreatedOn = true;
    // The layout below gives the same member column by name, as "clusterTypes"; the index and the
    // name must be changed together.
    static constexpr size_t membersColumn = clusterTypes;
    // Built on the first call and then shared: later calls get a reference to the same object.
    static const LibraryRows::Layout& layout() {
        static const LibraryRows::Layout value{T, columns, names, "libraryIDLName", "clusterTypes", "lastSaved"};
        return value;
    }
    // The values are paired with column names, so their order need not follow Id. uuid, createdOn
    // and clusterTypes are not among them. The revision is the caller's storedRevision, not the
    // library's own, and build and lastSaved are taken afresh at each call, so the library's own
    // lastSaved is not what gets written.
    static std::vector<std::pair<std::string_view, Bound>> ownValues(const Library& l, int64_t storedRevision) {
        return {{"libraryName", l.name()},
                {"libraryIDLName", Bound(l.nameIDL())},
                {"libraryIdentifier", l.identifier()},
                {"version", double(l.version())},
                {"revision", storedRevision},
                {"privateAccess", l.privateAccess()},
                {"isDefault", l.isDefault()},
                {"build", ChemistryInfo::buildNumber()},
                {"lastSaved", dateText(Support::Date::now())},
                {"lastRevisedBy", l.lastRevisedBy()}};
    }
    // Fills a new library from its own columns only. The members, createdOn and build are not set
    // here.
    static std::shared_ptr<Library> libraryFrom(const RowReader& row) {
        auto l = std::make_shared<Library>();
        l->setSource(CatalogSource::dataBase);
        const auto parsed = Support::UUID::parse(row.text(uuid));
        // The next line dereferences parsed, so this relies on fail() not returning.
        if (!parsed) row.fail(uuid, "the text is not a UUID");
        l->setUUID(*parsed);
        l->setName(row.text(libraryName));
        l->setNameIDL(row.optionalText(libraryIDLName));
        l->setIdentifier(row.text(libraryIdentifier));
        // The column holds a double. A float widened to double for storing narrows back to exactly
        // the same value.
        l->setVersion(static_cast<float>(row.real(version)));
        l->setRevision(row.integer(revision));
        l->setPrivateAccess(row.boolean(privateAccess));
        l->setIsDefault(row.boolean(isDefault));
        l->setLastSaved(row.date(lastSaved));
        l->setLastRevisedBy(row.text(lastRevisedBy));
        return l;
    }
};

using Libraries = LibraryTable<Spec>;

} // namespace

void ClusterTypeLibraryTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void ClusterTypeLibraryTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool ClusterTypeLibraryTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool ClusterTypeLibraryTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}
// Uses the same column definition as create(), so an upgraded table and a new one declare
// isDefault alike.
bool ClusterTypeLibraryTable::addIsDefaultColumn(SQLite::Database& db) {
    return addColumn(db, T, columns[isDefault], "0");
}
// Gives the names of the columns added by this call; isDefault is the only one it can add.
std::vector<std::string> ClusterTypeLibraryTable::addMissingColumns(SQLite::Database& db) {
    if (addIsDefaultColumn(db)) return {"isDefault"};
    return {};
}

bool ClusterTypeLibraryTable::exists(const Support::UUID& key, SQLite::Database& db) {
    return LibraryRows::exists(Spec::layout(), key, db);
}
// A plain string means the library identifier here, while query() with a string looks up the name.
bool ClusterTypeLibraryTable::exists(const std::string& identifier, SQLite::Database& db) {
    return LibraryRows::existsIdentifier(Spec::layout(), identifier, db);
}
void ClusterTypeLibraryTable::insert(const ClusterTypeLibrary& library, SQLite::Database& db) { Libraries::insert(library, db); }
bool ClusterTypeLibraryTable::update(const ClusterTypeLibrary& library, SQLite::Database& db) {
    return Libraries::update(library, db);
}
void ClusterTypeLibraryTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    LibraryRows::deleteItems(Spec::layout(), uuids, db);
}
std::vector<ClusterTypeLibraryRecord> ClusterTypeLibraryTable::queryAll(SQLite::Database& db) {
    return Libraries::queryAll(db);
}
std::optional<ClusterTypeLibraryRecord> ClusterTypeLibraryTable::query(const Support::UUID& key,
                                                                       SQLite::Database& db) {
    return Libraries::query(key, db);
}
std::vector<ClusterTypeLibraryRecord> ClusterTypeLibraryTable::query(const std::vector<Support::UUID>& uuids,
                                                                     SQLite::Database& db) {
    return Libraries::query(uuids, db);
}
// Can give several records, as a name may occur in more than one row. A caller that needs the
// members can take them from clusterTypeLists().
std::vector<ClusterTypeLibraryRecord> ClusterTypeLibraryTable::query(const std::string& name, SQLite::Database& db) {
    auto found = Libraries::query(name, db);
    for (auto& record : found) record.library->setCatalogItems({}); // the look-up by name gives no members
    return found;
}
// Gives one record at most, unlike the look-up by name, which returns a list.
std::optional<ClusterTypeLibraryRecord> ClusterTypeLibraryTable::queryIdentifier(const std::string& text,
                                                                                 SQLite::Database& db) {
    return Libraries::queryFirst("libraryIdentifier", text, db);
}
std::optional<ClusterTypeLibraryRecord> ClusterTypeLibraryTable::queryIDLName(const std::string& text,
                                                                              SQLite::Database& db) {
    return Libraries::queryFirst("libraryIDLName", text, db);
}
// Libraries that share a name collapse into one entry: rows ("A", key1) and then ("A", key2) leave
// only "A" with key2, so the dictionary can be smaller than the table.
std::map<std::string, Support::UUID> ClusterTypeLibraryTable::getNameDictionary(SQLite::Database& db) {
    std::map<std::string, Support::UUID> dictionary;
    for (const auto& [name, key] : LibraryRows::texts(Spec::layout(), "libraryName", db))
        dictionary.insert_or_assign(name, key); // a later row replaces an earlier one
    return dictionary;
}
std::optional<int64_t> ClusterTypeLibraryTable::revision(const Support::UUID& key, SQLite::Database& db) {
    return LibraryRows::revision(Spec::layout(), key, db);
}
// Works from UUIDs alone, without a library object, so the values from Spec::ownValues play no
// part in this change.
bool ClusterTypeLibraryTable::setClusterTypes(const std::vector<Support::UUID>& list, const Support::UUID& library,
                                              SQLite::Database& db) {
    return LibraryRows::setMembers(Spec::layout(), list, library, db);
}
LibraryRows::MemberLists ClusterTypeLibraryTable::clusterTypeLists(SQLite::Database& db) {
    return LibraryRows::memberLists(Spec::layout(), db);
}
LibraryRows::Pairs ClusterTypeLibraryTable::libraryNames(SQLite::Database& db) {
    return LibraryRows::names(Spec::layout(), db);
}

} // namespace Chemistry
