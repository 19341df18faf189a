// The three catalog kinds of the reference database (cluster, composition and
// line catalogs) saved, loaded, listed and deleted there, and the line
// catalog's refresh from the stored line types.
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "../AttachedDatabaseFixture.hpp"
#include "../ReferenceTablesFixture.hpp"
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "TestLog/LogCapture.hpp"

using namespace Chemistry;
using Support::UUID;

namespace {

// The overloads give a catalog exactly one member of its kind, replacing its default content. For
// compositions no reserved entry is added here, which is why the tests below can expect one member
// after loading.
void giveMember(ClusterTypeLibrary& library) {
    ClusterType type;
    type.name = "WxK";
    library.setCatalogItems({type});
}
void giveMember(CompositionTypeLibrary& library) { library.setCatalogItems({CompositionType::type4()}); }
void giveMember(LineTypeLibrary& library) { library.setCatalogItems({lineTypeOf("CO")}); }

// Needs an attached database, since false sends the save there and not to an archive. The returned
// object is the one that was saved, so it shows what saving did to it, such as an identifier that
// was filled in.
template <typename Kind>
std::shared_ptr<Kind> storedCatalog(const std::string& name, const std::string& identifier) {
    auto catalog = std::make_shared<Kind>();
    catalog->setName(name);
    catalog->setIdentifier(identifier);
    giveMember(*catalog);
    catalog->save("tester", false);
    return catalog;
}

// Runs the block once per catalog kind.
template <typename Block>
void forEachKind(Block&& block) {
    // The tag carries the kind as an argument, so one generic lambda serves all three. The kinds
    // run one after the other on the same database within a test, so rows left by one remain for
    // the next.
    block(std::type_identity<ClusterTypeLibrary>{});
    block(std::type_identity<CompositionTypeLibrary>{});
    block(std::type_identity<LineTypeLibrary>{});
}

// The kinds' texts for a catalog the database does not hold.
struct MissingTexts {
    // The views point to string literals, which live as long as the program, so returning them by
    // value is fine.
    std::string_view uuid, name, identifier;
};
MissingTexts missingTexts(std::type_identity<ClusterTypeLibrary>) {
    return {"Cluster types library ", "Cluster types library ", "Cluster types library ID "};
}
MissingTexts missingTexts(std::type_identity<CompositionTypeLibrary>) {
    return {"Composition Library ", "Composition types library ", "Composition types library ID "};
}
MissingTexts missingTexts(std::type_identity<LineTypeLibrary>) { return {"Library ", "Library ", "Library ID "}; }

// The table name cannot be derived from the class name, because the composition table has a suffix
// of its own.
std::string tableOf(std::type_identity<ClusterTypeLibrary>) { return "ClusterTypeLibrary"; }
std::string tableOf(std::type_identity<CompositionTypeLibrary>) { return "CompositionTypeLibraryTable"; }
std::string tableOf(std::type_identity<LineTypeLibrary>) { return "LineTypeLibrary"; }

// The cluster catalogs' check takes no archive flag. Because the branch is chosen at compile time,
// each kind compiles just the call it offers.
template <typename Kind>
bool storedExists(const UUID& uuid) {
    if constexpr (std::is_same_v<Kind, ClusterTypeLibrary>)
        return Kind::exists(std::optional(uuid));
    else
        return Kind::exists(std::optional(uuid), false);
}

template <typename Call>
TypeCatalogError catalogError(Call&& call) {
    try {
        call();
    } catch (const TypeCatalogError& error) {
        return error;
    }
    ADD_FAILURE() << "no TypeCatalogError";
    return TypeCatalogError::archiveError("");
}

} // namespace

