/*
 * Checks the conversion of materials, composition types and line types into remote records and
 * back. content() makes a record, and fromDTO or a constructor rebuilds the value from it.
 * Quantities travel as bare numbers, so they are converted to the record's unit on the way out and
 * given that unit again on the way in. Local details without a place in the record return as
 * defaults, and the tests fix which ones.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Chemistry/clusters/CompositionType.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/samples/Material.hpp"
#include "Chemistry/catalogs/RemoteRecordConversion.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "remote-model/ContentConvertable.hpp"
#include "remote-model/HaldenCompositionTypeDTO.hpp"
#include "remote-model/HaldenLineTypeDTO.hpp"
#include "remote-model/HaldenMaterialDTO.hpp"

using namespace Chemistry;
using namespace CustomUnits;

// Checked at compile time, so a type that stops meeting the concept breaks the build before a test
// can run.
static_assert(HaldenModels::ContentConvertable<Material>);
static_assert(HaldenModels::ContentConvertable<CompositionType>);
static_assert(HaldenModels::ContentConvertable<LineType>);

namespace {

// Encodes the record and parses the text again, so the tests see the keys and numbers that would
// be sent, including which keys are left out.
nlohmann::json json(const auto& record) { return nlohmann::json::parse(Support::JSONEncoder().encode(record)); }

// The formula marks raised text with !U, lowered text with !L and normal text with !N, so this one
// reads as two hydrogen-1 atoms and one oxygen-16.
LineType water() {
    return LineType::fromMolecule(Molecule::ofDescriptiveString("!U1!NH!L2!N!U16!NO", 0), Support::IonType::cation,
                                  std::nullopt, std::nullopt, std::nullopt, 0.5);
}

} // namespace

TEST(RemoteRecords, MaterialsTravelInKilogramsPerCubicMetreAndMetres) {
    Material m(Support::UUID(), "Coated", "silicate", "B1", std::nullopt, "Lab", Support::Date(7e8),
               DensityMeasurement(3.2, UnitDensity::gramsPerCubicCentimeter()), true, "gold",
               CustomUnits::nanometers(100), CustomUnits::density(19300), "n", Support::Date(1), Support::Date(2));
    const auto dto = m.content();
    const auto j = json(dto);
    // 3.2 g/cm³ times 1000 is 3200 kg/m³, and 100 nm is 1e-7 m. The thickness is compared with a
    // small tolerance because its conversion may round.
    EXPECT_EQ(j.at("density"), 3200.0);
    EXPECT_DOUBLE_EQ(j.at("coatingThickness").get<double>(), 1e-7);
    EXPECT_EQ(j.at("coatingDensity"), 19300.0);
    EXPECT_EQ(j.at("id"), m.id().uuidString());
    EXPECT_FALSE(j.contains("sample"));
    EXPECT_FALSE(j.contains("createdAt"));
    EXPECT_EQ(Material::contentName(), "Material");

    const Material back(dto);
    // Equality holds although the density went in as g/cm³ and came back as kg/m³, so a change of
    // unit alone doesn't make two materials differ.
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.batch, "B1");
    EXPECT_EQ(back.produced, m.produced);
    EXPECT_EQ(back.density()->unit->symbol(), "kg/m³");
    EXPECT_EQ(back.density()->value, 3200);
    EXPECT_EQ(back.coatingThickness()->unit->symbol(), "m");
    EXPECT_FALSE(back.createdAt);
    EXPECT_NEAR(*back.radius(1e-14), *m.radius(1e-14), 1e-18);

    HaldenModels::HaldenMaterialDTO bare;
    bare.material = "ice";
    const auto made = Material::fromDTO(bare);
    EXPECT_FALSE(made->density());
    // A record without an id gets a new one at each conversion, so reading the same bare record
    // twice gives two distinct materials.
    EXPECT_NE(made->id(), Material::fromDTO(bare)->id());
    EXPECT_FALSE(Material::fromDTO(std::nullopt));
    EXPECT_FALSE(Material::dto(std::nullopt));
}

TEST(RemoteRecords, CompositionTypesKeepIdentityNameAndDensity) {
    CompositionType t = CompositionType::iceType2();
    t.typeDescription = "water ice";
    t.density = 917.3f;
    const auto dto = t.content();
    // Just four keys travel. The type number, main type, database id and colour aren't restored
    // and read as -1, 0, absent and red below.
    EXPECT_EQ(json(dto).size(), 4u);
    const auto back = CompositionType::fromDTO(dto);
    EXPECT_EQ(back.uuid, t.uuid);
    // An exact comparison: 917.3f has to pass through the record without losing any bits of the
    // float.
    EXPECT_EQ(back.density, 917.3f);
    EXPECT_EQ(back.typeId, -1);
    EXPECT_EQ(back.mainTypeID, 0);
    EXPECT_FALSE(back.dbID);
    EXPECT_EQ(back.color, Color(Color::SystemColor::red));
    HaldenModels::HaldenCompositionTypeDTO onlyId;
    onlyId.id = t.uuid;
    const auto bare = CompositionType::fromDTO(onlyId);
    EXPECT_EQ(bare.uuid, t.uuid);
    EXPECT_EQ(bare.name, "");
    EXPECT_EQ(bare.density, 0);
    EXPECT_EQ(CompositionType::contentName(), "Composition Type");
}

TEST(RemoteRecords, LineTypeMaterialValuesInTheRecordUnits) {
    // The same quantities held in different units give the same record.
    LineType kilo = water(), base = water();
    // The pairs differ only in unit: 1.5 km/s is 1500 m/s, 0.075 kJ is 75 J, -1.3e-11 m³ is
    // -1.3e-5 cm³, and 9 GPa is 9000 MPa.
    kilo.speedOfSound = CustomUnits::kilometersPerSecond(1.5);
    base.speedOfSound = CustomUnits::metersPerSecond(1500);
    kilo.heatCapacity = CustomUnits::kilojoulesPerMoleKelvin(0.075);
    base.heatCapacity = CustomUnits::molarHeatCapacity(75);
    kilo.susceptibility = Measurement<UnitMolarMagneticSusceptibility>(-1.3e-11, UnitMolarMagneticSusceptibility::cubicMetersPerMole());
    base.susceptibility = Measurement<UnitMolarMagneticSusceptibility>(-1.3e-5, UnitMolarMagneticSusceptibility::cubicCentimetersPerMole());
    kilo.youngModulus = CustomUnits::gigapascals(9);
    base.youngModulus = CustomUnits::megapascals(9000);
    kilo.brinellHardness = std::vector{CustomUnits::gigapascals(1)};
    base.brinellHardness = std::vector{CustomUnits::megapascals(1000)};
    struct Case { const char* key; double expected; };
    const Case cases[] = {{"speedOfSound", 1500}, {"heatCapacity", 75}, {"susceptibility", -1.3e-5},
                          {"youngModulus", 9000}};
    for (const auto* t : {&kilo, &base}) {
        const auto j = json(t->content());
        // The tolerance is relative because the values run from 1.3e-5 to 9000; abs keeps it
        // positive for the negative susceptibility.
        for (const auto& c : cases) EXPECT_NEAR(j.at(c.key).get<double>(), c.expected, 1e-9 * std::abs(c.expected)) << c.key;
        EXPECT_NEAR(j.at("brinellHardness")[0].get<double>(), 1000, 1e-9);
    }

    const auto back = LineType::fromDTO(kilo.content());
    // Values return in the record's units, not in the km/s and kJ they were set in.
    EXPECT_EQ(back.speedOfSound.unit->symbol(), "m/s");
    EXPECT_NEAR(back.speedOfSound.value, 1500, 1e-9);
    EXPECT_EQ(back.heatCapacity.unit->symbol(), "J/mol∙K");
    EXPECT_EQ(back.susceptibility.unit->symbol(), "cm³/mol");

    // Absent values: zeros in the units of a fresh line type.
    HaldenModels::HaldenLineTypeDTO empty;
    const auto zeros = LineType::fromDTO(empty);
    // These units differ from those of a converted value, J/mol∙K and m/s, so code using a line
    // type has to read the unit along with the number.
    EXPECT_EQ(zeros.heatCapacity.unit->symbol(), "kJ/mol∙K");
    EXPECT_EQ(zeros.speedOfSound.unit->symbol(), "km/s");
    EXPECT_EQ(zeros.susceptibility.unit->symbol(), "m³/mol");
    EXPECT_EQ(zeros.mohsHardness.unit->symbol(), "");
    EXPECT_FALSE(zeros.brinellHardness);
    EXPECT_EQ(zeros.degreeOfIonisation, 1);
    EXPECT_EQ(zeros.smiles, "");
    EXPECT_TRUE(zeros.molecule.atoms.empty());
    EXPECT_EQ(zeros.abundance, 1);
}

TEST(RemoteRecords, LineTypeStructureAlternativesAndWindow) {
    LineType t = water();
    t.alternatives = std::vector{Molecule::ofDescriptiveString("!U16!NO!U1!NH", 0), Molecule::ofDescriptiveString("!U1!NH", 0)};
    t.createdOn = "elsewhere";
    // Converted twice from the same line type, to separate what is stable from what is made anew
    // at each call.
    const auto first = t.content(), second = t.content();
    EXPECT_EQ(first.name, t.formulaIDL());
    EXPECT_TRUE(first.isIsotopologue.value());
    ASSERT_EQ(first.alternatives.size(), 2u);
    // Alternatives have ids of their own, new at each conversion, and point to their line type
    // through primaryTypeID. Their own alternatives stay empty, so the nesting ends after one
    // level.
    EXPECT_EQ(first.alternatives[0].primaryTypeID, t.uuid);
    EXPECT_NE(first.alternatives[0].id, second.alternatives[0].id);
    EXPECT_EQ(first.alternatives[1].molecule, second.alternatives[1].molecule);
    EXPECT_TRUE(first.alternatives[0].alternatives.empty());

    const auto back = LineType::fromDTO(first);
    EXPECT_EQ(back.uuid, t.uuid);
    // The origin set above doesn't survive; a line type made from a record names the record's
    // source instead.
    EXPECT_EQ(back.createdOn, "HaldenDB");
    EXPECT_EQ(back.molecule.string, t.molecule.string);
    EXPECT_EQ(back.mass, t.mass);
    // Found by mass: the window around the record's mass.
    EXPECT_EQ(back.massRange, (std::vector<double>{t.mass - 0.5, t.mass, t.mass + 0.5}));
    ASSERT_TRUE(back.alternatives);
    EXPECT_EQ(back.alternatives->size(), 2u);
    // The record said it was an isotopologue, but the flag isn't carried over into the line type.
    EXPECT_FALSE(back.isotopologue);

    LineType plain = water();
    // Absent alternatives become an empty list in the record, and an empty list reads back as
    // absent, so the two can't be told apart after a round trip.
    EXPECT_FALSE(plain.alternativeDTOs());
    EXPECT_TRUE(json(plain.content()).at("alternatives").empty());
    EXPECT_FALSE(LineType::fromDTO(plain.content()).alternatives);

    LineType unknown = water();
    unknown.unknownStructure = true;
    unknown.descriptiveString = "organics";
    const auto described = LineType::fromDTO(unknown.content());
    // With an unknown structure the descriptive text takes the place of the formula as the
    // record's name, and the abundance comes back as 0 and not the usual 1.
    EXPECT_EQ(unknown.content().name, "organics");
    EXPECT_EQ(described.descriptiveString, "organics");
    EXPECT_EQ(described.abundance, 0);

    // The isotopologue test follows the process-wide multiplicity limit.
    LineType many = LineType::fromMolecule(Molecule::ofDescriptiveString("!U12!NC!L21!N", 0), Support::IonType::cation,
                                           std::nullopt, std::nullopt, std::nullopt, 0.5);
    // The limit is shared by the whole process, so it is saved here and put back at the end to
    // keep other tests unaffected.
    const auto limit = Molecule::isotopologueMultiplicityLimit();
    EXPECT_FALSE(many.content().isIsotopologue.value());
    // The molecule has exactly 21 carbon-12 atoms, so passing at 21 shows that the limit is
    // inclusive.
    Molecule::setIsotopologueMultiplicityLimit(21);
    EXPECT_TRUE(many.content().isIsotopologue.value());
    Molecule::setIsotopologueMultiplicityLimit(limit);
}

TEST(RemoteRecords, IonTypeTexts) {
    EXPECT_EQ(RemoteRecords::ionTypeDisplayNames(), (std::vector<std::string_view>{"Cation", "Anion", "Undefined"}));
    EXPECT_EQ(RemoteRecords::name(HaldenModels::IonType::anion), "anion");
    // The target enum is given as the template argument, and the two checks cover both directions:
    // from the record's enum to the program's, then back.
    EXPECT_EQ(RemoteRecords::sameCase<Support::IonType>(HaldenModels::IonType::undefined), Support::IonType::undefined);
    EXPECT_EQ(RemoteRecords::sameCase<HaldenModels::MoleculeCategory>(MoleculeCategory::pah),
              HaldenModels::MoleculeCategory::pah);
}
