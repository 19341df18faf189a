#include "Chemistry/LineTypeLibraryTable.hpp"

#include "Chemistry/ChemistryInfo.hpp"
#include "Chemistry/ChemistryTable.hpp"
#include "Chemistry/ClusterTypeLibrary.hpp"
#include "Chemistry/LibraryRows.hpp"
#include "Chemistry/LineTypeLibraryTableColumns.hpp"
#include "Chemistry/LineTypeTable.hpp"

namespace Chemistry {

using namespace ChemistryTable;
using namespace LineTypeLibraryColumns;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = LineTypeLibraryTable::table;

struct Spec {
    using Library = LineTypeLibrary;
    using MemberTable = LineTypeTable;
    static constexpr bool sortsMembersByMass = true;
    static constexpr bool updatesCreatedOn = false;
    static constexpr size_t membersColumn = lineTypes;
    static const LibraryRows::Layout& layout() {
        static const LibraryRows::Layout value{T, columns, names, "idlLibraryName", "lineTypes", "updatedAt"};
        return value;
    }
    static std::vector<std::pair<std::string_view, Bound>> ownValues(const Library& l, int64_t storedRevision) {
        return {{"libraryName", l.name()},
                {"idlLibraryName", Bound(l.nameIDL())},
                {"libraryIdentifier", l.identifier()},
                {"version", double(l.version())},
                {"revision", storedRevision},
                {"privateAccess", l.privateAccess()},
                {"isDefault", l.isDefault()},
                {"build", ChemistryInfo::buildNumber()},
                {"updatedAt", dateText(Support::Date::now())},
                {"lastRevisedBy", l.lastRevisedBy()},
                {"catalogIsotopes", l.catalogIsotopes()},
                {"clusterCatalogUUID", Bound(uuidText(l.clusterCatalogUUID()))},
                {"clusterCatalogName", l.clusterCatalogName()},
                {"clusterCatalogNameIDL", Bound(l.clusterCatalogNameIDL())},
                {"clusterCatalogIdentifier", l.clusterCatalogIdentifier()},
                {"clusterCatalogRevision", l.clusterCatalogRevision()}};
    }
    static std::shared_ptr<Library> libraryFrom(const RowReader& row) {
        auto l = std::make_shared<Library>();
        l->setSource(CatalogSource::dataBase);
        const auto parsed = Support::UUID::parse(row.text(uuid));
        if (!parsed) row.fail(uuid, "the text is not a UUID");
        l->setUUID(*parsed);
        l->setName(row.text(libraryName));
        l->setNameIDL(row.optionalText(idlLibraryName));
        l->setIdentifier(row.text(libraryIdentifier));
        l->setVersion(static_cast<float>(row.real(version)));
        l->setRevision(row.integer(revision));
        l->setPrivateAccess(row.boolean(privateAccess));
        l->setIsDefault(row.boolean(isDefault));
        l->setLastRevisedBy(row.text(lastRevisedBy));
        l->setCatalogIsotopes(row.boolean(catalogIsotopes));
        const auto cluster = row.optionalText(clusterCatalogUUID);
        const auto clusterUUID = cluster ? Support::UUID::parse(*cluster) : std::nullopt;
        l->setClusterCatalogUUID(clusterUUID.value_or(ClusterTypeLibrary::defaultUUID()));
        l->setClusterCatalogName(row.text(clusterCatalogName));
        l->setClusterCatalogNameIDL(row.optionalText(clusterCatalogNameIDL));
        l->setClusterCatalogIdentifier(row.text(clusterCatalogIdentifier));
        l->setClusterCatalogRevision(row.integer(clusterCatalogRevision));
        return l;
    }
};

using Libraries = LibraryTable<Spec>;
const LibraryRows::Layout& layout() { return Spec::layout(); }

} // namespace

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

bool LineTypeLibraryTable::exists(const Support::UUID& key, SQLite::Database& db) {
    return LibraryRows::exists(layout(), key, db);
}
bool LineTypeLibraryTable::exists(const std::string& identifier, SQLite::Database& db) {
    return LibraryRows::existsIdentifier(layout(), identifier, db);
}
void LineTypeLibraryTable::insert(const LineTypeLibrary& library, SQLite::Database& db) {
    Libraries::insert(library, db);
}
bool LineTypeLibraryTable::update(const LineTypeLibrary& library, SQLite::Database& db) {
    return Libraries::update(library, db);
}
void LineTypeLibraryTable::deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
    LibraryRows::deleteItems(layout(), uuids, db);
}
std::vector<LineTypeLibraryRecord> LineTypeLibraryTable::queryAll(SQLite::Database& db) {
    return Libraries::queryAll(db);
}
std::optional<LineTypeLibraryRecord> LineTypeLibraryTable::query(const Support::UUID& key, SQLite::Database& db) {
    return Libraries::query(key, db);
}
std::vector<LineTypeLibraryRecord> LineTypeLibraryTable::query(const std::vector<Support::UUID>& uuids,
                                                               SQLite::Database& db) {
    return Libraries::query(uuids, db);
}
std::vector<LineTypeLibraryRecord> LineTypeLibraryTable::query(const std::string& name, SQLite::Database& db) {
    return Libraries::query(name, db);
}
std::optional<LineTypeLibraryRecord> LineTypeLibraryTable::queryIdentifier(const std::string& text,
                                                                           SQLite::Database& db) {
    return Libraries::queryFirst("libraryIdentifier", text, db);
}
std::optional<LineTypeLibraryRecord> LineTypeLibraryTable::queryIDLName(const std::string& text,
                                                                        SQLite::Database& db) {
    return Libraries::queryFirst("idlLibraryName", text, db);
}
std::map<std::string, Support::UUID> LineTypeLibraryTable::getNameDictionary(SQLite::Database& db) {
    return LibraryRows::nameDictionary(layout(), db);
}
std::optional<int64_t> LineTypeLibraryTable::revision(const Support::UUID& key, SQLite::Database& db) {
    return LibraryRows::revision(layout(), key, db);
}
bool LineTypeLibraryTable::setLineTypes(const std::vector<Support::UUID>& list, const Support::UUID& library,
                                        SQLite::Database& db) {
    return LibraryRows::setMembers(layout(), list, library, db);
}
LibraryRows::MemberLists LineTypeLibraryTable::lineTypeLists(SQLite::Database& db) {
    return LibraryRows::memberLists(layout(), db);
}
LibraryRows::Pairs LineTypeLibraryTable::libraryNames(SQLite::Database& db) { return LibraryRows::names(layout(), db); }
LibraryRows::Pairs LineTypeLibraryTable::libraryIdentifiers(SQLite::Database& db) {
    return LibraryRows::identifiers(layout(), db);
}
void LineTypeLibraryTable::writeMembers(const std::vector<LineType>& list, const Support::UUID& library,
                                        SQLite::Database& db) {
    LibraryRows::setInsertedMembers(layout(), LibraryRows::writeMembers<LineTypeTable>(list, db), library, db);
}

} // namespace Chemistry
