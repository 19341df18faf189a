/*
 * Checks the table of built-in substances: its order and masses against a reference fixture,
 * lookup by identifier, and a JSON round trip that fails when a key is missing. Substances are
 * compared by position with the fixture, so a change to the built-in list needs the same change
 * there.
 */
#include <string>

#include <gtest/gtest.h>

#include "Chemistry/elements/Substance.hpp"
#include "../ChemistryFixtures.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;

TEST(Substance, BuiltInsInOrderWithMassesAgainstPeriodictable) {
    const auto reference = chemistryFixture("substance-reference.json");
    const auto& all = Substance::builtIns();
    // Stops the test on a length mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(all.size(), reference.size());
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        EXPECT_EQ(all[i].name, std::string(reference[i][0]));
        EXPECT_FALSE(all[i].molecule.atoms.empty());
        // The tolerance is relative, one millionth of the reference mass: for a mass of 18 that
        // allows a difference of 0.000018.
        EXPECT_NEAR(all[i].molecule.mass(), double(reference[i][1]), 1e-6 * double(reference[i][1]));
        EXPECT_EQ(all[i].molecule.multiplicity, 1);
    }
    EXPECT_EQ(Substance::methanol().shortName, "");
    EXPECT_EQ(Substance::ethanol().shortName, "");
    EXPECT_EQ(Substance::sodiumChloride().iuapacName, "Sodium chloride");
    EXPECT_EQ(Substance::glycine().iuapacName, "2-aminoacetic acid");
}

TEST(Substance, LooksUpBuiltInsByIdentity) {
    // The identifier is written out, so a built-in must keep the same one from run to run for
    // lookups to find it.
    const auto water = Substance::substance(Support::UUID::parse("EA9D4691-D481-4E15-A18F-1E299B9E607F"));
    ASSERT_TRUE(water);
    EXPECT_EQ(water->name, "Water");
    EXPECT_EQ(water->shortName, "H2O");
    EXPECT_EQ(water->molecule.string, "H!L2!NO");
    EXPECT_EQ(water->molecule, Molecule::ofDescriptiveString("H!L2!NO", 0));
    // A default-constructed UUID is a new one that matches no built-in. It gives an empty result,
    // as does passing no identifier.
    EXPECT_FALSE(Substance::substance(Support::UUID()));
    EXPECT_FALSE(Substance::substance(std::nullopt));
}

TEST(Substance, KeyedCodingRoundTripsAndRequiresEveryKey) {
    const auto& lysine = Substance::lysine();
    const std::string json = Support::JSONEncoder().encode(lysine);
    const auto back = Support::JSONDecoder().decode<Substance>(json);
    EXPECT_EQ(back.id(), lysine.id());
    EXPECT_EQ(back.name, lysine.name);
    EXPECT_EQ(back.iuapacName, lysine.iuapacName);
    EXPECT_EQ(back.pubChem, "866");
    EXPECT_EQ(back.shortName, "Lys");
    EXPECT_EQ(back.molecule, lysine.molecule);
    // The molecule's source text is compared on its own, in addition to the molecule itself.
    EXPECT_EQ(back.molecule.string, lysine.molecule.string);

    auto withoutShortName = nlohmann::json::parse(json);
    // A missing key is an error and is not replaced by a default value.
    withoutShortName.erase("shortName");
    EXPECT_THROW(Support::JSONDecoder().decode<Substance>(withoutShortName.dump()), Support::DecodingError);
}
