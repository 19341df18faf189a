/*
 * Supplies a small catalog kind with the static constants, shared state and copy and coding
 * methods that templates such as `TypeCatalog` and `CatalogDirectory` take from their type
 * argument. The common properties live in the base class and only the list of items is added here.
 * An instance is filled by `loadDefault`, by `decode` or by `copyFrom`, and each of these goes
 * through the setters.
 */
#pragma once
// A catalog kind for the tests of the shared catalog operations: the common
// properties plus a list of formula texts.

#include <memory>
#include <string>
#include <vector>

#include "Chemistry/catalogs/TypeCatalog.hpp"

class TestCatalog : public Chemistry::CatalogProperties {
public:
    static constexpr std::string_view typeName = "TestCatalog";
    static constexpr std::string_view displayName = "Test Catalog";
    static constexpr std::string_view defaultName = "Default";
    static constexpr float formatVersion = 3.0f;
    static constexpr std::string_view writerPrefix = "Failed to archive at ";
    static constexpr std::string_view directoryPhrase = " test catalogs does not exist!";
    static constexpr int saveSite = 274;
    static constexpr std::string_view savedLine = "Saved test catalog <{} - {}>";
    static constexpr std::string_view updateLine = "Update test catalog {} ({}) in data base";
    static constexpr bool keepsDefaultUnsaved = true;
    static constexpr bool listsDefaultFirst = true;

    using Operations = Chemistry::TypeCatalog<TestCatalog>;

    static const Support::UUID& defaultUUID() {
        // The result of `parse` is dereferenced unchecked, so the literal must stay a valid UUID.
        static const Support::UUID id = *Support::UUID::parse("655D685C-7E66-44AB-869C-E7E97A83E471");
        return id;
    }
    // One state serves all instances of the kind and lasts for the whole process, so tests must
    // reset it between them, as `CatalogDirectory` does.
    static Chemistry::CatalogState& state() {
        static Chemistry::CatalogState shared("TestCatalog");
        return shared;
    }

    // Returns a copy; changes to it reach the catalog only through `setItems`.
    std::vector<std::string> items() const { return items_.read(); }
    void setItems(std::vector<std::string> value) { items_.write(std::move(value)); }

    void copyFrom(const TestCatalog& other) {
        // A field added to this class must be copied here as well as coded below, or `copy` would
        // silently drop it.
        copyCatalogProperties(other);
        setItems(other.items());
    }
    std::shared_ptr<TestCatalog> copy() const {
        auto made = std::make_shared<TestCatalog>();
        made->copyFrom(*this);
        return made;
    }
    void loadDefault() {
        setItems({"H!L2!NO"});
        setUUID(defaultUUID());
        setName("Default");
        // The UUID is the same for every default catalog, but a new identifier is requested at
        // each call.
        setIdentifier(Chemistry::CatalogFiles::newIdentifier());
        // Must stay equal to `formatVersion`, since the number is written out twice.
        setVersion(3.0f);
    }
    void upgrade() {}

    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encode("name", name());
        c.encode("identifier", identifier());
        c.encode("version", version());
        // Only `nameIDL` may be absent. The key texts must match those in `decode` exactly,
        // including "catalogItems" for `items()`.
        c.encodeIfPresent("nameIDL", nameIDL());
        c.encode("revision", revision());
        c.encode("lastSaved", lastSaved());
        c.encode("lastRevisedBy", lastRevisedBy());
        c.encode("catalogItems", items());
        c.encode("uuid", uuid());
        c.encode("createdOn", createdOn());
        c.encode("privateAccess", privateAccess());
        c.encode("isDefault", isDefault());
    }
    static std::shared_ptr<TestCatalog> decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        auto made = std::make_shared<TestCatalog>();
        made->setName(c.decode<std::string>("name"));
        made->setIdentifier(c.decode<std::string>("identifier"));
        made->setVersion(c.decode<float>("version"));
        made->setNameIDL(c.decodeIfPresent<std::string>("nameIDL"));
        made->setRevision(c.decode<int64_t>("revision"));
        made->setLastSaved(c.decode<Support::Date>("lastSaved"));
        made->setLastRevisedBy(c.decode<std::string>("lastRevisedBy"));
        made->setItems(c.decode<std::vector<std::string>>("catalogItems"));
        made->setUUID(c.decode<Support::UUID>("uuid"));
        made->setCreatedOn(c.decode<std::string>("createdOn"));
        made->setPrivateAccess(c.decode<bool>("privateAccess"));
        made->setIsDefault(c.decode<bool>("isDefault"));
        return made;
    }

private:
    Chemistry::Synchronized<std::vector<std::string>> items_;
};