TEST_F(AttachedReferenceDatabase, CatalogsLoadByUUIDNameAndIdentifierFromTheDatabase) {
    forEachKind([&]<typename Kind>(std::type_identity<Kind> kind) {
        SCOPED_TRACE(std::string(Kind::typeName));
        const auto stored = storedCatalog<Kind>("Stored", "ID-1");
        // Read after the first save, so that the check further down measures just the effect of
        // the second one.
        const int64_t inserted = stored->revision();
        stored->save("tester", false); // updated, not inserted again
        EXPECT_EQ(rows(tableOf(kind), stored->uuid()), 1);

        // Three separate objects are loaded by different keys and must all end up with the same
        // row. Comparing the member's uuid as well shows that the stored member was read and not a
        // new one made.
        Kind byUUID, byName, byIdentifier;
        byUUID.load(std::optional(stored->uuid()), false);
        byName.load(std::string("Stored"), std::nullopt, false);
        byIdentifier.loadIdentifier("ID-1", false);
        for (const Kind* loaded : {&byUUID, &byName, &byIdentifier}) {
            EXPECT_EQ(loaded->uuid(), stored->uuid());
            EXPECT_EQ(loaded->identifier(), "ID-1");
            EXPECT_EQ(loaded->lastRevisedBy(), "tester");
            ASSERT_EQ(loaded->catalogItems().size(), 1u);
            EXPECT_EQ(loaded->catalogItems().front().uuid, stored->catalogItems().front().uuid);
        }
        EXPECT_EQ(byUUID.revision(), inserted + 1); // the stored revision + 1 by the update

        const auto texts = missingTexts(kind);
        // A default-constructed uuid is new, so no row can have it.
        const UUID unknown;
        // The prefix and the key together form the subject. For cluster catalogs the last entry
        // gives "Cluster types library ID ID-2", to which the loop adds " is not in data base".
        const std::pair<std::string, std::function<void()>> missing[] = {
            {std::string(texts.uuid) + unknown.uuidString(), [&] { Kind().load(std::optional(unknown), false); }},
            {std::string(texts.name) + "nobody", [&] { Kind().load(std::string("nobody"), std::nullopt, false); }},
            {std::string(texts.identifier) + "ID-2", [&] { Kind().loadIdentifier("ID-2", false); }},
        };
        for (const auto& [subject, call] : missing) {
            const auto error = catalogError(call);
            // The same error case is used for a missing database row as for a missing archive; the
            // payload tells them apart.
            EXPECT_EQ(error.errorCase(), TypeCatalogError::Case::archiveIsUndefined);
            EXPECT_EQ(error.payload(), subject + " is not in data base");
        }
    });
}

TEST_F(AttachedReferenceDatabase, OnlyLineCatalogsStayUnidentifiedByADatabaseSave) {
    forEachKind([&]<typename Kind>(std::type_identity<Kind>) {
        SCOPED_TRACE(std::string(Kind::typeName));
        const auto stored = storedCatalog<Kind>("Unidentified", "");
        const bool lineCatalog = std::is_same_v<Kind, LineTypeLibrary>;
        // Both sides are true for line catalogs and false for the other two, which receive an
        // identifier during the save.
        EXPECT_EQ(stored->identifier().empty(), lineCatalog);
        Kind loaded;
        loaded.load(std::optional(stored->uuid()), false);
        // What was filled in must also have reached the row, not just the object in memory.
        EXPECT_EQ(loaded.identifier(), stored->identifier());
    });
}

