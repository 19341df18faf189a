/*
 * Tests a single line type: its JSON form, the values derived from its molecule, its formula
 * texts, its mass window and its equality. A molecule parsed from formula markup supplies mass,
 * abundance and, for a single atom entry, the element's names and properties. An unknown structure
 * relies on its descriptive text and its mass window in place of the molecule. Several tests
 * change one object or one JSON value step by step, so later checks depend on the earlier changes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;

namespace {

// Fills fields of many kinds (optionals, enumerations, values with units, nested objects) so that
// the round trip covers them. The order matters: massPerCharge needs the molecule, and massRange
// needs the mass. The uuid is new at each call.
LineType sodium() {
    LineType t;
    t.molecule = Molecule::ofDescriptiveString("!U23!NNa", 0);
    t.descriptiveString = "!U23!NNa";
    t.mass = t.massPerCharge();
    t.massRange = {t.mass - 0.5, t.mass, t.mass + 0.5};
    t.abundance = 1;
    t.smiles = "[Na+]";
    t.isMainIsotopologue = true;
    t.mainIsotopologue = t.uuid;
    t.brinellHardness = std::vector<LineType::M<CustomUnits::UnitPressure>>{{0.69, CustomUnits::UnitPressure::megapascals()}};
    t.cristalStructure = CrystalStructure::bcc;
    t.magneticOrdering = MagneticOrdering::paramagnetic;
    t.clusterIon = ClusterIon{Support::UUID(), 3, Support::UUID()};
    return t;
}

nlohmann::json json(const LineType& t) { return nlohmann::json::parse(Support::JSONEncoder().encode(t)); }

LineType read(const nlohmann::json& j) { return Support::JSONDecoder().decode<LineType>(j.dump()); }

} // namespace

TEST(LineType, KeyedFormRoundTripsWithEveryKey) {
    const LineType written = sodium();
    const auto j = json(written);
    EXPECT_EQ(j.size(), 44u);
    EXPECT_TRUE(j.contains("iuapacName") && j.contains("cristalStructure"));
    EXPECT_TRUE(j["inChI"].is_null());
    // Enumerations are stored as raw numbers, so renumbering their cases would change the meaning
    // of data already written.
    EXPECT_EQ(j["cristalStructure"], 3);
    EXPECT_EQ(j["ionType"], 0);
    const LineType back = read(j);
    EXPECT_EQ(json(back), j);
    EXPECT_EQ(back.uuid, written.uuid);
    EXPECT_EQ(back.clusterIon, written.clusterIon);
    EXPECT_EQ(back.molecule, written.molecule);
    // Reading a mass from JSON does not count as setting it: storedMass stays empty, in contrast
    // to a call of setMass.
    EXPECT_FALSE(back.storedMass);
    EXPECT_FALSE(back.info);
}

// The same j loses more keys as the test goes on, so each read sees the earlier removals too.
TEST(LineType, ReadingDerivesWhatIsMissing) {
    auto j = json(sodium());
    j.erase("uuid");
    j.erase("createdOn");
    j.erase("privateAccess");
    // A null is treated like a missing key and gives the default.
    j["isDefault"] = nullptr;
    j.erase("moleculeCategory");
    j.erase("meltingPoint");
    EXPECT_NE(read(j).uuid, read(j).uuid);
    EXPECT_EQ(read(j).createdOn, ChemistryInfo::id());
    EXPECT_FALSE(read(j).privateAccess || read(j).isDefault);
    EXPECT_EQ(read(j).moleculeCategory, MoleculeCategory::undefined);
    EXPECT_EQ(read(j).meltingPoint.value, 0);

    // Mass per charge from the molecule, or from a three-value window of an unknown structure.
    j.erase("mass");
    j.erase("abundance");
    // At a degree of 2 the derived value is mass per charge, here half the mass of ²³Na, about
    // 11.49.
    j["degreeOfIonisation"] = 2;
    const double sodiumMass = Molecule::ofDescriptiveString("!U23!NNa", 0).mass();
    EXPECT_DOUBLE_EQ(read(j).mass, sodiumMass / 2);
    EXPECT_EQ(read(j).abundance, 1.0);
    // From here the molecule no longer counts: the mass is the middle of the three window values,
    // 11.0, and the missing abundance becomes 0 instead of 1.
    j["unknownStructure"] = true;
    j["massRange"] = {10.5, 11.0, 11.5};
    EXPECT_EQ(read(j).mass, 11.0);
    EXPECT_EQ(read(j).abundance, 0.0);
    // Two values have no usable middle, so the mass is 0 and the window is replaced by three
    // zeros. Four values also give a mass of 0, but that list is kept as it was read.
    j["massRange"] = {10.0, 11.0};
    EXPECT_EQ(read(j).mass, 0.0);
    EXPECT_EQ(read(j).massRange, (std::vector<double>{0, 0, 0}));
    j["massRange"] = {1.0, 2.0, 3.0, 4.0};
    EXPECT_EQ(read(j).mass, 0.0);
    EXPECT_EQ(read(j).massRange.size(), 4u);

    // Required keys and raw values.
    auto missing = json(sodium());
    missing.erase("magneticOrdering");
    EXPECT_THROW(read(missing), Support::DecodingError);
    auto corrupt = json(sodium());
    // A number that names no case is an error and does not fall back to undefined, as a missing
    // key does.
    corrupt["moleculeCategory"] = 13;
    EXPECT_THROW(read(corrupt), Support::DecodingError);
}

TEST(LineType, MassSetterAndListLookups) {
    LineType t = sodium();
    // setMass also moves the middle of the window and records the value in storedMass; assigning
    // mass directly, as the fixture does, leaves storedMass empty.
    t.setMass(30);
    EXPECT_EQ(t.massRange[1], 30);
    EXPECT_EQ(t.storedMass, 30);
    const std::vector<LineType> list{sodium(), t};
    EXPECT_EQ(firstIndex(list, t.uuid), 1u);
    EXPECT_EQ(firstLineType(list, std::nullopt), nullptr);
    // Line types sort by mass: about 23 comes before 30.
    EXPECT_TRUE(list[0] < list[1]);
}

TEST(LineType, FormulaTextsCarryTheCharge) {
    struct Case {
        Support::IonType ion;
        int64_t degree;
        const char *formula, *signs, *withCharge;
    };
    // The formula shows signs from a degree of 2 on, while chargeSigns also gives them at 1.
    // formulaWithCharge therefore adds the sign in the first row but must not double it in the
    // second. An undefined polarity is written with a minus sign.
    const Case cases[] = {
        {Support::IonType::cation, 1, "NaOH", "⁺", "NaOH⁺"},
        {Support::IonType::cation, 2, "NaOH⁺⁺", "⁺⁺", "NaOH⁺⁺"},
        {Support::IonType::anion, 2, "NaOH⁻⁻", "⁻⁻", "NaOH⁻⁻"},
        {Support::IonType::undefined, 1, "NaOH", "⁻", "NaOH⁻"},
    };
    for (const auto& c : cases) {
        LineType t;
        t.molecule = Molecule::ofDescriptiveString("NaOH", 0);
        t.ionType = c.ion;
        t.degreeOfIonisation = c.degree;
        EXPECT_EQ(t.formula(), c.formula);
        EXPECT_EQ(t.formulaIDL(), c.formula);
        EXPECT_EQ(t.chargeSigns(), c.signs);
        EXPECT_EQ(t.formulaWithCharge(), c.withCharge);
    }
    LineType unknown;
    unknown.unknownStructure = true;
    unknown.descriptiveString = "NaOH";
    unknown.degreeOfIonisation = 2;
    // The text of an unknown structure stays as it is even at a degree of 2; the signs come in
    // through formulaWithCharge.
    EXPECT_EQ(unknown.formula(), "NaOH");
    EXPECT_EQ(unknown.formulaWithCharge(), "NaOH⁺⁺");
    LineType isotope;
    isotope.setFormula("!U23!NNa");
    EXPECT_EQ(isotope.formula(), "²³Na");
    EXPECT_EQ(isotope.elementalFormula(), "Na");
    // The formula shared by all isotopologues of a molecule.
    EXPECT_EQ(unknown.atomicFormula(), "NaOH");
    LineType mixed;
    mixed.setFormula("!U35!NCl!U37!NCl");
    mixed.ionType = Support::IonType::anion;
    // Isotopes stay apart in the formula, while atomicFormula drops the mass numbers and merges
    // the two chlorines into Cl₂. It also carries the sign at a degree of 1, where formula() has
    // none.
    EXPECT_EQ(mixed.formula(), "³⁵Cl³⁷Cl");
    EXPECT_EQ(mixed.atomicFormula(), "Cl₂⁻");
}

TEST(LineType, StyledFormulaCarriesNoCharge) {
    using Run = Support::AttributedText::Run;
    const Support::AttributedText::Color blue{0, 0, 1, 1};
    struct Case {
        const char* text;
        bool unknown;
        std::vector<Run> runs;
    };
    // Scripts at round(12 × 0.75) = 9 points, raised by 6 or lowered by 4.
    const Case cases[] = {
        {"!U23!NNa", false, {{"23", 9, 0, blue, 6}, {"Na", 12, 0, blue, 0}}},
        {"H!L2!NO", false, {{"H", 12, 0, blue, 0}, {"2", 9, 0, blue, -4}, {"O", 12, 0, blue, 0}}},
        {"NaOH", true, {{"NaOH", 12, 0, blue, 0}}},
    };
    for (const auto& c : cases) {
        LineType t;
        // At this degree formula() would add signs, so runs without them show that the styled form
        // leaves the charge out.
        t.degreeOfIonisation = 2;
        if (c.unknown) {
            t.unknownStructure = true;
            t.descriptiveString = c.text;
        } else {
            t.setFormula(c.text);
        }
        EXPECT_EQ(t.attributedFormula(blue, 12).runs, c.runs) << c.text;
    }
}

TEST(LineType, MassWindowAndProperties) {
    struct Case {
        std::vector<double> range;
        double mass;
        std::vector<double> adjusted;
    };
    // The argument is the half width. An empty window is built around the mass. In the second row
    // the middle, 100, no longer matches the mass 100.2, so the window is rebuilt. In the third
    // row the middle matches, and the narrower edges are kept.
    const Case cases[] = {
        {{}, 100, {99.5, 100, 100.5}},
        {{99, 100, 101}, 100.2, {99.7, 100, 100.7}},
        {{99.9, 100, 100.1}, 100, {99.9, 100, 100.1}},
    };
    for (const auto& c : cases) {
        LineType t;
        t.massRange = c.range;
        t.mass = c.mass;
        t.adjustMassRange(0.5);
        EXPECT_EQ(t.massRange, c.adjusted);
    }
    LineType empty;
    empty.massRange.clear();
    empty.mass = 100;
    // Setting one edge of an empty window first needs the other two values: the middle comes from
    // the mass and the upper edge from a half width of 0.5.
    empty.setMassRangeLower(99);
    EXPECT_EQ(empty.massRange, (std::vector<double>{99, 100, 100.5}));

    // A single atom takes its element's names and properties; a reset clears them.
    LineType iron;
    iron.setFormula("Fe");
    EXPECT_EQ(iron.descriptiveName, "Iron");
    EXPECT_EQ(iron.density.value, 7874);
    EXPECT_EQ(iron.cristalStructure, CrystalStructure::bcc);
    EXPECT_EQ(iron.massRange, (std::vector<double>{iron.mass - 0.5, iron.mass, iron.mass + 0.5}));
    // Given a value here so that the reset below has something to clear.
    iron.moleculeCategory = MoleculeCategory::metal;
    iron.setFormula("FeO");
    EXPECT_EQ(iron.descriptiveName, "Iron"); // several atoms: names stay
    // The true asks for the reset: a change of formula to several atoms does not clear the old
    // names by itself.
    iron.updateMassAndProperties(true, 0);
    EXPECT_EQ(iron.descriptiveName, "");
    EXPECT_EQ(iron.moleculeCategory, MoleculeCategory::undefined);
    // A text that does not read: an unknown structure around the given mass.
    LineType rejected;
    rejected.descriptiveString = "H2O";
    // "H2O" lacks the !L markup around its digit and does not read as a formula, so the given mass
    // of 100 becomes the centre of the window.
    rejected.applyDescriptiveString(false, 100.0, 0.5);
    EXPECT_TRUE(rejected.unknownStructure);
    EXPECT_EQ(rejected.massRange, (std::vector<double>{99.5, 100, 100.5}));
    EXPECT_EQ(LineType().nominalMass(), 0);
}

TEST(LineType, DefaultLibraryEntries) {
    using Support::CodingValue;
    // Builds a dictionary like one entry of the default library's list, so that keys can be left
    // out or given an unusual type.
    const auto entry = [](std::initializer_list<std::pair<const char*, CodingValue>> items) {
        CodingValue::Dictionary d;
        for (const auto& [key, value] : items) d.insertOrAssign(key, value);
        return d;
    };
    const auto plain = LineType::fromDefaultLibraryEntry(entry({{"molecule", "!U23!NNa"}}), 0.5).value();
    EXPECT_EQ(plain.ionType, Support::IonType::cation);
    EXPECT_EQ(plain.weight, 0);
    EXPECT_EQ(plain.degreeOfIonisation, 1);
    // "Cation" with a capital letter comes out as an anion, whereas a missing polarity gives a
    // cation.
    EXPECT_EQ(LineType::fromDefaultLibraryEntry(entry({{"molecule", "Na"}, {"polarity", "Cation"}}), 0.5)->ionType,
              Support::IonType::anion);
    const auto doubly = LineType::fromDefaultLibraryEntry(entry({{"molecule", "Fe"}, {"ionisationDegree", 2}}), 0.5).value();
    EXPECT_DOUBLE_EQ(doubly.mass, Molecule::ofDescriptiveString("Fe", 0).mass() / 2);
    // The window has to be centred on the mass per charge, so the degree must be applied before
    // the window is built.
    EXPECT_EQ(doubly.massRange[1], doubly.mass);
    // A degree given as text is not converted; the default of 1 applies.
    EXPECT_EQ(LineType::fromDefaultLibraryEntry(entry({{"molecule", "Fe"}, {"ionisationDegree", "2"}}), 0.5)
                  ->degreeOfIonisation,
              1);
    // An entry without a molecule, with an unreadable one or with no keys gives an empty optional
    // and no exception, which lets a caller skip it and go on.
    EXPECT_FALSE(LineType::fromDefaultLibraryEntry(entry({{"weight", 1.0}}), 0.5));
    EXPECT_FALSE(LineType::fromDefaultLibraryEntry(entry({{"molecule", "H2O"}}), 0.5));
    EXPECT_FALSE(LineType::fromDefaultLibraryEntry({}, 0.5));
}

TEST(LineType, BuiltInLineTypesAndLabels) {
    const auto& water = LineType::water();
    // The built-in line types have fixed uuids, so these values must not change between runs or
    // versions.
    EXPECT_EQ(water.uuid.uuidString(), "6A3E2450-645E-4746-B6C2-E7E0AA7A9D14");
    EXPECT_EQ(water.mainIsotopologue, water.uuid);
    EXPECT_EQ(water.isMainIsotopologue, true);
    EXPECT_EQ(water.formula(), "¹H₂¹⁶O");
    // The product of the isotope abundances, with ¹H counted twice: about 0.99977 × 0.99757.
    EXPECT_NEAR(water.abundance, 0.9973405720928633, 1e-12);
    EXPECT_EQ(LineType::hydrogenCation().uuid.uuidString(), "C88B62E2-D0EC-4714-83E4-FDE4D05B6611");
    EXPECT_EQ(LineType::hydrogenAnion().ionType, Support::IonType::anion);
    EXPECT_EQ(LineType::sodium23().descriptiveName, "Sodium");
    EXPECT_FALSE(LineType::hydroxyl().isMainIsotopologue);
    EXPECT_NE(LineType::sodiumHydroxide().uuid, LineType::hydroxyl().uuid);
    EXPECT_TRUE(LineType::sodium23().description().ends_with("²³Na mass=22.99u abundance=100.00%"));

    LineType doubly = LineType::fromMolecule(Molecule::ofDescriptiveString("NaOH", 0), Support::IonType::cation,
                                             std::nullopt, std::nullopt, std::nullopt, 0.5);
    doubly.degreeOfIonisation = 2;
    EXPECT_EQ(doubly.ionLabel(), "NaOH⁺⁺");
    doubly.shortName = "lye";
    // The short name replaces the formula, and the signs are then added to it. The formula at a
    // degree of 2 has them already, so they must not appear twice.
    EXPECT_EQ(doubly.ionLabel(), "lye⁺⁺");
    const auto empty = LineType::fromMolecule(Molecule(), Support::IonType::cation, std::nullopt, std::nullopt,
                                              std::nullopt, 0.5);
    EXPECT_TRUE(empty.unknownStructure);
    EXPECT_EQ(empty.massRange, (std::vector<double>{0, 0, 0}));
    const auto unknownAtom = LineType::fromAtoms({Atom::fromDisplayToken("Xx")}, Support::IonType::cation,
                                                 std::nullopt, std::nullopt, std::nullopt, 0.5);
    EXPECT_EQ(unknownAtom.descriptiveString, "Xx");
    // An atom that names no element still counts as a structure; what makes a structure unknown
    // above is having no atoms.
    EXPECT_FALSE(unknownAtom.unknownStructure);
    LineType unknown;
    unknown.unknownStructure = true;
    unknown.descriptiveString = "?";
    EXPECT_EQ(unknown.atoms().front()->type(), AtomType::unknown);
    // For an unknown structure the placeholder atom is made anew at each call, so its pointer
    // cannot serve as an identity.
    EXPECT_NE(unknown.atoms().front(), unknown.atoms().front());
    EXPECT_EQ(LineType().categoryColor(), labelColor());
}

TEST(LineType, IsotopologueLineTypesTakeTheTemplateNames) {
    LineType chlorine = LineType::fromDescriptiveString("!U35!NCl!L2!N", std::nullopt, Support::IonType::anion,
                                                        std::nullopt, std::nullopt, 0.5);
    chlorine.shortName = "Cl2";
    chlorine.degreeOfIonisation = 2;
    const auto list = chlorine.isotopologues(0).value();
    // Two chlorine atoms with two isotopes give ³⁵Cl₂, ³⁵Cl³⁷Cl and ³⁷Cl₂. The mixed one stands
    // for both arrangements: with shares of about 0.76 and 0.24 the sum is 0.58 + 0.36 + 0.06 = 1.
    ASSERT_EQ(list.size(), 3u);
    double total = 0;
    for (const auto& t : list) {
        total += t.abundance;
        EXPECT_EQ(t.shortName, "Cl2");
        EXPECT_EQ(t.ionType, Support::IonType::anion);
        EXPECT_EQ(t.degreeOfIonisation, 2);
        EXPECT_DOUBLE_EQ(t.mass, t.molecule.mass()); // computed with degree 1
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
}

TEST(LineType, EqualityIsTheSameSpectralLine) {
    // Clears the descriptive text, so the comparisons below turn on the molecule, the names and
    // the fields that a case sets.
    const auto make = [](const char* formula, const char* shortName) {
        LineType t = LineType::fromDescriptiveString(formula, std::nullopt, Support::IonType::cation, std::nullopt,
                                                     std::nullopt, 0.5);
        t.descriptiveString = "";
        t.shortName = shortName;
        return t;
    };
    LineType a = make("CO", ""), b = make("CO", "");
    // Neither the descriptive name nor the mass takes part when the molecules agree; the degree
    // and the cluster state do.
    b.descriptiveName = "other";
    b.mass = 99;
    EXPECT_TRUE(a == b);
    b.degreeOfIonisation = 2;
    EXPECT_FALSE(a == b);
    b = a;
    b.setIsCluster(true);
    EXPECT_FALSE(a == b);

    LineType copy = make("CO", "Copy of CO");
    // With this short name a line type does not even equal itself until it has alternatives, so
    // code must not rely on x == x.
    EXPECT_FALSE(copy == copy);
    copy.alternatives = std::vector<Molecule>{Molecule::ofDescriptiveString("N!L2!N", 0)};
    EXPECT_TRUE(copy == copy);

    LineType co = make("CO", "m28"), nitrogen = make("N!L2!N", "m28");
    nitrogen.descriptiveName = co.descriptiveName;
    nitrogen.iuapacName = co.iuapacName; // N₂ is one atom entry: it took its element's names
    co.alternatives = std::vector<Molecule>{Molecule::ofDescriptiveString("N!L2!N", 0)};
    EXPECT_TRUE(co == nitrogen);
    EXPECT_TRUE(nitrogen == co);
    // The left side's alternatives are searched first: those of co contain N₂, which matches
    // nitrogen. Reversed, nitrogen lists just CH₄, which does not match CO.
    nitrogen.alternatives = std::vector<Molecule>{Molecule::ofDescriptiveString("CH!L4!N", 0)};
    EXPECT_TRUE(co == nitrogen);
    EXPECT_FALSE(nitrogen == co); // not symmetric when both list alternatives
    co.shortName = nitrogen.shortName = "";
    nitrogen.alternatives.reset();
    EXPECT_FALSE(co == nitrogen); // display names are the differing formulas
}

TEST(LineType, DerivedAccessors) {
    LineType oxygen = LineType::fromDescriptiveString("O!L2!N", std::nullopt, Support::IonType::undefined, std::nullopt,
                                                      std::nullopt, 0.5);
    EXPECT_FALSE(oxygen.isCation() || oxygen.isAnion());
    // O₂ is one atom entry with a count of 2: two atoms of a single element are no compound.
    EXPECT_FALSE(oxygen.isCompound());
    EXPECT_EQ(oxygen.element()->symbol, "O");
    EXPECT_EQ(oxygen.atomCount(), 2);
    oxygen.unknownStructure = true;
    // element() gives null for an unknown structure, so callers must check it, while atomicNumber
    // still reads the molecule that remains.
    EXPECT_EQ(oxygen.element(), nullptr);
    EXPECT_EQ(oxygen.atomicNumber(), 8);
    EXPECT_EQ(LineType::carbon12().neutronNumber(), 6);
    LineType t;
    // A length has no effect while the line type is no cluster. Switching the cluster on starts at
    // length 1, and switching it on again keeps the existing cluster ion and does not make a new
    // one.
    t.setClusterLength(3);
    EXPECT_EQ(t.clusterLength(), 0);
    t.setIsCluster(true);
    EXPECT_EQ(t.clusterLength(), 1);
    const auto first = t.clusterIon;
    t.setIsCluster(true);
    EXPECT_EQ(t.clusterIon, first);
    t.setIsCluster(false);
    EXPECT_FALSE(t.isCluster());
    EXPECT_TRUE(LineType().isMassless());
}
