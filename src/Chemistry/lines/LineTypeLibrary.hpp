#pragma once
// A line catalog: the spectral line types against which the lines of a mass
// spectrum are identified, with the description of the cluster catalog its
// line types refer to. One of the chemistry catalog kinds: its archive files
// live in the project's "LineTypeLibrary" directory (TypeCatalog.hpp).
//
// Keyed form: "name", "identifier", "version", "catalogIsotopes", "nameIDL"
// (null when absent), "revision", "lastSaved", "lastRevisedBy",
// "clusterCatalogUUID", "clusterCatalogName", "clusterCatalogNameIDL" (both
// null when absent), "clusterCatalogIdentifier", "clusterCatalogRevision",
// "catalogItems", "uuid", "createdOn", "privateAccess", "isDefault", written
// in that order. Reading: "uuid" missing gives a fresh one, "createdOn"
// missing this machine's identifier, "privateAccess" and "isDefault" missing
// false; every other key is required. `source` and the loaded cluster
// catalog are never coded.
//
// In the reference database a line catalog is a row of "LineTypeLibrary"
// with its line types in "LineType" (LineTypeLibraryTable.hpp).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/catalogs/Catalog.hpp"

namespace Chemistry {

class ClusterTypeLibrary;
struct CatalogLoadTexts;

class LineTypeLibrary : public Catalog<LineTypeLibrary> {
public:
    // The kind's constants.
    static constexpr std::string_view typeName = "LineTypeLibrary";
    static constexpr std::string_view displayName = "Line Catalog";
    static constexpr std::string_view defaultName = "Default";
    static constexpr float formatVersion = 3.2f;
    static constexpr std::string_view writerPrefix = "Failed to archive at ";
    static constexpr std::string_view readerPrefix = "Failed to unarchive data from ";
    // Archives of older versions hold the catalog object under this class name.
    static constexpr std::string_view legacyClassName = "LineType.LineTypeLibrary";
    static constexpr std::string_view saveOperation = "archive(producer:)";
    static constexpr std::string_view directoryPhrase = " catalogs does not exist!";
    static constexpr int saveSite = 468;
    static constexpr std::string_view savedLine = " Saved catalog <{} - {}>";
    static constexpr std::string_view updateLine = " Update line type libray {} ({}) in data base";
    // The identifier names the archive file; a database save leaves it as it is.
    static constexpr bool identifierNamesArchiveOnly = true;
    static constexpr std::string_view deletedLine = "Deleted line type library {}";
    static constexpr std::string_view deleteFailedLine = "Failed to delete line type library {}";
    static constexpr std::string_view nilDeleteText = " Line type library object to delete is nil!";
    static constexpr int nilDeleteSite = 537;
    static constexpr int missingDeleteSite = 542;
    static constexpr std::string_view missingDeletePhrase = " Line type library ";

    static const Support::UUID& defaultUUID();

    // A fresh library: "Untitled", no items, version 3.2, a new UUID.
    LineTypeLibrary();
    // With true: the default line library, named "Default", with a new identifier.
    explicit LineTypeLibrary(bool defaultItems);
    // A library with another's values; a new UUID unless kept. The loaded
    // cluster catalog is not carried over.
    static std::shared_ptr<LineTypeLibrary> copying(const LineTypeLibrary& other, bool keepingUUID);

    std::vector<LineType> catalogItems() const { return *catalogItems_.read(); }
    void setCatalogItems(std::vector<LineType> value) {
        catalogItems_.write(std::make_shared<const std::vector<LineType>>(std::move(value)));
    }
    // The items without copying them: a list that never changes (setting
    // new items replaces it), so one pointer stands for one set of items.
    std::shared_ptr<const std::vector<LineType>> sharedCatalogItems() const { return catalogItems_.read(); }
    bool catalogIsotopes() const { return catalogIsotopes_.read(); }
    void setCatalogIsotopes(bool value) { catalogIsotopes_.write(value); }
    std::optional<Support::UUID> clusterCatalogUUID() const { return clusterCatalogUUID_.read(); }
    void setClusterCatalogUUID(std::optional<Support::UUID> value) { clusterCatalogUUID_.write(value); }
    std::string clusterCatalogName() const { return clusterCatalogName_.read(); }
    void setClusterCatalogName(std::string value) { clusterCatalogName_.write(std::move(value)); }
    std::optional<std::string> clusterCatalogNameIDL() const { return clusterCatalogNameIDL_.read(); }
    void setClusterCatalogNameIDL(std::optional<std::string> value) { clusterCatalogNameIDL_.write(std::move(value)); }
    std::string clusterCatalogIdentifier() const { return clusterCatalogIdentifier_.read(); }
    void setClusterCatalogIdentifier(std::string value) { clusterCatalogIdentifier_.write(std::move(value)); }
    int64_t clusterCatalogRevision() const { return clusterCatalogRevision_.read(); }
    void setClusterCatalogRevision(int64_t value) { clusterCatalogRevision_.write(value); }
    std::shared_ptr<ClusterTypeLibrary> clusterTypeLibrary() const { return clusterTypeLibrary_.read(); }
    void setClusterTypeLibrary(std::shared_ptr<ClusterTypeLibrary> value) { clusterTypeLibrary_.write(std::move(value)); }

    // Every stored value but the loaded cluster catalog (line types as values).
    void copyFrom(const LineTypeLibrary& other);
    static std::span<const CatalogField<LineTypeLibrary>> codingFields();
    // The catalog object of an older version's archive (LegacyArchives.cpp).
    static std::shared_ptr<LineTypeLibrary> fromLegacyArchive(const Support::KeyedArchiveObject& object);