TEST_F(AttachedReferenceDatabase, CatalogListsAndDeletionsInTheDatabase) {
    forEachKind([&]<typename Kind>(std::type_identity<Kind>) {
        SCOPED_TRACE(std::string(Kind::typeName));
        // Saved in reverse order, so the expected lists can come only from sorting and not from
        // the order of the rows.
        const auto beta = storedCatalog<Kind>("beta", "B");
        const auto alpha = storedCatalog<Kind>("Alpha", "A");
        auto names = Kind::catalogNames(false);
        // Cluster catalogs put the built-in "Default" first, although no such row was saved. The
        // other two kinds list just what is stored.
        if constexpr (std::is_same_v<Kind, ClusterTypeLibrary>) {
            EXPECT_EQ(names, (std::vector<std::string>{"Default", "Alpha", "beta"}));
            EXPECT_EQ(Kind::catalogs(false).front(), (CatalogEntry{"Default", Kind::defaultUUID()}));
        } else {
            EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta"}));
            const std::vector<CatalogEntry> sorted{{"Alpha", alpha->uuid()}, {"beta", beta->uuid()}};
            if constexpr (std::is_same_v<Kind, LineTypeLibrary>)
                EXPECT_EQ(Kind::catalogList(false), sorted);
            else
                EXPECT_EQ(Kind::catalogs(false), sorted);
        }
        EXPECT_TRUE(storedExists<Kind>(alpha->uuid()));

        // Deleting a catalog removes its row; its members stay stored.
        const auto member = alpha->catalogItems().front().uuid;
        Kind::deleteCatalog(alpha.get(), false);
        EXPECT_FALSE(storedExists<Kind>(alpha->uuid()));
        EXPECT_TRUE(storedExists<Kind>(beta->uuid()));
        const std::string memberTable = std::is_same_v<Kind, ClusterTypeLibrary>       ? "ClusterType"
                                        : std::is_same_v<Kind, CompositionTypeLibrary> ? "CompositionType"
                                                                                       : "LineType";
        EXPECT_EQ(rows(memberTable, member), 1);
    });
    // The uuid list of composition catalogs exists for archives; asking for the database side is
    // answered with an error of its own. Database entries come from catalogs(false), as used
    // above.
    EXPECT_EQ(CompositionTypeLibrary::catalogList(true).size(), 1u);
    EXPECT_EQ(catalogError([] { CompositionTypeLibrary::catalogList(false); }).errorCase(),
              TypeCatalogError::Case::uuidAccessNotSupported);
    // Of the two line catalogs "Alpha" has been deleted, so just "beta" with its identifier "B" is
    // left from the loop.
    ASSERT_EQ(LineTypeLibrary::catalogIdentifiers(false).size(), 1u);
    EXPECT_EQ(LineTypeLibrary::catalogIdentifiers(false).front().first, "B");
}

TEST_F(AttachedReferenceDatabase, DatabaseFailuresAreCatalogErrorsAndNoDatabaseIsNone) {
    forEachKind([&]<typename Kind>(std::type_identity<Kind>) {
        SCOPED_TRACE(std::string(Kind::typeName));
        const auto stored = storedCatalog<Kind>("Stored", "ID-1");
        // This database is attached but has no connection, so each call has to report a database
        // error. That must stay distinct from "not found", which would hide the failure.
        auto unconnected = std::make_shared<Support::MockAppDataBase>();
        attachReferenceDatabase(unconnected);
        const std::function<void()> failing[] = {
            [&] { Kind().load(std::optional(stored->uuid()), false); },
            [&] { Kind().loadIdentifier("ID-1", false); },
            [&] { stored->save(std::nullopt, false); },
            [&] { Kind::catalogNames(false); },
        };
        for (const auto& call : failing)
            EXPECT_EQ(catalogError(call).errorCase(), TypeCatalogError::Case::referenceDatabaseError);
        {
            // The inner scope ends the capture before the next step. A failed deletion is both
            // logged and thrown, and the message is compared by its start alone.
            TestLog::LogCapture log("Chemistry", spdlog::level::err);
            EXPECT_EQ(catalogError([&] { Kind::deleteCatalog(stored.get(), false); }).errorCase(),
                      TypeCatalogError::Case::referenceDatabaseError);
            ASSERT_FALSE(log.lines().empty());
            EXPECT_EQ(log.lines().back().rfind("Failed to delete ", 0), 0u);
        }

        // Without a database: nothing found, nothing written, no error.
        attachReferenceDatabase(nullptr);
        // With nothing attached, a load ends as "not found" and not as a database error, while
        // save and delete return quietly.
        EXPECT_EQ(catalogError([&] { Kind().load(std::optional(stored->uuid()), false); }).errorCase(),
                  TypeCatalogError::Case::archiveIsUndefined);
        stored->save(std::nullopt, false);
        Kind::deleteCatalog(stored.get(), false);
        EXPECT_FALSE(storedExists<Kind>(stored->uuid()));
        // Attaching the fixture's database again shows that the row survived both the failed and
        // the skipped deletion. The next kind also needs it in place for its own save.
        attachReferenceDatabase(mock);
        EXPECT_TRUE(storedExists<Kind>(stored->uuid()));
    });
}

