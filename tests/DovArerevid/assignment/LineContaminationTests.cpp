/*
 * These tests check how the expected contribution of a contaminating species is subtracted from a
 * line's area, and how isotopologue abundances follow from the corrected areas. The fixture sets
 * up a sodium reference line, a potassium line treated as contamination, and a target that links
 * the two through a power law. Its values are chosen so that the expected area equals the model's
 * level and sigma, which lets each result be worked out by hand. Corrected values are stored on
 * the line shapes, so steps within a test build on each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../Chemistry/AttachedDatabaseFixture.hpp"
#include "../../Chemistry/ReferenceTablesFixture.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/assignment/Line+Contamination.hpp"
#include "DovArerevid/shapes/LineShape.hpp"

using namespace DovArerevid;
using Chemistry::LineType;

namespace {

// A spectrum whose control values are exact and whose isotopologue group is
// the one the test gives.
class ContaminationSpectrum : public Testing::TestSpectrum {
  public:
    using TestSpectrum::TestSpectrum;
    // With an uncertainty of zero the control value adds nothing to the error, so the sigma of the
    // expected area is exactly the one given for the model.
    std::optional<double> controlValueUncertainty(Chemistry::ControlParameter) const override { return 0.0; }
    // The argument is ignored: every line gets the same group, so a test has to set the group
    // again before it asks about another one.
    std::optional<IsotopologueGroup> isotopologueGroup(const Line*) const override { return group; }
    std::optional<IsotopologueGroup> group;
};

LineType savedType(const char* formula, double abundance = 1, std::optional<double> mass = std::nullopt) {
    LineType type = lineTypeOf(formula);
    type.abundance = abundance;
    // Only the mass is replaced, so types of different mass can come from the same formula.
    if (mass) type.mass = *mass;
    type.save();
    return type;
}

// The line refers to its type only by uuid, so the type has to be saved beforehand. The stretch
// has to match the spectrum's, or the peak time would convert to a different mass.
std::shared_ptr<Line> lineOf(const LineType& type, std::optional<std::vector<double>> area, double stretch) {
    auto line = Line::make();
    line->lineTypeUUID = type.uuid;
    line->setTimeAtPeakValue(stretch * std::sqrt(type.mass));
    line->lineShape()->setLineArea(std::move(area));
    line->lineShape()->setIsFitted(true);
    return line;
}

} // namespace

// Contaminations of a target with a power law of level p0 · (reference area 1)
// · (control value 1)^0: the expected area is [p0, s0].
class LineContamination : public AttachedReferenceDatabase {
  protected:
    // The base class has to run first, because savedType writes to the database it attaches.
    void SetUp() override {
        AttachedReferenceDatabase::SetUp();
        sodium = savedType("Na");
        potassium = savedType("K");
        spectrum.controlValues[Chemistry::ControlParameter::speed] = 1;
        reference = lineOf(sodium, std::vector<double>{1, 0}, stretch);
        contaminated = lineOf(potassium, std::vector<double>{10, 1}, stretch);
        spectrum.setLines({reference, contaminated});
        target.setName("Iron");
    }
    void contaminateWith(double level, double sigma) {
        Chemistry::Contamination contamination;
        contamination.mass = potassium.mass;
        contamination.specieUUID = potassium.uuid;
        contamination.referenceSpecieUUID = sodium.uuid;
        contamination.controlParameter = Chemistry::ControlParameter::speed;
        contamination.contaminationModel = Chemistry::ContaminationModel::powerLaw;
        // With reference area 1, control value 1 and exponent 0, a level of 4 gives an expected
        // area of 4 · 1 · 1^0 = 4, and the only error is the given sigma.
        contamination.contaminationModelParameters = {level, 0};
        contamination.contaminationModelParametersSigma = {sigma, 0};
        target.setContaminations({contamination});
    }

    const double stretch = 1e-6;
    LineType sodium, potassium;
    ContaminationSpectrum spectrum{0, 1e-6};
    std::shared_ptr<Line> reference, contaminated;
    Chemistry::Target target;
};

TEST_F(LineContamination, CorrectedAreaSubtractsTheExpectedContribution) {
    // The potassium line has area 10 ± 1. A level of 4 ± 2 leaves 6 with error √(1 + 4) = √5. A
    // level of 12 would leave -2, so the area is held at 0 while the error remains √5.
    const struct {
        double level, sigma;
        std::vector<double> corrected;
    } cases[] = {{4, 2, {6, std::sqrt(5.0)}},
                 {12, 2, {0, std::sqrt(5.0)}},
                 // √(1 + 0.23²) is 1.0261091559868276 (hypot rounds it up).
                 {4, 0.23, {6, 1.0261091559868276}}};
    for (const auto& c : cases) {
        contaminateWith(c.level, c.sigma);
        EXPECT_TRUE(isContamination(*contaminated, &target, &spectrum));
        EXPECT_EQ(expectedContaminationArea(*contaminated, &target, &spectrum),
                  (std::vector<double>{c.level, c.sigma}));
        const auto corrected = contaminationCorrectedArea(*contaminated, &target, &spectrum);
        ASSERT_TRUE(corrected);
        // Exact comparison is intended here; the third case differs from a result computed with
        // hypot only in the last digit.
        EXPECT_EQ((*corrected)[0], c.corrected[0]);
        EXPECT_EQ((*corrected)[1], c.corrected[1]);
    }
    // The relation is read from the reference's side: sodium lists potassium as its contamination,
    // while the potassium line itself lists none.
    EXPECT_EQ(contaminationMasses(*reference, &target), std::vector<double>{potassium.mass});
    EXPECT_EQ(contaminationSpecies(*reference, &target)->front().uuid, potassium.uuid);
    EXPECT_EQ(contaminationFormula(*contaminated, &target, &spectrum), potassium.formula());
    EXPECT_FALSE(contaminationMasses(*contaminated, &target));
    EXPECT_FALSE(contaminationCorrectedArea(*contaminated, nullptr, &spectrum));
    // Not a contamination line: its area unchanged.
    EXPECT_EQ(contaminationCorrectedArea(*reference, &target, &spectrum), (std::vector<double>{1, 0}));
}

TEST_F(LineContamination, DriverCorrectsTheFirstLineAtEachMassUnlessTheTargetIsClean) {
    contaminateWith(4, 2);
    const auto second = lineOf(potassium, std::vector<double>{20, 1}, stretch);
    // One nanosecond later is only about 0.0125 u higher at this mass, so both lines lie at the
    // potassium mass and the earlier one has to be chosen.
    second->setTimeAtPeakValue(contaminated->timeAtPeak() + 1e-9);
    spectrum.setLines({reference, contaminated, second});
    // With a single member in the group, the abundance after correction has to be exactly [1, 0].
    spectrum.group = IsotopologueGroup{{potassium, contaminated}};

    target.setName("Clean");
    applyContaminationCorrection(*reference, &target, &spectrum);
    EXPECT_FALSE(contaminated->lineShape()->lineAreaCorrected());
    EXPECT_FALSE(contaminated->lineShape()->abundanceCorrected());

    // Only the name changes between the two calls. The contaminations are the same, so the name
    // alone held the correction back before.
    target.setName("Iron");
    applyContaminationCorrection(*reference, &target, &spectrum);
    const auto corrected = contaminated->lineShape()->lineAreaCorrected();
    ASSERT_TRUE(corrected);
    EXPECT_DOUBLE_EQ((*corrected)[0], 6);
    EXPECT_FALSE(second->lineShape()->lineAreaCorrected());
    EXPECT_EQ(contaminated->lineShape()->abundanceCorrected(), (std::vector<double>{1, 0}));
    EXPECT_FALSE(reference->lineShape()->lineAreaCorrected()); // the reference is no contamination line
}

TEST_F(LineContamination, AbundancesOfAGroupFromTheCorrectedAreas) {
    contaminateWith(4, 2);
    // All three types share a formula and differ in mass and abundance. The abundance of 0.01
    // keeps the trace type out of the sums.
    const LineType k41 = savedType("K", 0.3, 41.0), trace = savedType("K", 0.01, 40.0);
    const auto heavy = lineOf(k41, std::vector<double>{3, 0.5}, stretch);
    heavy->setTimeAtPeakValue(stretch * std::sqrt(41.0));
    // An area of 1000 would dominate any sum it entered, and the preset abundance of 7 shows
    // whether the line was written to.
    const auto traceLine = lineOf(trace, std::vector<double>{1000, 1}, stretch);
    traceLine->lineShape()->setAbundanceCorrected(std::vector<double>{7, 7});
    contaminated->lineShape()->setLineAreaCorrected(std::vector<double>{6, std::sqrt(5.0)});
    spectrum.group = IsotopologueGroup{{potassium, contaminated}, {k41, heavy}, {trace, traceLine}};

    // Relative abundance: corrected areas 6 ± √5 and 3 ± 0.5 (the second is no contamination line).
    const auto relative = relativeAbundance(*contaminated, &target, &spectrum);
    ASSERT_TRUE(relative);
    // The share is 6 / (6 + 3). Its relative error combines that of the sum, (5 + 0.25) / 81, with
    // that of the area itself, 5 / 36, both as squares.
    const double r = 6.0 / 9.0;
    EXPECT_NEAR((*relative)[0], r, 1e-12);
    EXPECT_NEAR((*relative)[1], r * std::sqrt(5.25 / 81 + 5.0 / 36), 1e-12);

    updateCorrectedAbundances(*contaminated, &target, &spectrum);
    const double q = 5.25 / 81;
    const auto expectPair = [](const std::optional<std::vector<double>>& got, double value, double sigma) {
        ASSERT_TRUE(got && got->size() == 2);
        EXPECT_NEAR((*got)[0], value, 1e-12);
        EXPECT_NEAR((*got)[1], sigma, 1e-12);
    };
    expectPair(contaminated->lineShape()->abundanceCorrected(), r, r * std::sqrt(q + 5.0 / 36));
    // The second line has no corrected area, so its measured 3 ± 0.5 is used. Its share is 3 / 9,
    // the remainder to one.
    expectPair(heavy->lineShape()->abundanceCorrected(), 1 - r, (1 - r) * std::sqrt(q + std::pow(0.5 / 3, 2)));
    EXPECT_EQ(traceLine->lineShape()->abundanceCorrected(), (std::vector<double>{7, 7})); // abundance 0.01: left out

    // An isotopologue without a line clears the group.
    spectrum.group = IsotopologueGroup{{potassium, contaminated}, {k41, nullptr}};
    updateCorrectedAbundances(*contaminated, &target, &spectrum);
    // The line still had its abundance from the step above, so an empty value here means that it
    // was actively removed.
    EXPECT_FALSE(contaminated->lineShape()->abundanceCorrected());

    // A group of one: [1, 0] for a contamination line only.
    spectrum.group = IsotopologueGroup{{sodium, reference}};
    EXPECT_EQ(relativeAbundance(*reference, &target, &spectrum), (std::vector<double>{1, 0}));
    // The preset value makes the clearing visible. The relative abundance of a single member is
    // [1, 0] for this line too, but the update does not store it because sodium is not a
    // contamination.
    reference->lineShape()->setAbundanceCorrected(std::vector<double>{5, 5});
    updateCorrectedAbundances(*reference, &target, &spectrum);
    EXPECT_FALSE(reference->lineShape()->abundanceCorrected());
}
