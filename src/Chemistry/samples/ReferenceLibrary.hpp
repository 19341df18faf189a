#pragma once
// The catalog of bibliographic references: a named, versioned, ordered list
// of `Reference` records. One of the chemistry catalog kinds
// (TypeCatalog.hpp), but one that lives only in the reference database
// ("ReferenceLibraryTable", its references rows of "Reference"): it has no
// file identifier, no IDL name and no built-in default catalog, so
// `identifier()` is always empty, `nameIDL()` always absent and `source()`
// always dataBase (setting them does nothing), and `defaultUUID()` is a new
// UUID on every call. There is no making a library from an archive URL and no
// archiving by path; `archive` and `unarchive` write and read the catalog's
// archive file.
//
// Keyed form: "id", "name", "version", "revision", "lastSaved",
// "lastRevisedBy", "references", "privateAccess", "isDefault", "createdOn";
// the last three may be missing (false, false, this machine).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/catalogs/CodingKeyTable.hpp"
#include "Chemistry/samples/Reference.hpp"
#include "Chemistry/catalogs/Catalog.hpp"

namespace Chemistry {

class ReferenceLibrary : public Catalog<ReferenceLibrary> {
public:
    static constexpr std::string_view typeName = "ReferenceLibrary";
    static constexpr std::string_view displayName = "Reference Catalog";
    static constexpr std::string_view defaultName = "Default";
    static constexpr float formatVersion = 1.4f;
    static constexpr std::string_view writerPrefix = "Failed to archive at ";
    static constexpr std::string_view readerPrefix = "Failed to unarchive from ";
    static constexpr std::string_view directoryPhrase = " reference libraries does not exist!";
    static constexpr int saveSite = 0;
    static constexpr std::string_view savedLine = " Saved reference libraries <{} - {}>";
    static constexpr std::string_view updateLine = " Update reference libraries {} ({}) in data base";
    static constexpr std::string_view deletedLine = "Deleted Reference library {}";
    static constexpr std::string_view deleteFailedLine = "Failed to delete Reference library {}";
    static constexpr std::string_view nilDeleteText = " Reference library object to delete is nil!";
    static constexpr int nilDeleteSite = 67;
    static constexpr int missingDeleteSite = 0;
    static constexpr std::string_view missingDeletePhrase = " Reference library ";
    static constexpr CodingKeyTable<10> codingKeys{{{
        {"id", 0}, {"name", 2}, {"version", 3}, {"revision", 4}, {"lastSaved", 5}, {"lastRevisedBy", 6},
        {"privateAccess", 7}, {"createdOn", 8}, {"references", 9}, {"isDefault", 10},
    }}};

    // A new UUID on every call: there is no default reference library.
    static Support::UUID defaultUUID() { return Support::UUID(); }

    // "Untitled", version 1.4, revision 0, no references, a new id.
    ReferenceLibrary();
    ReferenceLibrary(Support::UUID id, std::string name, float version, int64_t revision, Support::Date lastSaved,
                     std::string lastRevisedBy, bool privateAccess, bool isDefault,
                     std::optional<std::string> createdOn, std::vector<Reference> references);

    Support::UUID id() const { return uuid(); }
    std::vector<Reference> references() const { return references_.read(); }
    void setReferences(std::vector<Reference> value) { references_.write(std::move(value)); }

    // Fixed for a database catalog.
    CatalogSource source() const { return CatalogSource::dataBase; }
    void setSource(CatalogSource) {}
    std::optional<std::string> nameIDL() const { return std::nullopt; }
    void setNameIDL(std::optional<std::string>) {}
    std::string identifier() const { return {}; }
    void setIdentifier(std::string) {}

    // Takes the other's id, name, version, revision, last save, producer and
    // references; keeps its own flags and machine.
    void copyFrom(const ReferenceLibrary& other);
    // copy(): a fresh library with this one's values: same id, neither private nor default, this machine.
    static std::span<const CatalogField<ReferenceLibrary>> codingFields();

    void loadDefault() {}
    void upgrade() {}

    // Fills this library from its database row; nothing for no UUID;
    // "Reference <uuid> is not in data base" without a row or a database.
    void load(const std::optional<Support::UUID>& uuid);
    // A library loaded by `load` (errors pass through).
    static std::shared_ptr<ReferenceLibrary> make(const std::optional<Support::UUID>& uuid, bool archive);
    // None for no UUID; a fresh library filled from the row when there is one, else left empty.
    static std::shared_ptr<ReferenceLibrary> fromDatabase(const std::optional<Support::UUID>& uuid);

    // Version 1.4, revision + 1, saved now by the producer; then the row
    // written when a database is set. The archive flag is not used.
    void save(const std::optional<std::string>& producer, bool archive = false);
    void saveToDatabase() const;
    // The library's rows removed (nothing without a database); a failure is logged and reported.
    static void deleteCatalog(const ReferenceLibrary* catalog, bool archive = false);
    void deleteFromDatabase() const;
    // (name, UUID) of the stored libraries by name, whatever the flag.
    static std::vector<CatalogEntry> catalogs(bool archive = false);
    static std::map<std::string, Support::UUID> databaseCatalogs();
    static std::vector<std::string> referenceNames();

    void load(const CatalogPath& path) { Operations::load(*this, path); }
    void loadArchive(const std::string& name, const std::optional<std::string>& producer) {
        Operations::loadArchive(*this, name, producer);
    }
    static std::vector<std::string> archivedNames() { return Operations::archivedNames(); }

    // The row operations on the reference database (none without one).
    static bool exists(const std::optional<Support::UUID>& uuid);
    static std::shared_ptr<ReferenceLibrary> fetch(const Support::UUID& uuid);
    static std::shared_ptr<ReferenceLibrary> fetch(const std::string& name);
    static std::map<std::string, Support::UUID> nameDictionary();
    void upsertRow() const;
    void deleteRows() const;

private:
    Synchronized<std::vector<Reference>> references_;
};

} // namespace Chemistry
