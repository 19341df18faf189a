#pragma once
// The cluster catalog: a named, versioned list of cluster types. One of the
// chemistry catalog kinds (TypeCatalog.hpp); its built-in default catalog
// holds those of the three built-in cluster types that the look-up finds and
// is never saved or deleted.
//
// Keyed form: "uuid", "createdOn", "name", "identifier", "version",
// "revision", "lastSaved", "lastRevisedBy", "nameIDL" (null when absent),
// "privateAccess", "catalogItems", "isDefault". Reading: "name",
// "identifier", "version" and "catalogItems" are required; a missing
// "revision" reads as 1, "lastSaved" as now, "uuid" as a fresh one,
// "createdOn" as this machine's identifier.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/catalogs/Catalog.hpp"

namespace Chemistry {

struct CatalogLoadTexts;

class ClusterTypeLibrary : public Catalog<ClusterTypeLibrary> {
public:
    static constexpr std::string_view typeName = "ClusterTypeLibrary";
    static constexpr std::string_view displayName = "Cluster Catalog";
    static constexpr std::string_view defaultName = "Default";
    static constexpr float formatVersion = 3.0f;
    static constexpr std::string_view writerPrefix = "Failed to archive at ";
    static constexpr std::string_view readerPrefix = "Failed to unarchive from ";
    // Archives of older versions hold the catalog object under this class name.
    static constexpr std::string_view legacyClassName = "LineType.ClusterTypeLibrary";
    static constexpr std::string_view directoryPhrase = " cluster type libraries does not exist!";
    static constexpr int saveSite = 274;
    static constexpr std::string_view savedLine = "Saved cluster type library <{} - {}>";
    static constexpr std::string_view updateLine = "Update cluster type library {} ({}) in data base";
    static constexpr bool keepsDefaultUnsaved = true;
    static constexpr bool listsDefaultFirst = true;
    static constexpr std::string_view deletedLine = "Deleted cluster type library {}";
    static constexpr std::string_view deleteFailedLine = "Failed to delete cluster type library {}";
    static constexpr std::string_view nilDeleteText = " Cluster type library object to delete is nil!";
    static constexpr int nilDeleteSite = 365;
    static constexpr int missingDeleteSite = 372;
    static constexpr std::string_view missingDeletePhrase = " Cluster type library ";

    static const Support::UUID& defaultUUID();
    // The built-in default catalog, made on first use.
    static std::shared_ptr<ClusterTypeLibrary> defaultLibrary();

    // A fresh catalog named "New Catalog".
    ClusterTypeLibrary();
    // The stored catalog of the UUID copied into a fresh one (fresh when none
    // is stored); none for no UUID.
    static std::shared_ptr<ClusterTypeLibrary> fromDatabase(const std::optional<Support::UUID>& uuid);
    // A catalog with another's values; a new UUID unless kept; source dataBase.
    static std::shared_ptr<ClusterTypeLibrary> copying(const ClusterTypeLibrary& other, bool keepUUID);

    std::vector<ClusterType> catalogItems() const { return catalogItems_.read(); }
    void setCatalogItems(std::vector<ClusterType> value) { catalogItems_.write(std::move(value)); }

    void copyFrom(const ClusterTypeLibrary& other);
    static std::span<const CatalogField<ClusterTypeLibrary>> codingFields();
    // The catalog object of an older version's archive (LegacyArchives.cpp).
    static std::shared_ptr<ClusterTypeLibrary> fromLegacyArchive(const Support::KeyedArchiveObject& object);

    // The built-in cluster types found, "Default", a new identifier, version 3.0.
    void loadDefault();
    void upgrade() {}

    // Loading from the reference database or the archives; the default
    // catalog for no UUID, the default UUID or the name "Default".
    void load(const std::optional<Support::UUID>& uuid, bool archive);
    void load(const std::string& name, const std::optional<std::string>& producer, bool archive);
    void loadIdentifier(const std::string& identifier, bool archive);
    void load(const CatalogPath& path) { Operations::load(*this, path); }
    // "Default" first, then the names.
    static std::vector<std::string> catalogNames(bool archive);
    // ("Default", defaultUUID) first, then the catalogs.
    static std::vector<CatalogEntry> catalogs(bool archive) { return Operations::catalogList(archive); }

    // "Unknown" → 0, then each item's name → its position + 1 (the later of equal names).
    std::map<std::string, int64_t> nameIndexDictionary() const;
    // The first item whose cluster, ion and molecule line types have the given formulas.
    std::optional<ClusterType> clusterType(const LineType& cluster, const LineType& ion,
                                           const std::optional<LineType>& molecule) const;
    std::optional<ClusterType> clusterType(const std::string& clusterFormula,
                                           const std::optional<std::string>& moleculeFormula,
                                           const std::string& ionFormula) const;

    // The reference database's half (CatalogDatabase.hpp): the stored
    // catalog of a UUID or a name, the existence test, the name index, and
    // writing and deleting this catalog's row (each nothing without a database).
    static const CatalogLoadTexts& loadTexts();
    static std::shared_ptr<ClusterTypeLibrary> fetch(const std::optional<Support::UUID>& uuid);
    static std::shared_ptr<ClusterTypeLibrary> fetch(const std::string& name);
    static bool exists(const std::optional<Support::UUID>& uuid);
    static std::map<std::string, Support::UUID> nameDictionary();
    void upsertRow() const;
    void deleteRows() const;
    // The same, failures as TypeCatalogError, for the shared catalog operations.
    void saveToDatabase();
    void deleteFromDatabase() const;
    static std::map<std::string, Support::UUID> databaseCatalogs();

private:
    Synchronized<std::vector<ClusterType>> catalogItems_;
};

} // namespace Chemistry
