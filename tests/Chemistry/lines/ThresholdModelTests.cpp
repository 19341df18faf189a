/*
 * Pins down how a threshold model turns a control value into a detection probability, and how a
 * Fermi curve fitted to measured rates is turned back into its two thresholds. Both directions
 * share one convention: the first Fermi threshold is the 10% point, the second the 90% point. The
 * pair [2, 8] recurs, so probabilities worked out for the first test serve as exact input for the
 * fit in the last. Failure is an empty result, joined by an error in the Chemistry log when
 * thresholds are missing.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "../ChemistryFixtures.hpp"
#include "TestLog/LogCapture.hpp"
#include "Chemistry/lines/ThresholdModel.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;
namespace TM = Chemistry::ThresholdModels;

namespace {
// NaN makes ordered comparisons false, so it neither reaches a threshold nor counts as a rate
// above zero.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// get throws if the fixture entry is not a list of numbers, so a damaged fixture ends the test
// instead of passing as an empty list.
std::vector<double> doubles(const nlohmann::json& list) { return list.get<std::vector<double>>(); }
} // namespace

// A value equal to the threshold counts as detected in both step models. For the Fermi model the
// odds p / (1 - p) rise from 1/9 at 2 to 9 at 8, a factor of 9 for each doubling. So 4, the
// geometric mean, has odds 1 and p = 0.5, 1 has odds 1/81 and p = 1/82, and 16 has odds 81 and p =
// 81/82. A third threshold such as 50 changes nothing.
TEST(ThresholdModel, DetectionProbabilities) {
    struct Case {
        ThresholdModel model;
        std::vector<double> thresholds;
        double value;
        // Empty means that the model has no probability at all, which is not the same as a
        // probability of 0.
        std::optional<double> expected;
    };
    const Case cases[] = {
        {ThresholdModel::lowerThreshold, {10}, 10, 1.0},
        {ThresholdModel::lowerThreshold, {10}, 12, 1.0},
        {ThresholdModel::lowerThreshold, {10}, 9.99, 0.0},
        {ThresholdModel::lowerThreshold, {10}, notANumber, 0.0},
        {ThresholdModel::upperThreshold, {10}, 10, 1.0},
        {ThresholdModel::upperThreshold, {10}, 10.01, 0.0},
        {ThresholdModel::upperThreshold, {10}, notANumber, 0.0},
        {ThresholdModel::fermi, {2, 8}, 2, 0.1},
        {ThresholdModel::fermi, {2, 8}, 4, 0.5},
        {ThresholdModel::fermi, {2, 8}, 8, 0.9},
        {ThresholdModel::fermi, {2, 8}, 1, 1.0 / 82},
        {ThresholdModel::fermi, {2, 8}, 16, 81.0 / 82},
        {ThresholdModel::fermi, {2, 8, 50}, 1, 1.0 / 82},
        {ThresholdModel::fermi, {8, 2}, 8, 0.1}, // a reversed pair falls
        {ThresholdModel::undefined, {2, 8}, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = TM::detectionProbability(c.model, c.value, c.thresholds);
        // A mismatch ends the test here, so the dereference of c.expected below cannot meet an
        // empty optional.
        ASSERT_EQ(p.has_value(), c.expected.has_value()) << int(c.model) << " at " << c.value;
        if (p) {
            EXPECT_NEAR(*p, *c.expected, 1e-14) << int(c.model) << " at " << c.value;
        }
    }
}

TEST(ThresholdModel, MissingThresholdsAreLoggedAndGiveNoProbability) {
    struct Case {
        ThresholdModel model;
        std::vector<double> thresholds;
        // Null means that the row must log nothing: the undefined model needs no thresholds, so
        // their absence is no error.
        const char* message;
    };
    const Case cases[] = {
        {ThresholdModel::lowerThreshold, {}, "Need lower threshold for control parameter"},
        {ThresholdModel::upperThreshold, {}, "Need upper threshold for control parameter"},
        {ThresholdModel::fermi, {2}, "Need 10% and 90% thresholds for control parameter"},
        {ThresholdModel::undefined, {}, nullptr},
    };
    for (const auto& c : cases) {
        // Made inside the loop to hold the lines of one row. The comparison below is with a whole
        // list, so a line left from the row before, or a message logged twice, would fail it.
        TestLog::LogCapture log("Chemistry", spdlog::level::err);
        EXPECT_FALSE(TM::detectionProbability(c.model, 5, c.thresholds));
        if (c.message) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.message});
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
    TestLog::LogCapture log("Chemistry", spdlog::level::err);
    // Called directly, the Fermi function reports the lack in its own words. The row with {2}
    // above expects one line without these words, so detectionProbability has to check the count
    // before it gets this far.
    EXPECT_FALSE(TM::fermiProbability(5, std::vector<double>{3}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"model needs to have 2 elements, but it has just 1"});
}

TEST(ThresholdModel, CodingAndDatabaseValues) {
    using Support::DatabaseValue;
    // These numbers are a storage format: renumbering a case would change the meaning of JSON and
    // rows already written.
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector{ThresholdModel::lowerThreshold, ThresholdModel::undefined}),
              "[1,4]");
    EXPECT_EQ(Support::JSONDecoder().decode<std::vector<ControlParameter>>("[3]"),
              std::vector{ControlParameter::energyDensity});
    // JSON refuses a number that has no case, while the database read below falls back to a
    // default: 4 becomes none for the control parameter and 0 becomes lowerThreshold for the
    // model.
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<ControlParameter>>("[4]"), Support::DecodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<ThresholdModel>>("[0]"), Support::DecodingError);
    EXPECT_EQ(DatabaseValue<ControlParameter>::fromDatabase(4), ControlParameter::none);
    EXPECT_EQ(DatabaseValue<ControlParameter>::fromDatabase(2), ControlParameter::energy);
    EXPECT_EQ(DatabaseValue<ThresholdModel>::fromDatabase(0), ThresholdModel::lowerThreshold);
    EXPECT_EQ(DatabaseValue<ThresholdModel>::fromDatabase(3), ThresholdModel::fermi);
    EXPECT_EQ(DatabaseValue<ThresholdModel>::toDatabase(ThresholdModel::undefined), 4);
    EXPECT_EQ(controlParameterDescriptions(),
              (std::vector<std::string_view>{"Fixed", "Speed", "Energy", "Energy Density"}));
    EXPECT_EQ(symbol(ControlParameter::energyDensity), "\u03C1");
    EXPECT_EQ(unit(ControlParameter::speed), "km/s");
    EXPECT_EQ(TM::description(ThresholdModel::fermi), "Fermi Model");
    EXPECT_EQ(TM::numberOfThresholds(ThresholdModel::fermi), 2);
    EXPECT_EQ(TM::numberOfThresholds(ThresholdModel::undefined), 0);
}

// A Fermi label has two runs, the symbol at the system size and the percentage at half of it.
// Without a control parameter the text is the percentage alone, and a step model shows the bare
// symbol. Where the model has no such threshold there is no label.
TEST(ThresholdModel, LabelsShowTheSymbolAndASmallerPercentage) {
    const auto first = TM::firstThresholdLabel(ThresholdModel::fermi, ControlParameter::speed);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->runs.size(), 2u);
    EXPECT_EQ(first->string(), "v10%");
    EXPECT_EQ(first->runs[0].fontSize, TM::systemFontSize);
    EXPECT_EQ(first->runs[1].fontSize, TM::systemFontSize / 2);
    EXPECT_EQ(TM::secondThresholdLabel(ThresholdModel::fermi, ControlParameter::none)->string(), "90%");
    EXPECT_EQ(TM::firstThresholdLabel(ThresholdModel::upperThreshold, ControlParameter::energy)->string(), "E");
    EXPECT_FALSE(TM::secondThresholdLabel(ThresholdModel::lowerThreshold, ControlParameter::speed));
    EXPECT_FALSE(TM::firstThresholdLabel(ThresholdModel::undefined, ControlParameter::speed));
}

// Checked against scipy.optimize.curve_fit and finite differences
// (tests/data/Chemistry/make_fermi_reference.py).
TEST(ThresholdModel, FermiFitMatchesTheReferenceFit) {
    const auto reference = chemistryFixture("fermi-reference.json");
    const auto values = doubles(reference["values"]);
    const auto rates = doubles(reference["probabilities"]);
    const auto errors = doubles(reference["errors"]);

    // fitFermi returns the parameters of the curve and fitThresholds its 10% and 90% points, so
    // the two are held against different entries of the reference.
    const auto fit = TM::fitFermi(values, rates, errors);
    ASSERT_TRUE(fit);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(fit->values[i], reference["parameters"][i].get<double>(), 1e-6) << i;
        EXPECT_NEAR(fit->uncertainties[i], reference["parameterErrors"][i].get<double>(), 1e-5) << i;
    }
    const auto thresholds = TM::fitThresholds(ThresholdModel::fermi, values, rates, errors);
    ASSERT_TRUE(thresholds);
    for (size_t i = 0; i < 2; ++i) {
        const double v = reference["thresholds"][i].get<double>();
        const double s = reference["thresholdErrors"][i].get<double>();
        // The margins here scale with the reference value, unlike the absolute ones above: one
        // part in a million for a threshold, one in ten thousand for its uncertainty.
        EXPECT_NEAR(thresholds->values[i], v, 1e-6 * v) << i;
        EXPECT_NEAR(thresholds->uncertainties[i], s, 1e-4 * s) << i;
    }
    // The upper threshold lies further out on the linear scale, so it is the less certain.
    EXPECT_GT(thresholds->uncertainties[1], thresholds->uncertainties[0]);
    // Data that suit the Fermi curve still give no thresholds for a step model.
    EXPECT_FALSE(TM::fitThresholds(ThresholdModel::lowerThreshold, values, rates, errors));
}

TEST(ThresholdModel, FitNeedsThreeRatesAboveZero) {
    const std::vector<double> values{2, 4, 8, 16}, errors{0.1, 0.1, 0.1, 0.1};
    // Just 0.5 and 0.9 count: 0 is not above zero and NaN fails the comparison. That leaves two
    // points, one too few.
    const std::vector<double> rates{0, 0.5, notANumber, 0.9};
    EXPECT_FALSE(TM::fitFermi(values, rates, errors));
    EXPECT_FALSE(TM::fitThresholds(ThresholdModel::fermi, values, rates, errors));
    // Exact points of the curve through [2, 8] give back those thresholds.
    const std::vector<double> exact{0.1, 0.5, 0.9, 81.0 / 82};
    // The points lie on the curve itself, so the errors, equal here, cannot pull the result away
    // from 2 and 8.
    const auto fit = TM::fitThresholds(ThresholdModel::fermi, values, exact, errors);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->values[0], 2, 1e-6);
    EXPECT_NEAR(fit->values[1], 8, 1e-6);
}
