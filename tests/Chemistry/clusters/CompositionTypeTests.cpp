/*
 * Checks a composition type as a value first, then the library built from such types, then that
 * library's archive files in a directory made for the test. The helpers build types with just the
 * fields a case needs and send values through the project's own JSON encoder and decoder, so that
 * key names and null handling are tested as written. The type cache and the list of archives are
 * static state shared between tests, so the cases empty them where an old entry would change a
 * result.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../CatalogDirectory.hpp"
#include "TestLog/LogCapture.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;

namespace {

// The encoded text is parsed again into a plain JSON tree, so that a test can count, inspect or
// erase keys before it decodes.
nlohmann::json json(const auto& value) { return nlohmann::json::parse(Support::JSONEncoder().encode(value)); }

template <typename T>
T read(const nlohmann::json& j) {
    return Support::JSONDecoder().decode<T>(j.dump());
}

// Leaves the uuid to the default constructor. Two types made with the same name therefore compare
// by content and not by identity.
CompositionType type(const std::string& name, int64_t typeId, std::optional<int64_t> dbID = std::nullopt) {
    CompositionType t;
    t.name = name;
    t.typeId = typeId;
    t.dbID = dbID;
    return t;
}

} // namespace

TEST(CompositionType, BuiltInsKeyedFormEqualityAndCache) {
    EXPECT_EQ(CompositionType::silicateType3().description(), "SILICATE TYPE 3: ");
    EXPECT_EQ(CompositionType::silicateType3().color, Color(Color::SystemColor::cyan));
    EXPECT_EQ(CompositionType::type6().color, Color(Color::SystemColor::cyan));
    EXPECT_EQ(CompositionType::iceType1().uuid.uuidString(), "55D06EC0-F369-414D-B7F7-1C0719EEAA25");
    EXPECT_EQ(CompositionType::silicateType2().typeId, 5);
    EXPECT_EQ(CompositionType().color, Color(Color::SystemColor::systemRed));
    // Black is swapped for the label colour when shown, while the stored colour stays black. Other
    // colours, such as that of ice type 2, are shown unchanged.
    CompositionType black = type("Dark", 3);
    black.color = Color::SystemColor::black;
    EXPECT_EQ(black.displayColor(), Color::label());
    EXPECT_EQ(CompositionType::iceType2().displayColor(), CompositionType::iceType2().color);

    const auto j = json(CompositionType::iceType1());
    // Empty optionals are written as explicit nulls, so the number of keys does not depend on
    // which values are set.
    EXPECT_EQ(j.size(), 13u);
    for (const char* nullKey : {"dbID", "idlColorTable", "idlColor"}) EXPECT_TRUE(j.at(nullKey).is_null()) << nullKey;
    const auto back = read<CompositionType>(j);
    EXPECT_EQ(back.uuid, CompositionType::iceType1().uuid);
    EXPECT_EQ(back.color, CompositionType::iceType1().color);
    // These three keys may be absent. A missing uuid is replaced by a new one at decoding time, so
    // reading the same JSON twice gives two different identities.
    auto partial = j;
    for (const char* key : {"uuid", "privateAccess", "isDefault"}) partial.erase(key);
    EXPECT_NE(read<CompositionType>(partial).uuid, read<CompositionType>(partial).uuid);
    for (const char* required : {"color", "density", "id", "name"}) {
        auto missing = j;
        missing.erase(required);
        EXPECT_THROW(read<CompositionType>(missing), Support::DecodingError) << required;
    }

    // The class numbers 1 and 2 differ and the types are still equal, so the class number is not
    // part of the comparison, whereas the database number is.
    EXPECT_EQ(type("A", 1), type("A", 2));                        // content
    EXPECT_NE(type("A", 1, 5), type("A", 1));                     // database number
    CompositionType renamed = CompositionType::iceType1();
    renamed.name = "Renamed";
    EXPECT_EQ(renamed, CompositionType::iceType1());              // identity

    // A built-in type is not in the cache until it is added. For an unknown uuid the "OrDefault"
    // form returns a placeholder with class number -1, but for no uuid it returns nothing.
    EXPECT_FALSE(CompositionType::compositionType(renamed.uuid));
    EXPECT_FALSE(CompositionType::compositionTypeOrDefault(std::nullopt));
    EXPECT_EQ(CompositionType::compositionTypeOrDefault(renamed.uuid)->typeId, -1);
    CompositionType::addToCache(renamed);
    EXPECT_EQ(CompositionType::compositionType(renamed.uuid)->name, "Renamed");
    // Besides being checked itself, the reset keeps the renamed type from reaching later tests
    // through the static cache.
    CompositionType::resetCache();
    EXPECT_FALSE(CompositionType::compositionType(renamed.uuid));

    std::vector<CompositionType> list{CompositionType::iceType1(), CompositionType::iceType2()};
    // No entry has this new uuid, so the first entry must stay as it was. The second call finds
    // its uuid at index 0 and replaces the entry in place, which leaves ice type 2 at index 1.
    replaceRecord(list, Support::UUID(), std::optional(renamed));
    EXPECT_EQ(list[0].name, "ICE TYPE 1");
    replaceRecord(list, renamed.uuid, std::optional(renamed));
    EXPECT_EQ(list[0].name, "Renamed");
    EXPECT_EQ(firstIndex(list, CompositionType::iceType2().uuid), 1u);
}

TEST(CompositionTypeLibrary, DefaultContentReservedTypeAndLookups) {
    const CompositionTypeLibrary fresh;
    EXPECT_EQ(fresh.name(), "Default");
    EXPECT_EQ(fresh.revision(), 1);
    EXPECT_NE(fresh.uuid(), CompositionTypeLibrary::defaultUUID());
    EXPECT_EQ(fresh.compositionTypeNames(),
              (std::vector<std::string>{"Unidentified", "ICE TYPE 1", "ICE TYPE 2", "ICE TYPE 3", "SILICATE TYPE 1",
                                        "SILICATE TYPE 2", "SILICATE TYPE 3"}));
    EXPECT_EQ(fresh.catalogItems()[0].color, Color(Color::SystemColor::systemBlue));
    // The reserved entry gets a new uuid in each new library, so it has to be recognised by its
    // class number 0.
    EXPECT_NE(fresh.catalogItems()[0].uuid, CompositionTypeLibrary().catalogItems()[0].uuid);

    // Class number 42 is not in the library and falls back to the reserved entry, so it gives the
    // same three answers as 0.
    struct Case {
        int64_t typeId;
        std::string name, description;
        Color color;
    };
    const Case cases[] = {
        {0, "Unidentified", "No Composition Type has been assigned yet", Color::SystemColor::white},
        {2, "ICE TYPE 2", "", Color::SystemColor::systemRed},
        {42, "Unidentified", "No Composition Type has been assigned yet", Color::SystemColor::white},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fresh.name(c.typeId), c.name);
        EXPECT_EQ(fresh.typeDescription(c.typeId), c.description);
        EXPECT_EQ(fresh.color(c.typeId), c.color);
    }
    EXPECT_EQ(fresh.typeId("Unidentified"), 0);
    // Looking up a number by name has no such fallback: an unknown name gives -1, which cannot be
    // confused with the reserved 0.
    EXPECT_EQ(fresh.typeId("Nothing"), -1);

    // A library without class number 0 gets the plain-red "Unidentified" type at the end.
    const CompositionTypeLibrary numbered({type("Rock", 3, 30), type("Dust", 4)});
    ASSERT_EQ(numbered.itemCount(), 3u);
    EXPECT_EQ(numbered.catalogItems()[2].name, "Unidentified");
    EXPECT_EQ(numbered.catalogItems()[2].color, Color(Color::SystemColor::red));
    EXPECT_EQ(numbered.typeIdByDatabaseID(30), 3);
    // "Dust" has class number 4 but no database number, so a search by database number 4 must not
    // find it.
    EXPECT_FALSE(numbered.compositionTypeByDatabaseID(4));

    auto j = json(numbered);
    // Removes the appended reserved entry, leaving two items. Decoding has to add it again to
    // reach three.
    j["catalogItems"].erase(2);
    for (const char* key : {"uuid", "createdOn", "privateAccess", "isDefault", "nameIDL"}) j.erase(key);
    const auto decoded = read<std::shared_ptr<CompositionTypeLibrary>>(j);
    EXPECT_EQ(decoded->itemCount(), 3u);
    EXPECT_NE(decoded->uuid(), read<std::shared_ptr<CompositionTypeLibrary>>(j)->uuid());
    for (const char* required : {"name", "revision", "lastSaved", "catalogItems"}) {
        auto missing = j;
        missing.erase(required);
        EXPECT_THROW(read<std::shared_ptr<CompositionTypeLibrary>>(missing), Support::DecodingError) << required;
    }
    const auto copy = numbered.copy();
    EXPECT_EQ(copy->uuid(), numbered.uuid());
    // A plain copy keeps the uuid, while copying with false gives the new library its own.
    EXPECT_NE(CompositionTypeLibrary::copying(numbered, false)->uuid(), numbered.uuid());
}

TEST(CompositionTypeLibrary, CatalogOperations) {
    CatalogDirectory<CompositionTypeLibrary> directory("operations");
    CompositionTypeLibrary library({type("Rock", 3)});
    library.setName("Rocks");
    // The archive file is named after the identifier, so saving has to fill in an empty one first.
    library.setIdentifier("");
    library.save("tester", true);
    EXPECT_EQ(directory.files(), std::vector<std::string>{library.identifier()});
    EXPECT_EQ(CompositionTypeLibrary::catalogNames(true), std::vector<std::string>{"Rocks"});
    EXPECT_TRUE(CompositionTypeLibrary::catalogs(false).empty());
    EXPECT_TRUE(CompositionTypeLibrary::exists(library.uuid(), true));

    CompositionTypeLibrary loaded;
    loaded.load(library.uuid(), true);
    // Loading replaces the default content the object started with: the one saved type comes back,
    // followed by the reserved entry.
    EXPECT_EQ(loaded.compositionTypeNames(), (std::vector<std::string>{"Rock", "Unidentified"}));
    // No catalog named "Default" was saved here. The name stands for the built-in content, which
    // is six types plus the reserved one.
    loaded.load(std::string("Default"), std::nullopt, false);
    EXPECT_EQ(loaded.itemCount(), 7u);
    // Payloads are compared as whole strings, including the function name and number in the last
    // one, so a change of wording in the library must be repeated here.
    const struct {
        std::function<void()> body;
        std::string payload;
    } failures[] = {
        {[] { CompositionTypeLibrary().load(Support::UUID::parse("00000000-0000-0000-0000-000000000002"), false); },
         "Composition Library 00000000-0000-0000-0000-000000000002 is not in data base"},
        {[] { CompositionTypeLibrary().load(Support::UUID::parse("00000000-0000-0000-0000-000000000002"), true); },
         "Library 00000000-0000-0000-0000-000000000002 is not archived"},
        {[] { CompositionTypeLibrary().loadIdentifier("x", false); },
         "Composition types library ID x is not in data base"},
        {[] { CompositionTypeLibrary::deleteCatalog(nullptr, true); },
         "CompositionTypeLibrary.delete(catalog:archive:):377 Composition types library object to delete is nil!"},
    };
    for (const auto& failure : failures) {
        try {
            failure.body();
            ADD_FAILURE() << failure.payload;
        } catch (const TypeCatalogError& error) {
            EXPECT_EQ(error.payload(), failure.payload);
        }
    }

    // Archives of an older format are saved again; current ones are left alone.
    CompositionTypeLibrary older({type("Old", 1)});
    older.setName("Older");
    older.setIdentifier("older");
    older.setVersion(2.0f);
    older.archive(directory.path / "older");
    // "older" was archived directly and not through save. Emptying the shared list and asking for
    // the names again, just for the effect, lets the upgrade start from the files in the
    // directory.
    CompositionTypeLibrary::state().archivesByName.write({});
    CompositionTypeLibrary::catalogNames(true);
    CompositionTypeLibrary::upgradeArchives();
    EXPECT_EQ(CompositionTypeLibrary::unarchive(directory.path / "older")->version(), 3.0f);
    EXPECT_EQ(CompositionTypeLibrary::unarchive(directory.path / library.identifier())->revision(), library.revision());

    // A save whose archive cannot be written names the library.
    CompositionTypeLibrary blocked(std::vector<CompositionType>{});
    blocked.setName("Blocked");
    blocked.setIdentifier("blocked");
    // A directory that is not empty takes the place of the archive file, so the write cannot
    // succeed.
    std::filesystem::create_directories(directory.path / "blocked" / "inside");
    try {
        blocked.save(std::nullopt, true);
        FAIL();
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.payload(), "CompositionTypeLibrary.save(producer:archive:):284 Failed to archive "
                                   "CompositionTypeLibrary composition types libraries Blocked (blocked)");
    }
    // The capture must exist before the deletion, or the message would be missed.
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    CompositionTypeLibrary::deleteCatalog(&library, true);
    EXPECT_EQ(log.lines().back(), "Deleted composition types library Rocks");
}
