/*
 * Checks cluster types, the ions that refer to them and the library that catalogs them: default
 * values, keyed form, equality, look-ups and texts. A cluster type is saved with the UUIDs of its
 * line types and an ion with that of its cluster type, so masses and formulas depend on what the
 * caches hold. That is why line types are cached before the cluster types built from them are
 * used. The caches outlive a test, so the tests that store types also reset them; leftovers could
 * change what a later look-up finds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../CatalogDirectory.hpp"
#include "TestLog/LogCapture.hpp"
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedArchiver.hpp"

using namespace Chemistry;
namespace fs = std::filesystem;

namespace {

// Values pass through the real encoder's text, so the tests see the keys as they are written, and
// read() below takes edited JSON back the same way.
nlohmann::json json(const auto& value) { return nlohmann::json::parse(Support::JSONEncoder().encode(value)); }

template <typename T>
T read(const nlohmann::json& j) {
    return Support::JSONDecoder().decode<T>(j.dump());
}

// The formula uses markup: !L starts a subscript, !U a superscript and !N returns to normal, so
// "H!L2!NO" shows as H₂O. save() puts the line type where a cluster type can find it by UUID.
LineType cached(std::string_view formula) {
    LineType t = LineType::fromMolecule(Molecule::ofDescriptiveString(formula, 0), Support::IonType::cation,
                                        std::nullopt, std::nullopt, std::nullopt, 0.5);
    t.save();
    return t;
}

// A cluster type of cached line types, kept in the cluster-type cache.
ClusterType stored(const std::string& name, const LineType& cluster, const LineType& ion,
                   const std::optional<LineType>& molecule = std::nullopt) {
    // fromLineTypes takes the molecule before the ion, the reverse of this helper; swapping them
    // would put the parts of a formula in the wrong places.
    auto t = ClusterType::fromLineTypes(name, cluster, molecule, ion, "W", Color::label(), std::nullopt, 1, false, false);
    ClusterType::store(t);
    return t;
}

} // namespace

TEST(ClusterType, DefaultsKeyedFormAndLookups) {
    const ClusterType fresh;
    EXPECT_EQ(fresh.name, "WxH");
    EXPECT_EQ(fresh.group, "W");
    EXPECT_EQ(fresh.clusterId, -1);
    EXPECT_EQ(fresh.color, Color::label());
    EXPECT_EQ(fresh.ionUUID, LineType::hydrogenCation().uuid);
    EXPECT_EQ(fresh.clusterUUID, LineType::water().uuid);
    EXPECT_NE(fresh.uuid, ClusterType().uuid);
    // Unknown line types read as the built-in ion and water; no molecule.
    EXPECT_EQ(fresh.description(), "molecule:  ion: ¹H name: WxH");
    EXPECT_NEAR(fresh.mass(), LineType::hydrogenCation().mass + LineType::water().mass, 1e-12);

    const auto j = json(fresh);
    // A molecule that is not set is written as null rather than left out, and the line types
    // behind the UUIDs are not written at all.
    EXPECT_EQ(j.size(), 11u);
    EXPECT_TRUE(j.at("moleculeUUID").is_null());
    EXPECT_FALSE(j.contains("ion") || j.contains("molecule"));
    EXPECT_EQ(read<ClusterType>(j).uuid, fresh.uuid);
    EXPECT_EQ(read<ClusterType>(j).color, fresh.color);

    // Missing keys: fresh UUIDs, the molecule as repeating unit, this machine.
    auto partial = j;
    const Support::UUID molecule;
    partial["moleculeUUID"] = molecule.uuidString();
    for (const char* key : {"uuid", "ionUUID", "clusterUUID", "createdOn", "privateAccess", "isDefault"}) partial.erase(key);
    // Reading the same JSON twice shows that an absent uuid or ionUUID is made anew on each read.
    // clusterUUID differs: it takes the value of moleculeUUID, and when that is gone too, water.
    const auto a = read<ClusterType>(partial), b = read<ClusterType>(partial);
    EXPECT_NE(a.uuid, b.uuid);
    EXPECT_NE(a.ionUUID, b.ionUUID);
    EXPECT_EQ(a.clusterUUID, molecule);
    EXPECT_EQ(a.moleculeUUID, molecule);
    EXPECT_EQ(a.createdOn, ChemistryInfo::id());
    partial.erase("moleculeUUID");
    EXPECT_EQ(read<ClusterType>(partial).clusterUUID, LineType::water().uuid);
    for (const char* required : {"id", "group", "name", "color"}) {
        auto missing = j;
        missing.erase(required);
        EXPECT_THROW(read<ClusterType>(missing), Support::DecodingError) << required;
    }

    // Equality by UUID or content; ordering by mass only.
    ClusterType same = fresh;
    same.uuid = Support::UUID();
    same.color = Color::SystemColor::cyan;
    same.clusterId = 9;
    EXPECT_EQ(same, fresh);
    same.name = "Other";
    EXPECT_NE(same, fresh);
    EXPECT_FALSE(same < fresh || fresh < same);

    // The cache: a stored type is found until the cache is emptied.
    EXPECT_FALSE(ClusterType::clusterType(std::nullopt));
    ClusterType::store(fresh);
    EXPECT_EQ(ClusterType::clusterType(fresh.uuid)->uuid, fresh.uuid);
    ClusterType::resetCache();
    EXPECT_FALSE(ClusterType::clusterType(fresh.uuid));
    // The fallback gives a type with a different UUID, so comparing UUIDs tells a real hit from a
    // default.
    EXPECT_NE(ClusterType::clusterTypeOrDefault(fresh.uuid).uuid, fresh.uuid);

    LineType registered = LineType::sodium23();
    ClusterType::registerLineType(registered, "Clusters", "ID-1");
    EXPECT_EQ(registered.info->libraries, std::vector<std::string>{"Clusters"});
    EXPECT_EQ(ClusterType::referencedLineType(registered.uuid)->info->libraryIdentifiers,
              std::vector<std::string>{"ID-1"});
}

TEST(ClusterIon, FormulasTextsAndBlobs) {
    const LineType water = cached("H!L2!NO"), proton = cached("!U1!NH"), ammonia = cached("NH!L3!N");
    const auto plain = stored("WxH", water, proton);
    const auto withMolecule = stored("AWxH", water, proton, ammonia);
    struct Case {
        std::optional<Support::UUID> type;
        int64_t length;
        std::string formula, description;
    };
    // The formula is molecule, repeating unit, then ion. Length 12 gives (H₂O)₁₂¹H; 1 drops
    // brackets and number, 0 drops the unit, and -2 keeps the brackets without a number. A type
    // that is unset or not in the cache gives an empty formula and "(unknown)", not an error.
    const Case cases[] = {
        {plain.uuid, 0, "¹H", "(molecule:  ion: ¹H name: WxH) length: 0"},
        {plain.uuid, 1, "H₂O¹H", "(molecule:  ion: ¹H name: WxH) length: 1"},
        {plain.uuid, 12, "(H₂O)₁₂¹H", "(molecule:  ion: ¹H name: WxH) length: 12"},
        {plain.uuid, -2, "(H₂O)¹H", "(molecule:  ion: ¹H name: WxH) length: -2"},
        {withMolecule.uuid, 2, "NH₃(H₂O)₂¹H", "(molecule: NH₃ ion: ¹H name: AWxH) length: 2"},
        {Support::UUID(), 3, "", "(unknown) length: 3"},
        {std::nullopt, 1, "", "(unknown) length: 1"},
    };
    for (const auto& c : cases) {
        const ClusterIon ion{Support::UUID(), c.length, c.type};
        EXPECT_EQ(ion.formula(), c.formula) << c.length;
        EXPECT_EQ(ion.description(), c.description);
    }

    // Keyed form, equality without the uuid, and the column's blob.
    const ClusterIon ion{Support::UUID(), 4, plain.uuid};
    const auto j = json(ion);
    EXPECT_EQ(j.size(), 3u);
    EXPECT_FALSE(j.contains("clusterType"));
    const auto onlyLength = read<ClusterIon>(nlohmann::json{{"length", 2}});
    EXPECT_NE(onlyLength.uuid, read<ClusterIon>(nlohmann::json{{"length", 2}}).uuid);
    EXPECT_FALSE(onlyLength.clusterTypeUUID);
    EXPECT_THROW(read<ClusterIon>(nlohmann::json::object()), Support::DecodingError);
    EXPECT_EQ((ClusterIon{Support::UUID(), 4, plain.uuid}), ion);
    EXPECT_NE((ClusterIon{ion.uuid, 4, std::nullopt}), ion);

    // The blob is an archive around encoded data. Equality ignores the UUID, so that is compared
    // on its own. An archived null reads as no ion, whereas wrong content and bytes that are no
    // archive throw.
    const auto blob = ion.blobValue();
    const auto back = ClusterIon::fromBlob(blob);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uuid, ion.uuid);
    EXPECT_EQ(*back, ion);
    EXPECT_FALSE(ClusterIon::fromBlob(Support::KeyedArchiver::archivedData(Support::CodingValue())));
    const auto wrongContent = Support::KeyedArchiver::archivedData(Support::Data(std::vector<uint8_t>{'x'}));
    EXPECT_THROW(ClusterIon::fromBlob(wrongContent), Support::DecodingError);
    EXPECT_THROW(ClusterIon::fromBlob(std::vector<uint8_t>{1, 2, 3}), Support::DecodingError);
    ClusterType::resetCache();
}

TEST(ClusterIon, ListAddressedByIdentifier) {
    const Support::UUID first, second, nowhere;
    // Two entries share an identifier and one has none, which sets up two special cases: the first
    // match wins, and a null key does not match the entry without an identifier.
    const std::vector<ClusterIon> ions{{first, 1, std::nullopt}, {std::nullopt, 2, std::nullopt},
                                       {second, 3, std::nullopt}, {first, 4, std::nullopt}};
    EXPECT_EQ(firstClusterIon(ions, first)->length, 1);
    EXPECT_EQ(firstClusterIon(ions, second)->length, 3);
    EXPECT_FALSE(firstClusterIon(ions, nowhere));
    EXPECT_FALSE(firstClusterIon(ions, std::nullopt));

    const ClusterIon replacement{nowhere, 9, Support::UUID()};
    struct Case {
        std::optional<Support::UUID> key;
        std::optional<ClusterIon> value;
        std::vector<int64_t> lengths;
    };
    // An unknown key, a null key and a null value each leave the list as it is, so replacing does
    // not remove or append. Replacing first changes length 1 to 9 and leaves the fourth entry,
    // which has the same identifier.
    const Case cases[] = {
        {first, replacement, {9, 2, 3, 4}}, // only the first of two with that identifier
        {nowhere, replacement, {1, 2, 3, 4}},
        {first, std::nullopt, {1, 2, 3, 4}},
        {std::nullopt, replacement, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        auto list = ions;
        replaceClusterIon(list, c.key, c.value);
        std::vector<int64_t> lengths;
        for (const auto& ion : list) lengths.push_back(ion.length);
        EXPECT_EQ(lengths, c.lengths);
    }
}

TEST(ClusterTypeLibrary, ValuesCatalogOperationsAndLookups) {
    CatalogDirectory<ClusterTypeLibrary> directory("operations");
    const ClusterTypeLibrary fresh;
    EXPECT_EQ(fresh.name(), "New Catalog");
    EXPECT_EQ(fresh.version(), 3.0f);

    // The default catalog: the built-in types found (here one, cached), never saved or deleted.
    ClusterType builtIn;
    // The default catalog gathers those built-in types that the cache holds, so storing one gives
    // a count of exactly 1.
    builtIn.uuid = ClusterType::builtInUUIDs()[1];
    ClusterType::store(builtIn);
    ClusterTypeLibrary defaults;
    defaults.load(std::nullopt, true);
    EXPECT_EQ(defaults.uuid(), ClusterTypeLibrary::defaultUUID());
    ASSERT_EQ(defaults.catalogItems().size(), 1u);
    EXPECT_EQ(defaults.catalogItems()[0].uuid, builtIn.uuid);
    // Neither this call nor the delete below throws for the default catalog, unlike deleting null
    // further down.
    defaults.save("x", true);
    EXPECT_EQ(defaults.revision(), 0);
    EXPECT_TRUE(directory.files().empty());
    ClusterTypeLibrary::deleteCatalog(&defaults, true);

    // Keyed form: what a record without the optional keys reads as.
    auto j = json(defaults);
    EXPECT_EQ(j.size(), 12u);
    EXPECT_TRUE(j.at("nameIDL").is_null());
    for (const char* key : {"uuid", "revision", "lastSaved", "lastRevisedBy", "nameIDL", "createdOn"}) j.erase(key);
    const auto decoded = read<std::shared_ptr<ClusterTypeLibrary>>(j);
    EXPECT_EQ(decoded->revision(), 1);
    EXPECT_NE(decoded->uuid(), ClusterTypeLibrary::defaultUUID());
    EXPECT_EQ(decoded->createdOn(), ChemistryInfo::id());
    j.erase("catalogItems");
    EXPECT_THROW(read<std::shared_ptr<ClusterTypeLibrary>>(j), Support::DecodingError);

    // Save, list, load by UUID and name, delete.
    const LineType water = cached("H!L2!NO"), proton = cached("!U1!NH"), sodium = cached("!U23!NNa");
    auto clusters = std::make_shared<ClusterTypeLibrary>();
    clusters->setName("alpha");
    // The first and third items have the same line types, so only their order decides which one a
    // look-up returns.
    clusters->setCatalogItems({stored("WxH", water, proton), stored("WxNa", water, sodium),
                               stored("WxH again", water, proton)});
    clusters->save(std::nullopt, true);
    auto beta = std::make_shared<ClusterTypeLibrary>();
    beta->setName("Beta");
    beta->save(std::nullopt, true);
    EXPECT_EQ(ClusterTypeLibrary::catalogNames(true), (std::vector<std::string>{"Default", "alpha", "Beta"}));
    EXPECT_EQ(ClusterTypeLibrary::catalogs(true).front().second, ClusterTypeLibrary::defaultUUID());
    EXPECT_EQ(ClusterTypeLibrary::catalogs(false).size(), 1u);
    ClusterTypeLibrary byUUID;
    byUUID.load(clusters->uuid(), true);
    EXPECT_EQ(byUUID.catalogItems().size(), 3u);
    try {
        ClusterTypeLibrary().load(Support::UUID::parse("00000000-0000-0000-0000-000000000001"), false);
        FAIL();
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.payload(), "Cluster types library 00000000-0000-0000-0000-000000000001 is not in data base");
    }

    // Look-ups by line types and formulas; the first match wins.
    EXPECT_EQ(byUUID.clusterType(water, sodium, std::nullopt)->name, "WxNa");
    EXPECT_EQ(byUUID.clusterType("H₂O", std::nullopt, "¹H")->name, "WxH");
    // A molecule that is asked for has to match, so types without one are passed over.
    EXPECT_FALSE(byUUID.clusterType("H₂O", std::string("H₂O"), "¹H"));
    // Index 0 is kept for Unknown, so an item's index is its zero-based position plus one: "WxNa"
    // at position 1 gets 2.
    EXPECT_EQ(byUUID.nameIndexDictionary(),
              (std::map<std::string, int64_t>{{"Unknown", 0}, {"WxH", 1}, {"WxNa", 2}, {"WxH again", 3}}));

    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    ClusterTypeLibrary::deleteCatalog(beta.get(), true);
    EXPECT_EQ(log.lines().back(), "Deleted cluster type library Beta");
    try {
        ClusterTypeLibrary::deleteCatalog(nullptr, false);
        FAIL();
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.payload(), "ClusterTypeLibrary.delete(catalog:archive:):365 Cluster type library object to "
                                   "delete is nil!");
    }

    // The link of a line catalog: by name, by UUID, and the default catalog.
    LineTypeLibrary lines;
    lines.loadClusterTypeLibrary("alpha");
    EXPECT_EQ(lines.clusterCatalogUUID(), clusters->uuid());
    EXPECT_EQ(lines.clusterCatalogIdentifier(), clusters->identifier());
    EXPECT_EQ(lines.clusterTypeLibrary()->catalogItems().size(), 3u);
    // Only the UUID is set here; linking looks the catalog up and fills in the name.
    LineTypeLibrary relinked;
    relinked.setClusterCatalogUUID(clusters->uuid());
    relinked.linkClusterTypeLibrary(true);
    EXPECT_EQ(relinked.clusterCatalogName(), "alpha");
    // A failed load drops the library linked before but keeps the catalog name, so a name alone
    // does not mean that a library is linked.
    EXPECT_THROW(lines.loadClusterTypeLibrary("missing"), TypeCatalogError);
    EXPECT_FALSE(lines.clusterTypeLibrary());
    EXPECT_EQ(lines.clusterCatalogName(), "alpha");
    lines.loadClusterTypeLibrary("Default");
    EXPECT_EQ(lines.clusterCatalogUUID(), ClusterTypeLibrary::defaultUUID());
    EXPECT_TRUE(lines.clusterTypeLibrary()->catalogItems().empty());
    ClusterType::resetCache();
    LineType::resetPreloadedLineTypes();
}
