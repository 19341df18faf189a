/*
 * Checks the ratio of two line types as read from the lines of a spectrum, by amplitude or by
 * area, and its uncertainty. The fixture saves a sodium and a potassium type, because lineOf links
 * a line to its type by UUID alone, and the tests refill one TestSpectrum through setLines before
 * asking again. The third argument of ratio allows a saturated isotope to be replaced, the fourth
 * switches to areas. The result is optional, with the ratio at 0 and its uncertainty at 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../../Chemistry/AttachedDatabaseFixture.hpp"
#include "../../Chemistry/ReferenceTablesFixture.hpp"
#include "Chemistry/elements/Element.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/assignment/LineTypeRatio+Spectrum.hpp"
#include "DovArerevid/shapes/LineShape.hpp"

using namespace DovArerevid;
using Chemistry::LineType;

namespace {

// The type is saved before it is returned, so that a line carrying nothing but its UUID can be
// traced back to the isotope.
LineType isotopeType(const char* symbol, int64_t massNumber) {
    Chemistry::Molecule molecule;
    molecule.atoms = {
        Chemistry::Atom::ofMassNumber(Chemistry::Element::element(std::string_view(symbol)), massNumber, 1)};
    LineType type =
        LineType::fromMolecule(molecule, Support::IonType::cation, std::nullopt, std::nullopt, std::nullopt, 0.5);
    type.save();
    return type;
}

std::shared_ptr<Line> lineOf(const LineType& type, float amplitude, bool saturated = false) {
    auto line = Line::make();
    line->lineTypeUUID = type.uuid;
    line->setAmplitudeValue(amplitude);
    line->setSaturated(saturated);
    return line;
}

// Matches the mass number as protons plus neutrons. An isotope that is not listed gives 0, which
// the lithium test rules out before it uses the quotient.
double abundanceOf(const char* symbol, int64_t massNumber) {
    for (const auto& isotope : Chemistry::Element::element(std::string_view(symbol))->isotopes)
        if (isotope.atomicNumber + isotope.neutronNumber == massNumber) return isotope.abundance;
    return 0;
}

} // namespace

class LineRatio : public AttachedReferenceDatabase {
  protected:
    void SetUp() override {
        AttachedReferenceDatabase::SetUp();
        sodium = lineTypeOf("Na");
        potassium = lineTypeOf("K");
        sodium.save();
        potassium.save();
        spectrum.setRmsNoise(0.01);
    }
    Chemistry::LineTypeRatio ratioOf(const LineType& upper, const LineType& lower) {
        Chemistry::LineTypeRatio r;
        r.upper = upper;
        r.lower = lower;
        return r;
    }
    LineType sodium, potassium;
    Testing::TestSpectrum spectrum;
};

TEST_F(LineRatio, AmplitudesOfTheFirstLinesOfEachType) {
    // The second sodium line is a decoy: taking it, or the strongest, would give 1.0 / 0.5 = 2
    // instead of 1.
    spectrum.setLines({lineOf(sodium, 0.5), lineOf(potassium, 0.5), lineOf(sodium, 1.0)});
    const auto r = ratio(ratioOf(sodium, potassium), &spectrum, false, false);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ((*r)[0], 1);
    // Noise over amplitude is 0.01 / 0.5 = 0.02 for both lines; added in quadrature and multiplied
    // by the ratio 1 this gives about 0.0283.
    EXPECT_DOUBLE_EQ((*r)[1], std::sqrt(2.0) * 0.01 / 0.5);

    // Factors scale as r · upper / lower, in that order (7/3 · 0.7 / 0.3 = 5.444444444444445).
    const auto scaled = lineRatio(*lineOf(sodium, 7), *lineOf(potassium, 3), 0.7, 0.3, false, spectrum);
    ASSERT_TRUE(scaled);
    EXPECT_EQ((*scaled)[0], 5.444444444444445);
    EXPECT_FALSE(lineRatio(*lineOf(sodium, 7), *lineOf(potassium, 3), 0.7, 0.0, false, spectrum));

    // Three ways to get no ratio: a saturated lower line, no spectrum, and no line of the lower
    // type.
    spectrum.setLines({lineOf(sodium, 0.5), lineOf(potassium, 0.5, true)});
    EXPECT_FALSE(ratio(ratioOf(sodium, potassium), &spectrum, false, false));
    EXPECT_FALSE(ratio(ratioOf(sodium, potassium), nullptr, false, false));
    spectrum.setLines({lineOf(sodium, 0.5)});
    EXPECT_FALSE(ratio(ratioOf(sodium, potassium), &spectrum, false, false));
}

TEST_F(LineRatio, AreasFromTheUpperShapeAndTheLowerLine) {
    const auto upper = lineOf(sodium, 0.5), lower = lineOf(potassium, 0.5);
    upper->lineShape()->setLineArea(std::vector<double>{6, 0.6});
    upper->setArea(100); // not used for the upper line
    lower->setArea(3);
    lower->lineShape()->setLineArea(std::vector<double>{4, 0.3});
    spectrum.setLines({upper, lower});
    const struct {
        std::vector<double> upperArea;
        double ratio, uncertainty;
    } cases[] = {
        {{6, 0.6}, 2, 2 * std::sqrt(0.01 + 0.01)}, {{6}, 2, 2 * 0.1}, // an area without its uncertainty counts as exact
    };
    for (const auto& c : cases) {
        upper->lineShape()->setLineArea(c.upperArea);
        const auto r = ratio(ratioOf(sodium, potassium), &spectrum, false, true);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ((*r)[0], c.ratio);
        EXPECT_DOUBLE_EQ((*r)[1], c.uncertainty);
    }
}

TEST_F(LineRatio, SaturatedLeastAbundantIsotopeReplacedByTheNext) {
    const LineType li6 = isotopeType("Li", 6), li7 = isotopeType("Li", 7);
    const double factor = abundanceOf("Li", 6) / abundanceOf("Li", 7);
    ASSERT_GT(factor, 0);
    // Lithium-7 stands in for the saturated lithium-6, scaled by the abundances: 0.8 · factor /
    // 0.4 = 2 · factor. The saturated amplitude itself would give 2 / 0.4 = 5.
    spectrum.setLines({lineOf(li6, 2, true), lineOf(li7, 0.8), lineOf(potassium, 0.4)});
    const auto r = ratio(ratioOf(li6, potassium), &spectrum, true, false);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ((*r)[0], 2 * factor);
    EXPECT_FALSE(ratio(ratioOf(li6, potassium), &spectrum, false, false));

    // The most abundant isotope saturated: no replacement.
    spectrum.setLines({lineOf(li7, 2, true), lineOf(li6, 0.8), lineOf(potassium, 0.4)});
    EXPECT_FALSE(ratio(ratioOf(li7, potassium), &spectrum, true, false));

    // With areas an unsaturated line is still tested by its amplitude.
    const auto upper = lineOf(sodium, 0.5), lower = lineOf(potassium, 0);
    upper->lineShape()->setLineArea(std::vector<double>{6, 0.6});
    upper->setArea(6);
    lower->setArea(3);
    spectrum.setLines({upper, lower});
    // Both areas are usable here, so it is the lower amplitude of 0 that leaves no ratio once
    // replacement is allowed; without replacement the areas alone decide.
    EXPECT_FALSE(ratio(ratioOf(sodium, potassium), &spectrum, true, true));
    EXPECT_TRUE(ratio(ratioOf(sodium, potassium), &spectrum, false, true));
}
