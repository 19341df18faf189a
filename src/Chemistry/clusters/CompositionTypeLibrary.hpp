#pragma once
// The catalog of dust composition classes. One of the chemistry catalog
// kinds (TypeCatalog.hpp). Every library made here holds a type of class
// number 0 ("Unidentified"); a fresh library holds the default content:
// "Unidentified" and the ice and silicate classes 1 to 3.
//
// Keyed form: "uuid", "createdOn", "name", "identifier", "version",
// "revision", "nameIDL" (null when absent), "lastSaved", "lastRevisedBy",
// "catalogItems", "privateAccess", "isDefault"; "uuid", "createdOn",
// "nameIDL" and the two flags may be missing.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Chemistry/clusters/CompositionType.hpp"
#include "Chemistry/catalogs/Catalog.hpp"

namespace Chemistry {

struct CatalogLoadTexts;

class CompositionTypeLibrary : public Catalog<CompositionTypeLibrary> {
public:
    static constexpr std::string_view typeName = "CompositionTypeLibrary";
    static constexpr std::string_view displayName = "Composition Type Catalog";
    static constexpr std::string_view defaultName = "Default";
    static constexpr float formatVersion = 3.0f;
    static constexpr std::string_view writerPrefix = "Failed to archive at ";
    static constexpr std::string_view readerPrefix = "Failed to unarchive from ";
    // Archives of older versions hold the catalog object under this class name.
    static constexpr std::string_view legacyClassName = "Event.CompositionTypeLibrary";
    static constexpr std::string_view directoryPhrase = " composition types libraries does not exist!";
    static constexpr int saveSite = 277;
    static constexpr int saveArchiveSite = 284;
    static constexpr std::string_view saveArchivePhrase = " composition types libraries ";
    static constexpr std::string_view savedLine = " Saved composition types libraries <{} - {}>";
    static constexpr std::string_view updateLine = " Update composition types libraries {} ({}) in data base";
    static constexpr std::string_view deletedLine = "Deleted composition types library {}";
    static constexpr std::string_view deleteFailedLine = "Failed to delete composition types library {}";
    static constexpr std::string_view nilDeleteText = " Composition types library object to delete is nil!";
    static constexpr int nilDeleteSite = 377;
    static constexpr int missingDeleteSite = 382;
    static constexpr std::string_view missingDeletePhrase = " Composition types library ";

    static const Support::UUID& defaultUUID();

    // The default content, named "Default", revision 1, a new UUID.
    CompositionTypeLibrary();
    // The given items, with the reserved type added when none has number 0.
    explicit CompositionTypeLibrary(std::vector<CompositionType> items);
    static std::shared_ptr<CompositionTypeLibrary> copying(const CompositionTypeLibrary& other, bool keepUUID);
    // What copies and reads start from: no items but the reserved type.
    static std::shared_ptr<CompositionTypeLibrary> blank();
    // The type of class number 0 that a library without one gets (plain red).
    static CompositionType unidentifiedType();

    std::vector<CompositionType> catalogItems() const { return catalogItems_.read(); }
    void setCatalogItems(std::vector<CompositionType> value) { catalogItems_.write(std::move(value)); }

    void copyFrom(const CompositionTypeLibrary& other);
    static std::span<const CatalogField<CompositionTypeLibrary>> codingFields();
    // The catalog object of an older version's archive (LegacyArchives.cpp).
    static std::shared_ptr<CompositionTypeLibrary> fromLegacyArchive(const Support::KeyedArchiveObject& object);

    // "Unidentified" (system blue) and ICE TYPE 1-3, SILICATE TYPE 1-3;
    // "Default", a new identifier, version 3.0, revision 1.
    void loadDefault();
    void upgrade() {}

    // Loading from the reference database or the archives; the default
    // content for no UUID or the name "Default".
    void load(const std::optional<Support::UUID>& uuid, bool archive);
    void load(const std::string& name, const std::optional<std::string>& producer, bool archive);
    void loadIdentifier(const std::string& identifier, bool archive);
    void load(const CatalogPath& path) { Operations::load(*this, path); }
    static std::vector<CatalogEntry> catalogs(bool archive) { return Operations::catalogList(archive); }
    static std::vector<std::string> catalogNames(bool archive);
    static bool exists(const std::optional<Support::UUID>& uuid, bool archive);
    void reload(bool archive) { load(std::optional(uuid()), archive); }
    // The stored catalog of the UUID copied into a fresh one (fresh when none
    // is stored); none for no UUID.
    static std::shared_ptr<CompositionTypeLibrary> fromDataBase(const std::optional<Support::UUID>& uuid);
    // (name, uuid) of every stored catalog in the database's order; the
    // archives cannot be listed so.
    static std::vector<CatalogEntry> catalogList(bool dataBase);
    // Saves again the archives written in an older format than the current one.
    static void upgradeArchives();

    // Look-ups on one snapshot of the items.
    std::vector<std::string> compositionTypeNames() const;
    size_t itemCount() const { return catalogItems().size(); }
    // Class number 0 never matches.
    std::optional<CompositionType> compositionType(int64_t typeId) const;
    std::optional<CompositionType> compositionTypeByDatabaseID(int64_t dbID) const;
    std::optional<int64_t> typeIdByDatabaseID(int64_t dbID) const;
    std::optional<CompositionType> compositionType(const std::string& name) const;
    int64_t typeId(const std::string& name) const;               // -1 when none
    std::string name(int64_t typeId) const;                      // "Unidentified" when none
    Color color(int64_t typeId) const;                           // white when none
    std::string typeDescription(int64_t typeId) const;           // "No Composition Type has been assigned yet"
    using CatalogProperties::name;

    // The reference database's half (CatalogDatabase.hpp): the stored
    // catalog of a UUID or a name, the existence test, the name index, and
    // writing and deleting this catalog's row (each nothing without a database).
    static const CatalogLoadTexts& loadTexts();
    static std::shared_ptr<CompositionTypeLibrary> fetch(const std::optional<Support::UUID>& uuid);
    static std::shared_ptr<CompositionTypeLibrary> fetch(const std::string& name);
    static bool exists(const std::optional<Support::UUID>& uuid);
    static std::map<std::string, Support::UUID> nameDictionary();
    void upsertRow() const;
    void deleteRows() const;
    // The same, failures as TypeCatalogError, for the shared catalog operations.
    void saveToDatabase();
    void deleteFromDatabase() const;
    static std::map<std::string, Support::UUID> databaseCatalogs();

private:
    friend struct CatalogCoding<CompositionTypeLibrary>;
    // A library read keeps its items and gets the reserved type when none has number 0.
    void finishDecoding() { ensureUnidentifiedType(); }
    void ensureUnidentifiedType();
    Synchronized<std::vector<CompositionType>> catalogItems_;
};

} // namespace Chemistry
