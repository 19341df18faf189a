#pragma once
// A spectrum template: the named, versioned catalog of the lines (template
// types) that an impact spectrum of one kind is expected to show. One of the
// chemistry catalog kinds (TypeCatalog.hpp): it lives as a row of the
// reference database's "SpectrumTemplateTable" (its items in "TemplateType")
// or as one archive file in the project's template directory. The template
// correlation of the spectrum analysis reads its `catalogItems`.
//
// Keyed form: "uuid", "createdOn", "name", "identifier", "version",
// "revision", "lastSaved", "lastRevisedBy", "nameIDL" (null when absent),
// "privateAccess", "isDefault", "notes" (null when absent), "catalogItems".
// Reading: "name", "identifier", "version", "revision", "lastSaved",
// "lastRevisedBy" and "catalogItems" are required; a missing "uuid" gives a
// fresh one, "createdOn" this machine's identifier, the flags false. `source`
// is never coded.
//
// Every property is its own Synchronized value: each access is atomic, a
// compound change (appending items, copying, saving) is not, and callers that
// change one template from several threads serialise those changes.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Chemistry/samples/TemplateType.hpp"
#include "Chemistry/catalogs/Catalog.hpp"

namespace Chemistry {

class SpectrumTemplate : public Catalog<SpectrumTemplate> {
public:
    // The kind's constants.
    static constexpr std::string_view typeName = "SpectrumTemplate";
    static constexpr std::string_view displayName = "Spectrum Template";
    static constexpr std::string_view defaultName = "Default";
    static constexpr float formatVersion = 3.4f;
    // Archives older than this are saved again by upgradeArchives().
    static constexpr float upgradedVersion = 3.3f;
    static constexpr std::string_view writerPrefix = "Failed to archive template at ";
    static constexpr std::string_view readerPrefix = "Failed to unarchive template at ";
    static constexpr std::string_view directoryPhrase = " templates does not exist!";
    static constexpr int saveSite = 303;
    static constexpr std::string_view savedLine = "Saved template <{} - {}>";
    static constexpr std::string_view updateLine = "Update template {} ({}) in data base";
    static constexpr std::string_view deletedLine = "Deleted catalog {}";
    static constexpr std::string_view deleteFailedLine = "Failed to delete catalog {}";
    static constexpr std::string_view nilDeleteText = " Template object to delete is nil!";
    static constexpr int nilDeleteSite = 407;
    static constexpr int missingDeleteSite = 412;
    static constexpr std::string_view missingDeletePhrase = " Template ";

    static const Support::UUID& defaultUUID();
    // Four further published template identifiers.
    static const std::array<Support::UUID, 4>& fixedUUIDs();

    // A fresh template: "Untitled", version 3.4, no items.
    SpectrumTemplate();
    // A template of these values; a new UUID and this machine's identifier where none is given.
    static std::shared_ptr<SpectrumTemplate> make(std::optional<Support::UUID> uuid, std::string name,
                                                  std::string identifier, float version, int64_t revision,
                                                  Support::Date lastSaved, std::string lastRevisedBy,
                                                  std::optional<std::string> nameIDL,
                                                  std::optional<std::string> createdOn, bool privateAccess,
                                                  bool isDefault, std::optional<std::string> notes,
                                                  std::vector<TemplateType> catalogItems);
    // An independent copy (source dataBase); a new UUID unless kept.
    static std::shared_ptr<SpectrumTemplate> copying(const SpectrumTemplate& other, bool keepUUID);

    std::vector<TemplateType> catalogItems() const { return *catalogItems_.read(); }
    void setCatalogItems(std::vector<TemplateType> value) {
        catalogItems_.write(std::make_shared<const std::vector<TemplateType>>(std::move(value)));
    }
    // The items without copying them: a list that never changes (setting
    // new items replaces it), so one pointer stands for one set of items.
    std::shared_ptr<const std::vector<TemplateType>> sharedCatalogItems() const { return catalogItems_.read(); }
    std::optional<std::string> notes() const { return notes_.read(); }
    void setNotes(std::optional<std::string> value) { notes_.write(std::move(value)); }

    // Every property, the identity and `source` included.
    void copyFrom(const SpectrumTemplate& other);
    static std::span<const CatalogField<SpectrumTemplate>> codingFields();

    // Appends the built-in items of "Ice", "Robust", "Silicate" or
    // "Silicate_Ice" (none for another text), each pointing at a line type the
    // look-ups find: a cached one of that formula, else one of the reference
    // database, else one made from the formula and cached. Then "Default", no
    // IDL name, a new identifier, version 3.4.
    void setUpDefault(const std::string& kind);
    static const std::vector<std::string_view>& defaultFormulas(const std::string& kind);

    // What the catalog operations call; templates have no built-in default.
    void loadDefault() {}
    void upgrade() {}

    // Loading from the database (archive false) or the project's archives.
    // No UUID, or the name "Default", loads nothing.
    void load(const std::optional<Support::UUID>& uuid, bool archive);
    void load(const std::string& name, const std::optional<std::string>& producer, bool archive);
    void loadIdentifier(const std::string& identifier, bool archive);
    void reload(bool archive) { load(std::optional(uuid()), archive); }
    void load(const CatalogPath& path) { Operations::load(*this, path); }

    // The template of the project's archive of that name; none (logged) when
    // it cannot be read. "Default" gives a fresh template.
    static std::shared_ptr<SpectrumTemplate> named(const std::string& name);
    // Saves every indexed archive older than version 3.3 again.
    static void upgradeArchives();
    static std::vector<std::string> catalogNames(bool archive);
    // (identifier, uuid) of the stored templates; not available for archives.
    static std::vector<CatalogEntry> identifiers(bool archive);
    static std::vector<CatalogEntry> catalogs(bool archive) { return Operations::catalogList(archive); }
    static bool exists(const std::optional<Support::UUID>& uuid, bool archive);

    // Queries on the items, each working on one read of `catalogItems` and on
    // each item's line type as TemplateType::lineType resolves it.
    bool contains(const Support::UUID& lineTypeUUID) const;
    std::optional<LineShapeModel> lineShapeModel(const std::optional<Support::UUID>& lineTypeUUID) const;
    std::optional<LineShapeModel> lineShapeModel(const std::optional<LineType>& lineType) const;
    // The line types of the items that can trigger, of that charge; none instead of an empty list.
    std::optional<std::vector<LineType>> triggerLineTypes(Support::IonType ionType) const;
    // Below version 3.3: empties the template types' line-type registry and sets 3.4.
    void upgradeVersion();

    // The catalog operations' hooks into the reference database.
    void saveToDatabase() const;
    void deleteFromDatabase() const;
    static std::map<std::string, Support::UUID> databaseCatalogs();

private:
    Synchronized<std::shared_ptr<const std::vector<TemplateType>>> catalogItems_{std::make_shared<const std::vector<TemplateType>>()};
    Synchronized<std::optional<std::string>> notes_;
};

// The first template of the list with that UUID; writing replaces it in place (never appends).
SpectrumTemplate* firstSpectrumTemplate(const std::vector<std::shared_ptr<SpectrumTemplate>>& templates,
                                        const std::optional<Support::UUID>& uuid);
void replaceSpectrumTemplate(std::vector<std::shared_ptr<SpectrumTemplate>>& templates,
                             const std::optional<Support::UUID>& uuid, std::shared_ptr<SpectrumTemplate> value);

} // namespace Chemistry
