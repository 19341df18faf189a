#include "Chemistry/CompositionTypeLibraryTable.hpp"

#include <array>

#include "Chemistry/ChemistryInfo.hpp"
#include "Chemistry/ChemistryTable.hpp"
#include "Chemistry/CompositionTypeTable.hpp"
#include "Chemistry/LibraryRows.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = CompositionTypeLibraryTable::table;

enum Id : size_t {
    uuid, createdOn, libraryName, libraryIDLName, libraryIdentifier, version, revision, build, lastSaved,
    lastRevisedBy, compositionTypes, privateAccess, isDefault, columnCount
};

constexpr std::array<Column, columnCount> columns{{
    {"uuid", "TEXT", false, true},
    {"createdOn", "TEXT"},
    {"libraryName", "TEXT"},
    {"libraryIDLName", "TEXT", true},
    {"libraryIdentifier", "TEXT"},
    {"version", "REAL"},
    {"revision", "INTEGER"},
    {"build", "INTEGER"},
    {"lastSaved", "TEXT"},
    {"lastRevisedBy", "TEXT"},
    {"compositionTypes", "BLOB", true},
    {"privateAccess", "INTEGER"},
    {"isDefault", "INTEGER"},
}};

constexpr std::array<std::string_view, columnCount> names = [] {
    std::array<std::string_view, columnCount> list{};
    for (size_t i = 0; i < columnCount; ++i) list[i] = columns[i].name;
    return list;
}();

struct Spec {
    using Library = CompositionTypeLibrary;
    using MemberTable = CompositionTypeTable;
    static constexpr bool sortsMembersByMass = false;
    static constexpr bool updatesCreatedOn = true;
    static constexpr size_t membersColumn = compositionTypes;
    static const LibraryRows::Layout& layout() {
        static const LibraryRows::Layout value{T, columns, names, "libraryIDLName", "compositionTypes", "lastSaved"};
        return value;
    }
    static std::vector<std::pair<std::string_view, Bound>> ownValues(const Library& l, int64_t storedRevision) {
        return {{"libraryName", l.name()},
                {"libraryIDLName", Bound(l.nameIDL())},
                {"libraryIdentifier", l.identifier()},
                {"version", double(l.version())},
                {"revision", storedRevision},
                {"build", ChemistryInfo::buildNumber()},
                {"lastSaved", dateText(Support::Date::now())},
                {"lastRevisedBy", l.lastRevisedBy()},
                {"privateAccess", l.privateAccess()},
                {"isDefault", l.isDefault()}};
    }
    static std::shared_ptr<Library> libraryFrom(const RowReader& row) {
        auto l = std::make_shared<Library>();
        l->setSource(CatalogSource::dataBase);
        const auto parsed = Support::UUID::parse(row.text(uuid));
        if (!parsed) row.fail(uuid, "the text is not a UUID");
        l->setUUID(*parsed);
        l->setName(row.text(libraryName));
        l->setNameIDL(row.optionalText(libraryIDLName));
        l->setIdentifier(row.text(libraryIdentifier));
        l->setVersion(static_cast<float>(row.real(version)));
        l->setRevision(row.integer(revision));
        l->setLastSaved(row.date(lastSaved));
        l->setLastRevisedBy(row.text(lastRevisedBy));
        l->setPrivateAccess(row.boolean(privateAccess));
        l->setIsDefault(row.boolean(isDefault));
        l->setCatalogItems({});
        return l;
    }
};

using Libraries = LibraryTable<Spec>;

} // namespace

void CompositionTypeLibraryTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void CompositionTypeLibraryTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool CompositionTypeLibraryTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool CompositionTypeLibraryTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}
bool CompositionTypeLibraryTable::addIsDefaultColumn(SQLite::Database& db) {
    return addColumn(db, T, columns[isDefault], "0");
}
std::vector<std::string> CompositionTypeLibraryTable::addMissingColumns(SQLite::Database& db) {
    if (addIsDefaultColumn(db)) return {"isDefault"};
    return {};
}
bool CompositionTypeLibraryTable::exists(const Support::UUID& key, SQLite::Database& db) {
    return LibraryRows::exists(Spec::layout(), key, db);
}
bool CompositionTypeLibraryTable::exists(const std::string& identifier, SQLite::Database& db) {
    return LibraryRows::existsIdentifier(Spec::layout(), identifier, db);
}
void CompositionTypeLibraryTable::insert(const CompositionTypeLibrary& library, SQLite::Database& db) {
    Libraries::insert(library, db);
}
bool CompositionTypeLibraryTable::update(const CompositionTypeLibrary& library, SQLite::Database& db) {
    return Libraries::update(library, db);
}
void CompositionTypeLibraryTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    LibraryRows::deleteItems(Spec::layout(), uuids, db);
}
std::vector<CompositionTypeLibraryRecord> CompositionTypeLibraryTable::queryAll(SQLite::Database& db) {
    return Libraries::queryAll(db);
}
std::optional<CompositionTypeLibraryRecord> CompositionTypeLibraryTable::query(const Support::UUID& key,
                                                                               SQLite::Database& db) {
    return Libraries::query(key, db);
}
std::vector<CompositionTypeLibraryRecord> CompositionTypeLibraryTable::query(const std::vector<Support::UUID>& uuids,
                                                                             SQLite::Database& db) {
    return Libraries::query(uuids, db);
}
std::vector<CompositionTypeLibraryRecord> CompositionTypeLibraryTable::query(const std::string& name,
                                                                             SQLite::Database& db) {
    return Libraries::query(name, db);
}
std::optional<CompositionTypeLibraryRecord> CompositionTypeLibraryTable::queryIdentifier(const std::string& text,
                                                                                         SQLite::Database& db) {
    return Libraries::queryFirst("libraryIdentifier", text, db);
}
std::optional<CompositionTypeLibraryRecord> CompositionTypeLibraryTable::queryIDLName(const std::string& text,
                                                                                      SQLite::Database& db) {
    return Libraries::queryFirst("libraryIDLName", text, db);
}
std::map<std::string, Support::UUID> CompositionTypeLibraryTable::getNameDictionary(SQLite::Database& db) {
    return LibraryRows::nameDictionary(Spec::layout(), db);
}
std::optional<int64_t> CompositionTypeLibraryTable::revision(const Support::UUID& key, SQLite::Database& db) {
    return LibraryRows::revision(Spec::layout(), key, db);
}
bool CompositionTypeLibraryTable::setCompositionTypes(const std::vector<Support::UUID>& list,
                                                      const Support::UUID& library, SQLite::Database& db) {
    return LibraryRows::setMembers(Spec::layout(), list, library, db);
}
LibraryRows::MemberLists CompositionTypeLibraryTable::compositionTypeLists(SQLite::Database& db) {
    return LibraryRows::memberLists(Spec::layout(), db);
}
LibraryRows::Pairs CompositionTypeLibraryTable::libraryNames(SQLite::Database& db) {
    return LibraryRows::names(Spec::layout(), db);
}
LibraryRows::Pairs CompositionTypeLibraryTable::libraryIdentifiers(SQLite::Database& db) {
    return LibraryRows::identifiers(Spec::layout(), db);
}

} // namespace Chemistry
