/*
 * Checks how a line type becomes a table row and comes back, using an in-process database, a
 * stored fixture file and a Python script as the other reader. A row is written from the object
 * plus library and template lists, with measurements converted to each column's unit and some text
 * columns derived from the molecule. Reading reverses this, and a value that cannot be read raises
 * an error naming its table and column. The table has to be created and then extended by the
 * adders before rows can be inserted or read. Searches and membership setters work on the same
 * rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/elements/Molecule+SQLite.hpp"
#include "../ReferenceTablesFixture.hpp"

using namespace Chemistry;
using Support::UUID;
namespace U = CustomUnits;

namespace {

using Names = std::pair<std::string, std::string>;

// These keys match rows stored in reference-fixture.sqlite, so they have to change together with
// that file. clusterType also marks the cluster ion of the line type built below.
const UUID water = *UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
const UUID cobaltRow = *UUID::parse("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const UUID clusterType = *UUID::parse("886313E1-3B8A-5372-9B90-0C9AEE199E5D");

// A line type with every kind of value set, measurements in units other than the columns'.
LineType sodiumHydroxide() {
    LineType t;
    t.molecule = Molecule::ofDescriptiveString("NaOH", 0);
    t.descriptiveString = "NaOH";
    t.degreeOfIonisation = 2;
    t.mass = 20.0;
    t.massRange = {19.5, 20.0, 20.5};
    t.alternatives = std::vector<Molecule>{Molecule::ofDescriptiveString("HONa", 0), Molecule::ofDescriptiveString("CO", 0)};
    t.smiles = "[Na+].[OH-]";
    t.isMainIsotopologue = false;
    t.mainIsotopologue = UUID();
    // The cluster ion has no uuid of its own, so that column is stored as NULL and reading has to
    // supply a fresh one. Length 4 and the type uuid are what must survive.
    t.clusterIon = ClusterIon{std::nullopt, 4, clusterType};
    t.meltingPoint = {318.0, U::UnitTemperature::kelvin()};
    t.heatCapacity = {0.0595, U::UnitMolarHeatCapacity::kilojoulesPerMoleKelvin()};
    t.speedOfSound = {1.5, U::UnitSpeed::kilometersPerSecond()};
    t.youngModulus = {2500.0, U::UnitPressure::megapascals()};
    t.density = {2130.0, U::UnitDensity::kilogramsPerCubicMeter()};
    // Three values in mixed units show two rules at once: only the first and last are stored, and
    // both are converted. 0.003 GPa becomes 3 MPa, and the middle 5 MPa is lost.
    t.brinellHardness = std::vector<LineType::M<U::UnitPressure>>{
        {1.0, U::UnitPressure::megapascals()}, {5.0, U::UnitPressure::megapascals()}, {0.003, U::UnitPressure::gigapascals()}};
    // An empty list, as opposed to no list: it is stored as NULL and still has to read back as an
    // empty list.
    t.vickersHardness = std::vector<LineType::M<U::UnitPressure>>{};
    t.cristalStructure = CrystalStructure::bcc;
    t.magneticOrdering = MagneticOrdering::diamagnetic;
    t.weight = 0.5;
    t.canTrigger = true;
    t.shortName = "lye";
    return t;
}

// A table in the layout of a migrated database: created, then every adder.
void createFullTable(SQLite::Database& db) {
    // The order matters: create alone leaves out eight columns, and insert throws until
    // addMissingColumns has run.
    LineTypeTable::create(db);
    LineTypeTable::addMissingColumns(db);
}

// Gives the message of a ReferenceDatabaseError, or an empty text if nothing was thrown. A search
// for a column name in the empty text then finds nothing, so a missing error fails the
// expectation. Exceptions of other types pass through.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const Support::ReferenceDatabaseError& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST_F(ReferenceTables, LineTypeSchemaAndGuardedAdders) {
    EXPECT_FALSE(LineTypeTable::tableExists(*db));
    LineTypeTable::create(*db);
    EXPECT_TRUE(LineTypeTable::tableExists(*db));
    // 54 columns on creation plus the eight added further down make the 62 checked after the
    // adders.
    EXPECT_EQ(number("SELECT count(*) FROM pragma_table_info('LineType')"), 54);
    EXPECT_TRUE(LineTypeTable::columnExists("templatesIdentifiers", *db));
    // The name is compared with its letter case: the column is "uuid", so "UUID" counts as absent.
    EXPECT_FALSE(LineTypeTable::columnExists("UUID", *db));
    EXPECT_FALSE(LineTypeTable::columnExists("orderedChemicalFormula", *db));
    // A caller's column name is a bound value, never SQL.
    EXPECT_FALSE(LineTypeTable::columnExists("x' OR '1'='1", *db));
    EXPECT_THROW(LineTypeTable::create(*db), Support::ReferenceDatabaseError);

    // A created table without the later columns takes no rows and reads none.
    EXPECT_THROW(LineTypeTable::insert(sodiumHydroxide(), *db), Support::ReferenceDatabaseError);
    // Plain SQL, because insert needs the later columns. The row stays in place so that the adders
    // run on a table with data and their effect on existing rows can be seen.
    exec("INSERT INTO LineType (uuid, id, createdOn, molecule, chemicalFormula, moleculeCategory, descriptiveName,"
         " descriptiveString, alternativeNames, iuapacName, pubChem, shortName, note, source, ionType,"
         " degreeOfIonisation, clusterLength, unknownStructure, mass, massRange0, massRange1, massRange2,"
         " isotopologue, magneticOrdering, cristalStructure, weight, canTrigger, privateAccess, isDefault, updatedAt,"
         " build, libraryNames, libraryIdentifiers, templateNames, templatesIdentifiers) VALUES ('X', -1, '', x'00',"
         " '', 0, '', '', '', '', '', '', '', '', 0, 1, 0, 0, 1.0, 0, 0, 0, 0, 5, 99, 0, 0, 0, 0,"
         " '2020-01-01T00:00:00.000', 0, '', '', '', '')");
    const auto missing = errorText([&] { LineTypeTable::queryAll(*db); });
    EXPECT_NE(missing.find("of table \"LineType\""), std::string::npos) << missing;

    const std::vector<std::string> added = LineTypeTable::addMissingColumns(*db);
    // The names come back in the order the columns were added, and only for columns that were
    // really missing. That is why the second run returns an empty list.
    EXPECT_EQ(added, (std::vector<std::string>{"isMainIsotopologue", "mainIsotopologue", "orderedChemicalFormula",
                                               "smiles", "inChI", "clusterIonUUID", "clusterIonLength",
                                               "clusterIonTypeUUID"}));
    EXPECT_EQ(number("SELECT count(*) FROM pragma_table_info('LineType')"), 62);
    EXPECT_EQ(scalar("SELECT orderedChemicalFormula FROM LineType"), ""); // the default of existing rows
    EXPECT_EQ(scalar("SELECT smiles FROM LineType"), "NULL");
    EXPECT_TRUE(LineTypeTable::addMissingColumns(*db).empty());
    EXPECT_FALSE(LineTypeTable::addIsDefaultColumn(*db));
    LineTypeTable::drop(*db);
    // A second drop on a table already gone must not throw, unlike a second create.
    LineTypeTable::drop(*db);
    EXPECT_FALSE(LineTypeTable::tableExists(*db));
}

TEST_F(ReferenceTables, LineTypeRowRoundTripsInColumnUnits) {
    createFullTable(*db);
    const LineType written = sodiumHydroxide();
    // The lists are library names, library identifiers, template names, template identifiers. They
    // need not match in length: here there is a template identifier but no template name.
    LineTypeTable::insert(written, {"Lib, one", "B"}, {"l1", "b"}, {}, {"t"}, *db);
    // The uuid can be stored once only, so inserting the same line type again throws instead of
    // replacing the row.
    EXPECT_THROW(LineTypeTable::insert(written, *db), Support::ReferenceDatabaseError);
    EXPECT_TRUE(LineTypeTable::exists(written.uuid, *db));

    // The derived and converted columns as stored.
    const std::string where = " FROM LineType WHERE uuid = '" + written.uuid.uuidString() + "'";
    EXPECT_EQ(scalar("SELECT id" + where), "-1");
    EXPECT_EQ(scalar("SELECT chemicalFormula" + where), written.molecule.formulaString());
    // The charge is appended as one superscript plus per degree of ionisation, so degree 2 gives
    // two signs. chemicalFormula above stays without them.
    EXPECT_EQ(scalar("SELECT alternativeNames" + where), written.molecule.formulaString() + "⁺⁺");
    EXPECT_EQ(scalar("SELECT orderedChemicalFormula" + where), LineTypeTable::orderedFormula(written.molecule));
    // Each alternative stands in its own angle brackets. The brackets mark where a formula begins
    // and ends, so one formula cannot be mistaken for part of a longer one.
    EXPECT_EQ(scalar("SELECT lineName" + where), "<" + (*written.alternatives)[0].formulaString() + ">,<CO>");
    EXPECT_EQ(scalar("SELECT clusterLength" + where), "4");
    EXPECT_EQ(scalar("SELECT clusterIonUUID" + where), "NULL");
    EXPECT_EQ(scalar("SELECT clusterIonTypeUUID" + where), clusterType.uuidString());
    EXPECT_EQ(scalar("SELECT libraryNames" + where), "Lib, one,B");
    EXPECT_EQ(scalar("SELECT templateNames" + where), "");
    EXPECT_EQ(scalar("SELECT build" + where), std::to_string(ChemistryInfo::buildNumber()));
    // The expected numbers are the written ones in the column's unit: 0.0595 kJ becomes 59.5 J per
    // mole kelvin, 1.5 km/s becomes 1500 m/s, 2500 MPa becomes 2.5 GPa. Density already has its
    // column's unit.
    struct Stored { const char* column; double value; };
    for (const auto& c : std::array<Stored, 6>{{{"heatCapacity", 59.5}, {"speedOfSound", 1500.0},
                                                {"youngModulus", 2.5}, {"brinellHardness0", 1.0},
                                                {"brinellHardness1", 3.0}, {"density", 2130.0}}}) {
        SQLite::Statement s(*db, std::string("SELECT ") + c.column + where);
        ASSERT_TRUE(s.executeStep());
        // The tolerance is relative, one part in 1e9, because unit conversion in floating point
        // need not be exact.
        EXPECT_NEAR(s.getColumn(0).getDouble(), c.value, 1e-9 * c.value) << c.column;
    }
    EXPECT_EQ(scalar("SELECT vickersHardness0" + where), "NULL");

    const auto back = LineTypeTable::query(written.uuid, *db);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uuid, written.uuid);
    // createdOn is not taken from the written object's fields but is the value of
    // ChemistryInfo::id().
    EXPECT_EQ(back->createdOn, ChemistryInfo::id());
    EXPECT_EQ(back->molecule.formulaString(), written.molecule.formulaString());
    EXPECT_EQ(back->molecule.id, written.molecule.id);
    ASSERT_TRUE(back->alternatives);
    EXPECT_EQ(back->alternatives->size(), 2u);
    EXPECT_EQ(back->smiles, written.smiles);
    EXPECT_FALSE(back->inChI);
    EXPECT_EQ(back->isMainIsotopologue, false);
    EXPECT_EQ(back->mainIsotopologue, written.mainIsotopologue);
    ASSERT_TRUE(back->clusterIon);
    EXPECT_EQ(back->clusterIon->clusterTypeUUID, clusterType);
    EXPECT_EQ(back->clusterIon->length, 4);
    EXPECT_TRUE(back->clusterIon->uuid); // a fresh one for a missing uuid
    // Equality holds across units: the written value is in kilojoules and the one read is in
    // joules, as the next line shows. The unit set by the caller is not preserved.
    EXPECT_EQ(back->heatCapacity, written.heatCapacity);
    EXPECT_EQ(back->heatCapacity.unit, U::UnitMolarHeatCapacity::joulesPerMoleKelvin());
    EXPECT_EQ(back->speedOfSound, written.speedOfSound);
    EXPECT_EQ(back->youngModulus.unit, U::UnitPressure::gigapascals());
    EXPECT_DOUBLE_EQ(back->youngModulus.value, 2.5);
    ASSERT_TRUE(back->brinellHardness);
    ASSERT_EQ(back->brinellHardness->size(), 2u); // first and last only
    EXPECT_DOUBLE_EQ((*back->brinellHardness)[1].value, 3.0);
    EXPECT_TRUE(back->vickersHardness && back->vickersHardness->empty());
    // The boiling point was never set. It reads as 0.0, so a zero here cannot be told from a
    // missing measurement.
    EXPECT_EQ(back->boilingPoint.value, 0.0);
    EXPECT_EQ(back->cristalStructure, CrystalStructure::bcc);
    EXPECT_EQ(back->magneticOrdering, MagneticOrdering::diamagnetic);
    EXPECT_EQ(back->degreeOfIonisation, 2);
    EXPECT_TRUE(back->canTrigger);
    EXPECT_EQ(back->abundance, back->molecule.abundance);
    ASSERT_TRUE(back->info);
    EXPECT_EQ(back->info->libraries, (std::vector<std::string>{"Lib", " one", "B"})); // commas are not escaped
    EXPECT_EQ(back->info->templateIdentifiers, (std::vector<std::string>{"t"}));
    EXPECT_EQ(back->info->buildNumber, ChemistryInfo::buildNumber());
    // The change time is set while inserting, so it can only be compared with the clock, within
    // five seconds either way.
    EXPECT_LE(std::abs(back->info->lastChanged.timeIntervalSince(Support::Date::now())), 5.0);
}

TEST_F(ReferenceTables, LineTypeUpdateKeepsInsertOnlyColumns) {
    createFullTable(*db);
    LineType l = sodiumHydroxide();
    LineTypeTable::insert(l, {"A"}, {"a"}, {"T"}, {"t"}, *db);
    // Plants values that insert would not write, so the update's effect on each shows: the blob in
    // clusterIon has to be cleared, while createdOn has to be kept.
    exec("UPDATE LineType SET clusterIon = x'00', createdOn = 'elsewhere'");
    // With an unknown structure the descriptive string replaces the formula, so both
    // chemicalFormula and alternativeNames become "lye?", without the superscript signs for the
    // charge.
    l.unknownStructure = true;
    l.descriptiveString = "lye?";
    l.clusterIon = ClusterIon{UUID(), 9, clusterType};
    l.alternatives.reset();
    EXPECT_TRUE(LineTypeTable::update(l, *db));
    const std::string where = " FROM LineType WHERE uuid = '" + l.uuid.uuidString() + "'";
    EXPECT_EQ(scalar("SELECT chemicalFormula" + where), "lye?");
    EXPECT_EQ(scalar("SELECT alternativeNames" + where), "lye?");
    // Two columns hold a cluster length. clusterLength is written by insert only and keeps 4,
    // while clusterIonLength follows the update to 9.
    EXPECT_EQ(scalar("SELECT clusterLength" + where), "4");
    EXPECT_EQ(scalar("SELECT clusterIonLength" + where), "9");
    EXPECT_EQ(scalar("SELECT clusterIon" + where), "NULL");
    EXPECT_EQ(scalar("SELECT createdOn" + where), "elsewhere");
    EXPECT_EQ(scalar("SELECT lineName" + where), "NULL");
    // Joins two of the membership columns in one look: "A" from the libraries and "t" from the
    // templates. An update without lists leaves memberships alone.
    EXPECT_EQ(scalar("SELECT libraryNames || templatesIdentifiers" + where), "At");
    EXPECT_EQ(LineTypeTable::libraryNamesAndIdentifiers(l.uuid, *db), Names("A", "a"));
    // A new line type has a uuid that is not in the table. The update reports false and does not
    // insert it.
    EXPECT_FALSE(LineTypeTable::update(LineType(), *db));

    // The setter returns true because the row exists, even though the names are empty. The reader
    // then gives no pair, although the identifier "x" was passed along.
    EXPECT_TRUE(LineTypeTable::setLibraries("", "x", l.uuid, *db));
    EXPECT_FALSE(LineTypeTable::libraryNamesAndIdentifiers(l.uuid, *db)); // empty names read as none
    EXPECT_EQ(scalar("SELECT templateNames" + where), "T");
    EXPECT_FALSE(LineTypeTable::setTemplates("x", "y", UUID(), *db));

    LineTypeTable::deleteItems({}, *db);
    LineTypeTable::deleteItem(l, *db);
    // Deleting a row that is already gone is accepted silently, as is the empty list above.
    LineTypeTable::deleteItem(l, *db);
    EXPECT_FALSE(LineTypeTable::exists(l, *db));
}

TEST(LineTypeTableValues, JoinedListAndLineName) {
    struct Case { std::vector<std::string> list; std::string joined; };
    // A comma is added only when text already precedes it. So a leading empty entry vanishes ({"",
    // "A"} gives "A"), while a later one leaves its comma ({"A", ""} gives "A,"). Entries
    // containing commas are not escaped, so splitting cannot always restore the list.
    const Case cases[] = {{{}, ""}, {{"A"}, "A"}, {{"A", "B", "C"}, "A,B,C"}, {{"", "A"}, "A"},
                          {{"A", ""}, "A,"}, {{"A", "", "B"}, "A,,B"}, {{"a,b"}, "a,b"}};
    for (const auto& c : cases) EXPECT_EQ(joinedList(c.list), c.joined);

    LineType l;
    // No alternatives gives no value, which is stored as NULL, while an empty list gives an empty
    // text. The two cases have to stay distinct.
    EXPECT_FALSE(LineTypeTable::lineNameValue(l));
    l.alternatives = std::vector<Molecule>{};
    EXPECT_EQ(LineTypeTable::lineNameValue(l), "");
    // The order in which the atoms are written does not count: H, O, H and H2O give the same
    // ordered formula. This is what makes searching by molecule possible.
    EXPECT_EQ(LineTypeTable::orderedFormula(Molecule::ofDescriptiveString("HOH", 0)),
              LineTypeTable::orderedFormula(Molecule::ofDescriptiveString("H!L2!NO", 0)));
}

TEST(LineTypeTableValues, StampDatesAreMillisecondsInUTC) {
    const auto date = ChemistryTable::dateFromText("2024-02-29T23:59:58.125");
    ASSERT_TRUE(date);
    // Counted in UTC from 1970: 1 March 2024 starts at 1709251200, and the stamp lies 1.875
    // seconds before it.
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), 1709251198.125);
    EXPECT_EQ(ChemistryTable::dateText(*date), "2024-02-29T23:59:58.125");
    EXPECT_EQ(ChemistryTable::dateText(Support::Date(0.0)), "2001-01-01T00:00:00.000");
    // Fractions of a millisecond are rounded down, not to the nearest. 0.4 ms before the reference
    // date therefore falls in the previous millisecond, and in the previous year.
    EXPECT_EQ(ChemistryTable::dateText(Support::Date(-0.0004)), "2000-12-31T23:59:59.999");
    // Each text breaks one rule: a day that does not exist, a space for the "T", no milliseconds,
    // a zone suffix, and nothing at all. Parsing gives no value instead of throwing.
    for (const char* bad : {"2024-02-30T00:00:00.000", "2024-02-29 23:59:58.125", "2024-02-29T23:59:58",
                            "2024-02-29T23:59:58.125Z", ""})
        EXPECT_FALSE(ChemistryTable::dateFromText(bad)) << bad;
}

TEST_F(ReferenceTables, LineTypeSearchesAreLiteralAndCaseSensitive) {
    createFullTable(*db);
    LineType carbonMonoxide;
    carbonMonoxide.molecule = Molecule::ofDescriptiveString("CO!L2!N", 0);
    carbonMonoxide.mass = 28.0;
    LineType withCobalt;
    withCobalt.molecule = Molecule::ofDescriptiveString("Na", 0);
    withCobalt.alternatives = std::vector<Molecule>{Molecule::ofDescriptiveString("Co", 0)};
    // Off by one part in a billion or less from the mass above, so the search for 28.0 further
    // down shows that masses are compared exactly.
    withCobalt.mass = 28.000000001;
    LineType withCO = withCobalt;
    // The copy needs a uuid of its own, since a uuid can be stored only once. It keeps the mass
    // and molecule of the cobalt row, so the two differ in their alternatives.
    withCO.uuid = UUID();
    withCO.alternatives = std::vector<Molecule>{Molecule::ofDescriptiveString("CO", 0)};
    LineType unknown;
    unknown.unknownStructure = true;
    unknown.descriptiveString = "C_%";
    unknown.ionType = Support::IonType::anion;
    for (const auto* l : {&carbonMonoxide, &withCobalt, &withCO, &unknown}) LineTypeTable::insert(*l, *db);

    const auto co = Molecule::ofDescriptiveString("CO", 0);
    const auto found = LineTypeTable::lineTypesWithAlternative(co, Support::IonType::cation, 1, *db);
    ASSERT_TRUE(found);
    // Only the row listing CO as an alternative matches. Co differs in letter case, and the first
    // row has CO2 as its molecule with no alternatives.
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().uuid, withCO.uuid);
    // "%" and "_" match only themselves.
    exec("UPDATE LineType SET lineName = '<C%>' WHERE uuid = '" + unknown.uuid.uuidString() + "'");
    EXPECT_FALSE(LineTypeTable::lineTypesWithAlternative(Molecule::ofDescriptiveString("C", 0),
                                                         Support::IonType::anion, 1, *db));

    const auto co2 = Molecule::ofDescriptiveString("COO", 0); // merged: the same ordered formula
    const auto byMolecule = LineTypeTable::lineTypesWithMolecule(co2, Support::IonType::cation, 1, *db);
    ASSERT_TRUE(byMolecule);
    EXPECT_EQ(byMolecule->front().uuid, carbonMonoxide.uuid);
    // Ion type and degree of ionisation both have to match, so changing either one loses the row.
    // No match gives no value, not an empty list.
    EXPECT_FALSE(LineTypeTable::lineTypesWithMolecule(co2, Support::IonType::anion, 1, *db));
    EXPECT_FALSE(LineTypeTable::lineTypesWithMolecule(co2, Support::IonType::cation, 2, *db));

    EXPECT_EQ(LineTypeTable::lineTypesWithMass(28.0, Support::IonType::cation, *db)->size(), 1u);
    // Three of the four rows are cations, though none of them sets an ion type; only the unknown
    // one was made an anion.
    EXPECT_EQ(LineTypeTable::lineTypesWithIonType(Support::IonType::cation, *db)->size(), 3u);
    EXPECT_FALSE(LineTypeTable::lineTypesWithIonType(Support::IonType::undefined, *db));
    EXPECT_EQ(LineTypeTable::lineTypesWithDescriptiveString("C_%", Support::IonType::anion, *db)->size(), 1u);
    EXPECT_FALSE(LineTypeTable::lineTypesWithDescriptiveString("C_%", Support::IonType::cation, *db));
    EXPECT_FALSE(LineTypeTable::lineTypesWithClusterType(clusterType, 0, Support::IonType::cation, *db));

    // The answer follows the request: the unknown uuid is dropped, and the repeated one is
    // returned twice. Four keys give three line types, with carbonMonoxide in the middle.
    const auto some = LineTypeTable::query(std::vector{withCO.uuid, UUID(), carbonMonoxide.uuid, withCO.uuid}, *db);
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some[1].uuid, carbonMonoxide.uuid);
    EXPECT_THROW(LineTypeTable::query(std::string("CO"), *db), std::logic_error);
    EXPECT_THROW(LineTypeTable::getNameDictionary(*db), std::logic_error);
}

TEST_F(ReferenceTables, UnreadableLineTypeRowsNameTableAndColumn) {
    createFullTable(*db);
    const LineType l = sodiumHydroxide();
    LineTypeTable::insert(l, *db);
    const std::string where = " WHERE uuid = '" + l.uuid.uuidString() + "'";
    struct Case { const char* damage; const char* column; };
    // Each case damages one stored value and names the column the error has to blame. The last
    // also clears clusterIonTypeUUID, because the old clusterIon blob is read as a fallback when
    // the newer columns hold no cluster ion.
    const Case cases[] = {
        {"molecule = x'0102'", "molecule"},
        {"alternatives = x'62706c6973743030'", "alternatives"},
        {"updatedAt = 'yesterday'", "updatedAt"},
        {"mass = 'heavy'", "mass"},
        {"mainIsotopologue = 'nobody'", "mainIsotopologue"},
        {"clusterIonTypeUUID = NULL, clusterIon = x'00'", "clusterIon"},
    };
    for (const auto& c : cases) {
        // The savepoint confines each damage to its own case, so the next starts from the intact
        // row. ROLLBACK TO undoes the change but leaves the savepoint open, so RELEASE is needed
        // as well.
        exec("SAVEPOINT damage");
        exec(std::string("UPDATE LineType SET ") + c.damage + where);
        const auto text = errorText([&] { LineTypeTable::query(l.uuid, *db); });
        EXPECT_NE(text.find(std::string("column \"") + c.column + "\" of table \"LineType\""), std::string::npos)
            << c.damage << ": " << text;
        exec("ROLLBACK TO damage");
        exec("RELEASE damage");
    }
    // NULL where none may be: a table of another layout.
    exec("CREATE TABLE copy AS SELECT * FROM LineType");
    // CREATE TABLE AS copies columns and values but not the NOT NULL constraints. Under the old
    // name, the copy lets the next update store a NULL in "note".
    exec("DROP TABLE LineType");
    exec("ALTER TABLE copy RENAME TO LineType");
    exec("UPDATE LineType SET note = NULL");
    EXPECT_NE(errorText([&] { LineTypeTable::queryAll(*db); }).find("\"note\""), std::string::npos);
}

TEST_F(ReferenceTables, LineTypeRowsWrittenByPythonRead) {
    // make_reference_fixture.py (sqlite3 and plistlib).
    SQLite::Database file(fixturePath("reference-fixture.sqlite").string(), SQLite::OPEN_READONLY);
    // The checks below pick rows by index, so they depend on the order of the rows in the fixture
    // file: water, cobalt, then the lower-case key.
    const auto all = LineTypeTable::queryAll(file);
    ASSERT_EQ(all.size(), 3u);
    const auto& w = all[0];
    EXPECT_EQ(w.uuid, water);
    // The molecule's text is kept as stored, markup included, and its id comes from the row
    // instead of being generated.
    EXPECT_EQ(w.molecule.string, "H!L2!NO");
    EXPECT_EQ(w.molecule.formulaString(), Molecule::ofDescriptiveString("H!L2!NO", 0).formulaString());
    EXPECT_EQ(w.molecule.id, *UUID::parse("11111111-2222-3333-4444-555555555555"));
    ASSERT_TRUE(w.alternatives);
    EXPECT_EQ(w.alternatives->front().string, "CO");
    EXPECT_DOUBLE_EQ(w.meltingPoint.value, 273.15);
    EXPECT_EQ(w.boilingPoint.value, 0.0);
    EXPECT_DOUBLE_EQ(w.susceptibility.value, -1.6e-10);
    EXPECT_EQ(w.speedOfSound.unit, U::UnitSpeed::metersPerSecond());
    // One stored hardness gives a list of one, and two give a list of two. Reading does not pad
    // the list.
    ASSERT_EQ(w.brinellHardness->size(), 1u);
    EXPECT_DOUBLE_EQ(w.brinellHardness->front().value, 3.0);
    EXPECT_EQ(w.vickersHardness->size(), 2u);
    ASSERT_TRUE(w.clusterIon);
    EXPECT_EQ(w.clusterIon->length, 3);
    EXPECT_EQ(w.clusterIon->clusterTypeUUID, clusterType);
    EXPECT_EQ(w.info->libraries, (std::vector<std::string>{"A", "B"}));
    EXPECT_DOUBLE_EQ(w.info->lastChanged.timeIntervalSince1970(), 1709251198.125);
    // The build number comes from the row, not from the running program.
    EXPECT_EQ(w.info->buildNumber, 42);
    EXPECT_EQ(w.isMainIsotopologue, true);
    EXPECT_EQ(w.mainIsotopologue, water);

    const auto& cobalt = all[1];
    EXPECT_EQ(cobalt.uuid, cobaltRow);
    EXPECT_EQ(cobalt.ionType, Support::IonType::anion);
    EXPECT_EQ(cobalt.abundance, 0.0); // unknown structure
    ASSERT_TRUE(cobalt.clusterIon);   // from the older blob column
    EXPECT_EQ(cobalt.clusterIon->length, 2);
    EXPECT_EQ(cobalt.clusterIon->uuid, UUID::parse("C56A4180-65AA-42EC-A945-5FD21DEC0538"));

    // A lower-case key reads, but no look-up finds it.
    EXPECT_EQ(all[2].uuid, UUID::parse("A8098C1A-F86E-11DA-BD1A-00112444BE1E"));
    // The look-up compares the key as text in upper case, while reading parses it without regard
    // to case. The row therefore appears in queryAll but cannot be fetched by its uuid.
    EXPECT_FALSE(LineTypeTable::exists(all[2].uuid, file));
    EXPECT_FALSE(LineTypeTable::query(all[2].uuid, file));

    // The alternative search is case-sensitive: CO finds water, Co the cobalt row.
    const auto co = LineTypeTable::lineTypesWithAlternative(Molecule::ofDescriptiveString("CO", 0),
                                                            Support::IonType::cation, 1, file);
    ASSERT_TRUE(co);
    EXPECT_EQ(co->size(), 1u);
    EXPECT_EQ(co->front().uuid, water);
}

TEST_F(ReferenceTables, LineTypeRowsWrittenHereReadByPython) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    // The random uuid in the name keeps simultaneous test runs from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("line-types-" + UUID().uuidString() + ".sqlite");
    const LineType l = sodiumHydroxide();
    {
        // The inner block closes the database before the script opens the same file.
        SQLite::Database file(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        createFullTable(file);
        LineTypeTable::insert(l, file);
    }
    // Error output is merged into the normal output, so when the script fails its message appears
    // in the failed assertion below.
    const std::string command =
        "/usr/bin/python3 " + fixturePath("make_reference_fixture.py").string() + " check " + path.string() + " 2>&1";
    std::string output;
    // If the pipe cannot be opened, the output stays empty, which is not valid JSON, and the test
    // fails at the parse check.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    // Removed before the first assertion, which would leave the test early and the file behind.
    std::filesystem::remove(path);
    // The last argument turns off exceptions: bad input gives a discarded value, so the assertion
    // can print what the script wrote.
    const auto json = nlohmann::json::parse(output, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << output;
    const auto& row = json["lineTypes"][0];
    EXPECT_EQ(row["uuid"], l.uuid.uuidString());
    EXPECT_EQ(row["id"], l.molecule.id.uuidString());
    EXPECT_EQ(row["string"], "NaOH");
    EXPECT_EQ(row["alternatives"], (nlohmann::json{"HONa", "CO"}));
    // 23 characters is the full stamp with milliseconds, such as "2024-02-29T23:59:58.125".
    EXPECT_EQ(row["updatedAt"].get<std::string>().size(), 23u);
}

TEST_F(ReferenceTables, MembershipsFromLibraryAndTemplateObjects) {
    LineTypeTable::create(*db);
    LineTypeTable::addMissingColumns(*db);
    auto library = [](const char* name, const char* identifier) {
        auto made = std::make_shared<LineTypeLibrary>();
        made->setName(name);
        made->setIdentifier(identifier);
        return made;
    };
    // The comma in the first name shows that names from objects are joined unescaped as well, just
    // like names passed as text.
    const std::vector<std::shared_ptr<LineTypeLibrary>> libraries{library("Main, ice", "M"), library("Dust", "D")};
    auto spectrumTemplate = std::make_shared<SpectrumTemplate>();
    spectrumTemplate->setName("Ice");
    spectrumTemplate->setIdentifier("T");
    const std::vector<std::shared_ptr<SpectrumTemplate>> templates{spectrumTemplate};
    const LineType l = sodiumHydroxide();
    LineTypeTable::insert(l, *db, libraries, templates);
    const std::string row = " FROM LineType WHERE uuid = '" + l.uuid.uuidString() + "'";
    EXPECT_EQ(scalar("SELECT libraryNames" + row), "Main, ice,Dust");
    EXPECT_EQ(scalar("SELECT libraryIdentifiers" + row), "M,D");
    EXPECT_EQ(scalar("SELECT templateNames" + row), "Ice");
    EXPECT_EQ(scalar("SELECT templatesIdentifiers" + row), "T");

    // Duplicates are kept: the same template given twice is stored as "T,T".
    EXPECT_TRUE(LineTypeTable::setTemplates(std::vector{spectrumTemplate, spectrumTemplate}, l.uuid, *db));
    EXPECT_TRUE(LineTypeTable::setLibraries(std::vector<std::shared_ptr<LineTypeLibrary>>{}, l.uuid, *db));
    EXPECT_EQ(scalar("SELECT libraryNames" + row), "");
    EXPECT_EQ(scalar("SELECT libraryIdentifiers" + row), "");
    EXPECT_EQ(scalar("SELECT templatesIdentifiers" + row), "T,T"); // left alone by the library setter
    // No row has this uuid, so the setter reports false and nothing is added.
    EXPECT_FALSE(LineTypeTable::setLibraries(libraries, UUID(), *db));
}