TEST_F(AttachedReferenceDatabase, CatalogFromTheDatabaseOrFresh) {
    const auto stored = storedCatalog<ClusterTypeLibrary>("Stored", "ID-1");
    // No uuid gives no catalog, but an unknown uuid gives a new one named "New Catalog". A caller
    // therefore cannot take a non-null result as proof that the row exists.
    EXPECT_FALSE(ClusterTypeLibrary::fromDatabase(std::nullopt));
    const auto fresh = ClusterTypeLibrary::fromDatabase(UUID());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name(), "New Catalog");
    EXPECT_EQ(ClusterTypeLibrary::fromDatabase(stored->uuid())->name(), "Stored");
    const auto composition = storedCatalog<CompositionTypeLibrary>("Composition", "ID-2");
    EXPECT_EQ(CompositionTypeLibrary::fromDataBase(composition->uuid())->catalogItems().size(), 1u);

    // A reload reads the stored values again.
    const auto lines = storedCatalog<LineTypeLibrary>("Lines", "ID-3");
    // The new name is set in memory and not saved, so the reload has to discard it.
    lines->setName("changed");
    lines->reload(false);
    EXPECT_EQ(lines->name(), "Lines");
    EXPECT_TRUE(lines->clusterTypeLibrary()); // linked (to a fresh default cluster catalog)
}

TEST_F(AttachedReferenceDatabase, LineCatalogRefreshTakesTheOneStoredCounterpart) {
    // The short name marks the stored row, which shows later whether the library took over the
    // whole stored type.
    LineType stored = lineTypeOf("CO");
    stored.shortName = "stored";
    LineTypeTable::insert(stored, *db);
    // Two rows with the same formula make the match ambiguous. "NaCl", used below, is not stored
    // at all.
    LineTypeTable::insert(lineTypeOf("H!L2!NO"), *db);
    LineTypeTable::insert(lineTypeOf("H!L2!NO"), *db);

    LineTypeLibrary library;
    library.setName("Lines");
    library.setIdentifier("L");
    library.setCatalogItems({lineTypeOf("CO"), lineTypeOf("H!L2!NO"), lineTypeOf("NaCl")});
    // A copy taken before the refresh, because the refresh replaces or marks the library's own
    // items.
    const auto before = library.catalogItems();
    TestLog::LogCapture log("Chemistry", spdlog::level::err);
    library.updateFromReferenceDatabase();

    const auto after = library.catalogItems();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].uuid, stored.uuid);
    EXPECT_EQ(after[0].shortName, "stored");
    for (size_t kept : {1u, 2u}) { // ambiguous, then not found: kept, marked as used here
        EXPECT_EQ(after[kept].uuid, before[kept].uuid);
        ASSERT_TRUE(after[kept].info);
        EXPECT_EQ(after[kept].info->libraries, (std::vector<std::string>{"Lines"}));
        EXPECT_EQ(after[kept].info->libraryIdentifiers, (std::vector<std::string>{"L"}));
    }
    const auto lines = log.lines();
    // One line reports the ambiguous type, two follow for its two candidate rows, and the last one
    // names the type that was not found: 1 + 2 + 1.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " Ambigious line type: " + before[1].formula());
    EXPECT_EQ(lines[1].rfind(" -> possible match: ", 0), 0u);
    EXPECT_EQ(lines[3], " Did not find type " + before[2].formula() + " in reference library!");

    // With the table gone, the query itself fails. This must surface as an error and not as three
    // types that were not found.
    exec("DROP TABLE LineType");
    EXPECT_EQ(catalogError([&] { library.updateFromReferenceDatabase(); }).errorCase(),
              TypeCatalogError::Case::referenceDatabaseError);
}
