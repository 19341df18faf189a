/*
 * Follows a grain material from its JSON form, through the radius and core computed from its mass,
 * to its row in the database. Quantities carry units and may be set in any fitting one, but
 * results and stored columns are in kilograms and metres. Database tests take two routes: table
 * and query functions that are handed a connection, and functions of Material itself, which use
 * the attached reference database and a cache. Both of these are shared by the whole process, so
 * the fixture detaches the one and resets the other after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "TestLog/LogCapture.hpp"
#include "../ReferenceTablesFixture.hpp"
#include "Chemistry/samples/Material.hpp"
#include "Chemistry/tables/MaterialTable.hpp"
#include "Chemistry/catalogs/RecordLookup.hpp"
#include "Chemistry/database/ReferenceDatabase+Materials.hpp"
#include "Chemistry/catalogs/TypeCatalog.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"

using namespace Chemistry;
using CustomUnits::UnitDensity;
using CustomUnits::UnitLength;
using CustomUnits::UnitMass;

namespace {

// Goes through the encoder's text into a JSON object, so that a test can count, read or erase
// single keys before read() decodes it again.
nlohmann::json json(const Material& m) { return nlohmann::json::parse(Support::JSONEncoder().encode(m)); }
Material read(const nlohmann::json& j) { return Support::JSONDecoder().decode<Material>(j.dump()); }

// Takes plain SI numbers, kg/m³ for the densities and metres for the thickness. The density is
// that of the core.
Material coated(double density, double coatingDensity, double thickness) {
    Material m = Material::defaultMaterial();
    m.setDensity(CustomUnits::density(density));
    m.isCoated = true;
    m.setCoatingDensity(CustomUnits::density(coatingDensity));
    m.setCoatingThickness(CustomUnits::meters(thickness));
    return m;
}

// Two calls give materials with different identifiers, which the list lookups and table inserts
// below depend on.
Material sample(std::string name, std::string kind) {
    Material m = Material::defaultMaterial();
    m.name = std::move(name);
    m.material = std::move(kind);
    return m;
}

} // namespace

TEST(Material, KeyedFormWritesEveryKeyAndNeedsIdKindAndCoating) {
    Material m = coated(3200, 1000, 1e-7);
    m.name = "Olivine";
    m.material = "silicate";
    m.produced = Support::Date(700000000);
    const auto j = json(m);
    // Empty fields are written as null, so the count stays 15 however few fields are filled.
    EXPECT_EQ(j.size(), 15u);
    for (const char* key : {"batch", "sample", "producer", "coating", "note", "createdAt", "updatedAt"})
        EXPECT_TRUE(j.at(key).is_null()) << key;
    const Material back = read(j);
    // Equality compares identifiers alone, so this proves just that the id came back; the fields
    // need the checks of their own that follow.
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.name, "Olivine");
    EXPECT_EQ(back.produced, m.produced);
    EXPECT_EQ(back.coatingThickness(), m.coatingThickness());
    EXPECT_EQ(back.coatingDensity()->value, 1000);

    auto nameless = j;
    nameless.erase("name");
    // A missing name reads as an empty text, while id, material and isCoated must be present.
    EXPECT_EQ(read(nameless).name, "");
    for (const char* required : {"id", "material", "isCoated"}) {
        auto missing = j;
        missing.erase(required);
        EXPECT_THROW(read(missing), Support::DecodingError) << required;
    }

    // The key numbers have a gap at 13, and name has the last one, 15. Looking up a number by its
    // text respects letter case.
    EXPECT_FALSE(Material::codingKeys.text(13));
    EXPECT_EQ(Material::codingKeys.text(14), "updatedAt");
    EXPECT_EQ(Material::codingKeys.text(15), "name");
    EXPECT_EQ(Material::codingKeys.value("coatingDensity"), 10);
    EXPECT_FALSE(Material::codingKeys.value("Name"));
}

TEST(Material, CopiesAreIndependentAndEqualByIdentity) {
    const Material a = sample("A", "iron");
    Material b = a;
    b.setDensity(CustomUnits::density(7870));
    b.name = "B";
    EXPECT_EQ(a.density()->value, 3200);
    EXPECT_EQ(a.name, "A");
    // Still equal although name and density now differ, because b kept the identifier of a.
    EXPECT_EQ(a, b);

    // The flag says whether the copy keeps its identifier. The renewed one has the same density
    // but is a different material.
    const Material kept(a, true), renewed(a, false);
    EXPECT_EQ(kept, a);
    EXPECT_NE(renewed, a);
    EXPECT_EQ(renewed.density(), a.density());
    EXPECT_FALSE(Material::copying(std::nullopt, true));

    std::vector<Material> list{sample("x", "k"), a, sample("y", "k")};
    EXPECT_EQ(firstIndex(list, a.id()), 1u);
    EXPECT_FALSE(firstIndex(list, std::nullopt));
    // An identifier that is not in the list changes nothing. The next call finds a by the
    // identifier it shares with b and swaps the record in place, so the length stays 3.
    replaceRecord(list, Support::UUID(), std::optional(b));
    EXPECT_EQ(list[1].name, "A");
    replaceRecord(list, a.id(), std::optional(b));
    EXPECT_EQ(list[1].name, "B");
    EXPECT_EQ(list.size(), 3u);
}

TEST(Material, RadiusOfPlainAndCoatedGrainsAgainstBrentq) {
    const Material plain = Material::defaultMaterial();
    // A plain grain is a sphere: 3200 × 4/3 × π × (1e-6)³ = 1.3404e-14 kg, so this mass gives a
    // radius of 1 µm.
    EXPECT_NEAR(*plain.radius(1.3404128655316449e-14), 1e-6, 1e-20);
    EXPECT_EQ(*plain.radius(0.0), 0.0);

    // Written by make_material_radii.py (scipy brentq on the mass of core and shell).
    std::ifstream file(std::filesystem::path(CORVALE_TEST_DATA) / "Chemistry" / "material-radii.json");
    const auto cases = nlohmann::json::parse(file);
    // Guards against a shortened fixture, with which the loop below would check less and still
    // pass.
    ASSERT_EQ(cases.size(), 4u);
    for (const auto& c : cases) {
        const Material m = coated(c["density"], c["coatingDensity"], c["coatingThickness"]);
        // The explicit double picks the overload for a plain number, as radius also takes a
        // measurement or a span.
        const auto r = m.radius(double(c["mass"]));
        ASSERT_TRUE(r) << c.dump();
        EXPECT_NEAR(*r, double(c["radius"]), 1e-16) << c.dump(); // 1e-10 µm
    }

    // Densities in g/cm³ and a thickness in nm give the same grain.
    Material units = coated(3200, 1000, 1e-7);
    units.setDensity(DensityMeasurement(3.2, UnitDensity::gramsPerCubicCentimeter()));
    units.setCoatingDensity(DensityMeasurement(1.0, UnitDensity::gramsPerCubicCentimeter()));
    units.setCoatingThickness(CustomUnits::nanometers(100));
    // Core and shell are added up: a radius of 1 µm with a coating of 0.1 µm leaves a core of 0.9
    // µm, so the mass is 4/3 × π × (3200 × 0.729 + 1000 × 0.271) × 1e-18 = 1.0907e-14 kg.
    EXPECT_NEAR(*units.radius(1.0906771935222803e-14), 1e-6, 1e-16);
    // The same mass in grams, 1000 times the number, has to give the same radius, and the result
    // is in metres whatever the unit of the mass.
    const auto inGrams = units.radius(MassMeasurement(1.0906771935222803e-11, UnitMass::grams()));
    EXPECT_NEAR(inGrams->value, 1e-6, 1e-16);
    EXPECT_EQ(inGrams->unit->symbol(), "m");

    // Without a density there is no mass to solve for, so the radius is empty; a coated grain
    // needs the density of its coating as well.
    Material noDensity = plain;
    noDensity.setDensity(std::nullopt);
    EXPECT_FALSE(noDensity.radius(1e-14));
    Material noCoatingDensity = coated(3200, 1000, 1e-7);
    noCoatingDensity.setCoatingDensity(std::nullopt);
    EXPECT_FALSE(noCoatingDensity.radius(1e-14));

    TestLog::LogCapture log("Chemistry", spdlog::level::err);
    Material impossible = coated(3200, -1000, 1e-3); // a shell of negative mass: no root in the bracket
    EXPECT_FALSE(impossible.radius(1e-14));
    ASSERT_FALSE(log.lines().empty());
    // The message prints the mass with six decimals, so 1e-14 appears as 0.000000.
    EXPECT_NE(log.lines().back().find("radius(for: mass): Brent's method has failed for m = 0.000000"),
              std::string::npos);
}

TEST(Material, RadiusWithUncertaintyAndCore) {
    const Material plain = Material::defaultMaterial();
    const float pair[] = {1.3404128655316449e-14f, 3e-15f};
    const auto r = plain.radius(std::span<const float>(pair));
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ((*r)[0], 1e-6f);
    // The radius goes with the cube root of the mass, so its relative uncertainty is a third of
    // that of the mass: 1e-6 × 3e-15 / 1.3404e-14 / 3 is about 7.5e-8 m.
    EXPECT_FLOAT_EQ((*r)[1], float(1e-6 * 3e-15 / 1.3404128655316449e-14 / 3));
    const MassMeasurement masses[] = {CustomUnits::kilograms(1.3404128655316449e-14), CustomUnits::kilograms(0)};
    const auto measured = plain.radius(std::span<const MassMeasurement>(masses));
    EXPECT_NEAR((*measured)[0].value, 1e-6, 1e-20);
    EXPECT_EQ((*measured)[1].value, 0);

    const Material shell = coated(3200, 1000, 1e-7);
    // The core is the radius less the coating, 1e-6 - 1e-7 = 9e-7 m. A grain of 5e-8 m is thinner
    // than its coating and has a core of 0, not a negative one. A radius of 0 or a plain material
    // gives no core radius at all.
    EXPECT_NEAR(*shell.coreRadius(1e-6), 9e-7, 1e-22);
    EXPECT_EQ(*shell.coreRadius(5e-8), 0.0);
    EXPECT_FALSE(shell.coreRadius(0.0));
    EXPECT_FALSE(plain.coreRadius(1e-6));
    EXPECT_NEAR(*shell.coreMass(1e-6), 3200 * 4.0 / 3 * M_PI * 9e-7 * 9e-7 * 9e-7, 1e-28);
    EXPECT_EQ(shell.coreMass(CustomUnits::nanometers(1000))->unit->symbol(), "kg");
}

// Gives a test an empty material table with its columns complete, but does not attach the
// database: a test that needs the static functions of Material to reach it has to call
// attachReferenceDatabase itself.
class MaterialTableTest : public ReferenceTables {
protected:
    void SetUp() override {
        ReferenceTables::SetUp();
        MaterialTable::create(*db);
        // create() makes the table without the name column, which this call then adds; a further
        // call has nothing to do and returns an empty list.
        EXPECT_EQ(MaterialTable::addMissingColumns(*db), std::vector<std::string>{"name"});
    }
    void TearDown() override {
        attachReferenceDatabase(nullptr);
        Material::resetCache();
    }
};

TEST_F(MaterialTableTest, StoresDensitiesInKilogramsPerCubicMetreAndReadsThemBack) {
    EXPECT_TRUE(MaterialTable::columnExists("name", *db));
    EXPECT_TRUE(MaterialTable::addMissingColumns(*db).empty());

    Material m = coated(3200, 1000, 1e-7);
    m.name = "Coated olivine";
    m.material = "silicate";
    m.setDensity(DensityMeasurement(3.2, UnitDensity::gramsPerCubicCentimeter()));
    m.setCoatingThickness(CustomUnits::nanometers(100));
    m.produced = Support::Date(700000000.25);
    m.createdAt = Support::Date(1);
    upsert(*mock, m);
    EXPECT_EQ(number("SELECT count(*) FROM MaterialTable"), 1);
    // Values are converted before they are stored: 3.2 g/cm³ becomes 3200 and 100 nm becomes 1e-7
    // m. The unit itself is not kept, so the material reads back in kg/m³.
    EXPECT_EQ(scalar("SELECT density FROM MaterialTable"), "3200.0");
    EXPECT_EQ(scalar("SELECT coatingThickness FROM MaterialTable"), "1.0e-07");
    // Dates count seconds from 1 January 2001 UTC; the quarter second survives as .250.
    EXPECT_EQ(scalar("SELECT produced FROM MaterialTable"), "2023-03-08T20:26:40.250");

    const auto back = material(*mock, m.id());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Coated olivine");
    EXPECT_EQ(back->density()->unit->symbol(), "kg/m³");
    EXPECT_DOUBLE_EQ(back->coatingThickness()->value, 1e-7);
    EXPECT_EQ(back->produced, m.produced);
    // The time set in createdAt above does not come back from the row.
    EXPECT_FALSE(back->createdAt);
    EXPECT_FALSE(back->batch);

    // The copy keeps the identifier, so the second upsert overwrites the row instead of adding
    // one, and clearing the density writes NULL over the old number.
    Material changed = m;
    changed.name = "Renamed";
    changed.setDensity(std::nullopt);
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    upsert(*mock, changed);
    EXPECT_EQ(number("SELECT count(*) FROM MaterialTable"), 1);
    EXPECT_EQ(scalar("SELECT density FROM MaterialTable"), "NULL");
    EXPECT_EQ(material(*mock, m.id())->name, "Renamed");
    EXPECT_EQ(log.lines().back(), " updated material silicate");
}

TEST_F(MaterialTableTest, KindsListsAndRowsThatDoNotParse) {
    for (const auto& [name, kind] : std::vector<std::pair<std::string, std::string>>{
             {"b", "beta"}, {"a1", "Alpha"}, {"a2", "alpha"}, {"i", "Iron"}, {"i2", "Iron"},
             {"c1", "Caf\u00e9"}, {"c2", "Cafe\u0301"}})
        MaterialTable::insert(sample(name, kind), *db);
    // Written in plain SQL because insert() takes a Material, whose identifier is always valid.
    exec("INSERT INTO MaterialTable (id, name, material, isCoated) VALUES ('not a uuid', 'odd', 'Iron', 0)");

    // Canonically equivalent texts are one kind; letter case counts.
    EXPECT_EQ(materialKinds(*mock), (std::vector<std::string>{"beta", "Alpha", "alpha", "Iron", "Caf\u00e9"}));
    std::vector<std::string> listed;
    // The list is sorted by kind without regard to letter case and leaves out the row whose id
    // does not parse: seven of eight rows. The materials query below keeps that row.
    for (const auto& [kind, uuid] : materialList(*mock)) listed.push_back(kind);
    EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "alpha", "beta", "Caf\u00e9", "Cafe\u0301", "Iron", "Iron"}));
    EXPECT_EQ(materials(*mock, std::optional<std::string>("Iron")).size(), 3u);
    const auto all = materials(*mock);
    ASSERT_EQ(all.size(), 8u);
    // The text in the id column cannot be parsed, so a new identifier stands in for it, and two
    // reads of this row give materials that are not equal.
    EXPECT_NE(all.back().id(), materials(*mock).back().id()); // a fresh id on every read

    // SQLite accepts text in a numeric column, so bad data of this kind turns up on reading. One
    // such row makes the whole query throw.
    exec("UPDATE MaterialTable SET density = 'dense' WHERE name = 'b'");
    try {
        (void)materials(*mock);
        // Reached when nothing was thrown. The try block stands in for EXPECT_THROW because the
        // message, which has to name column and table, is checked too.
        FAIL();
    } catch (const Support::ReferenceDatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("\"density\" of table \"MaterialTable\""), std::string::npos)
            << error.what();
    }
}

TEST_F(MaterialTableTest, NameColumnAddedByTheColumnProbe) {
    MaterialTable::drop(*db);
    // A 12-column table with another column holding "name" in its own name.
    exec("CREATE TABLE MaterialTable (id TEXT PRIMARY KEY NOT NULL, material TEXT NOT NULL, filename TEXT, "
         "isCoated INTEGER NOT NULL)");
    // True means that the column was added just now. The probe has to compare whole column names:
    // a search for the text "name" would stop at filename and add nothing.
    EXPECT_TRUE(MaterialTable::addNameColumnIfNeeded(*db));
    EXPECT_FALSE(MaterialTable::addNameColumnIfNeeded(*db));
    EXPECT_TRUE(MaterialTable::columnExists("name", *db));
}

TEST_F(MaterialTableTest, MaterialLookupsUseTheCacheThenTheDatabase) {
    // Inserted straight into the table, past the cache, so that finding it shows a read from the
    // database.
    const Material stored = sample("Stored", "ice");
    MaterialTable::insert(stored, *db);
    const Material local = sample("Local", "ice");

    // Without a database: only the cache answers, the lists are empty.
    local.store();
    EXPECT_EQ(Material::materialWithUUID(local.id())->name, "Local");
    EXPECT_FALSE(Material::materialWithUUID(stored.id()));
    EXPECT_TRUE(Material::materials(std::string("ice")).empty());
    EXPECT_TRUE(Material::loadFromReferenceDatabase().empty());
    EXPECT_FALSE(Material::fromDatabase(stored.id()));

    attachReferenceDatabase(mock);
    // This first hit reads the row and puts it into the cache, which is why the lookup still
    // succeeds after the rows are deleted.
    EXPECT_EQ(Material::materialWithUUID(stored.id())->name, "Stored");
    exec("DELETE FROM MaterialTable");
    EXPECT_EQ(Material::materialWithUUID(stored.id())->name, "Stored"); // cached
    EXPECT_FALSE(Material::fromDatabase(stored.id()));                 // the row alone
    // Lists are read from the table, never completed from the cache, so they are empty although
    // two materials are cached.
    EXPECT_TRUE(Material::materials(std::nullopt).empty());

    // With a database attached, store() also writes the row. Beta goes in first, so the order
    // checked below comes from sorting by name.
    for (const char* name : {"beta", "Alpha", "alpha"}) sample(name, "ice").store();
    std::vector<std::string> names;
    for (const auto& m : Material::loadFromReferenceDatabase()) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta"}));
    EXPECT_EQ(Material::materialKinds(), std::vector<std::string>{"ice"});

    // A failed store leaves the cache as it was.
    failWrites("MaterialTable", "INSERT", "name", "Broken");
    const Material broken = sample("Broken", "ice");
    // The failed INSERT is not swallowed: it reaches the caller of store() as an exception.
    EXPECT_THROW(broken.store(), Support::ReferenceDatabaseError);
    Material::resetCache();
    exec("DELETE FROM MaterialTable");
    EXPECT_FALSE(Material::materialWithUUID(broken.id()));
    // This one was stored while no database was attached, so it lived in the cache alone and went
    // with the reset.
    EXPECT_FALSE(Material::materialWithUUID(local.id()));
}