    // The default line library: its line types, "Default", version 3.2, and
    // (loadDefault) a new identifier. A missing or unreadable resource throws
    // ChemistryError and leaves the library as it was.
    void loadDefault();
    void loadDefaultLibrary();
    // Reads the default-library resource at `path`; unusable entries are skipped.
    static std::vector<LineType> defaultLibraryItems(const std::filesystem::path& path);

    // Loading from the reference database or the archives.
    // With `withClusters`, the linked cluster catalog is then loaded from the
    // same place (for a catalog file: from the archives).
    void load(const std::optional<Support::UUID>& uuid, bool archive, bool withClusters = false);
    void load(const std::string& name, const std::optional<std::string>& producer, bool archive,
              bool withClusters = false);
    void loadIdentifier(const std::string& identifier, bool archive, bool withClusters = false);
    void load(const CatalogPath& path, bool withClusters = false);

    // The cluster catalog of that name ("Default": a new empty catalog with
    // the default UUID, nothing loaded); a failure leaves no catalog loaded.
    void loadClusterTypeLibrary(const std::string& name);
    // The cluster catalog the stored UUID names, its name, IDL name,
    // identifier and revision copied; the default UUID gives a new empty
    // catalog. A failure changes nothing.
    void linkClusterTypeLibrary(bool archive);
    // The row and, through it, the line types; the line-type cache is emptied.
    void saveToDatabase();
    void deleteFromDatabase() const;
    static std::map<std::string, Support::UUID> databaseCatalogs();
    // Loads this catalog again by its UUID, then links its cluster catalog.
    void reload(bool archive);
    // Each line type replaced by its one stored counterpart (by molecule, or
    // by descriptive string for an unknown structure); one with none or
    // several stays, marked as used in this catalog, and is logged.
    void updateFromReferenceDatabase();

    // The reference database's half (CatalogDatabase.hpp), each nothing
    // without a database.
    static const CatalogLoadTexts& loadTexts();
    static std::shared_ptr<LineTypeLibrary> libraryFromDataBase(const std::optional<Support::UUID>& uuid);
    static std::shared_ptr<LineTypeLibrary> libraryFromDataBase(const std::string& name);
    static bool existsInDataBase(const std::optional<Support::UUID>& uuid);
    static std::map<std::string, Support::UUID> dataBaseNameDictionary();
    static std::shared_ptr<LineTypeLibrary> fromDataBase(const std::optional<Support::UUID>& uuid);
    void updateInDataBase() const;
    void deleteFromDataBase() const;

    // Logs the migration of an older library and repairs its atoms.
    void upgrade();
    void fixAtoms();

    static std::vector<CatalogEntry> catalogList(bool archive) { return Operations::catalogList(archive); }
    static std::vector<std::string> catalogNames(bool archive);
    static std::vector<CatalogEntry> catalogIdentifiers(bool archive);
    static bool exists(const std::optional<Support::UUID>& uuid, bool archive);
    // The line types of a stored library, of one ion type unless `all`, by mass.
    static std::vector<LineType> lineTypes(const std::optional<Support::UUID>& uuid, Support::IonType ionType, bool all,
                                           bool archive);
    bool containsClusterIons() const;

    // Queries (each on one snapshot of the items).
    std::vector<LineType> lineTypes(Support::IonType ionType, bool allIonTypes) const;
    std::vector<std::string> lineTypeNames(Support::IonType ionType, bool allIonTypes) const;
    std::vector<std::string> ionNames(Support::IonType ionType, bool allIonTypes) const;
    bool contains(const LineType* lineType) const;
    std::optional<size_t> index(const LineType* lineType) const;
    // By formula text (the descriptive string of an unknown structure);
    // canonically equivalent texts match, nothing else is folded.
    std::optional<LineType> lineType(std::string_view formula, Support::IonType ionType, bool allIonTypes) const;
    std::optional<LineType> exactLineType(std::string_view formula, Support::IonType ionType, bool allIonTypes) const;
    // The best-weighted line type whose window holds the mass (the earlier on equal weights).
    std::optional<LineType> lineType(double mass, Support::IonType ionType, bool allIonTypes) const;
    // The line type nearest in mass among those whose window holds it.
    std::optional<LineType> closestLineType(double mass, Support::IonType ionType, bool allIonTypes) const;
    static bool contains(const std::optional<Support::UUID>& uuid, const std::vector<LineType>& lineTypes);
    // By formula text, then by the formula of an alternative molecule.
    static std::optional<LineType> lineType(std::string_view formula, const std::vector<LineType>& lineTypes);

    // The natural-element line types of the elements of which the library
    // holds at least two isotope line types; none when there is none.
    std::optional<std::vector<LineType>> naturalElementLineTypes() const;
    std::vector<LineType> existingIsotopeLineTypes(const Element& element) const;

private:
    Synchronized<std::shared_ptr<const std::vector<LineType>>> catalogItems_{std::make_shared<const std::vector<LineType>>()};
    Synchronized<bool> catalogIsotopes_{true};
    Synchronized<std::optional<Support::UUID>> clusterCatalogUUID_;
    Synchronized<std::string> clusterCatalogName_{std::string(ChemistryInfo::defaultCatalogName)};
    Synchronized<std::optional<std::string>> clusterCatalogNameIDL_;
    Synchronized<std::string> clusterCatalogIdentifier_;
    Synchronized<int64_t> clusterCatalogRevision_{0};
    Synchronized<std::shared_ptr<ClusterTypeLibrary>> clusterTypeLibrary_;
};

} // namespace Chemistry
