/*
 * Checks how a contamination model turns a reference value, an optional control value and fitted
 * parameters into a value with its uncertainty. A table of hand-worked cases covers the none,
 * constant and power-law models, along with the message logged when inputs do not fit the model.
 * Further tests cover a zero reference value and the integer codes, where JSON decoding and
 * database reading treat unknown numbers differently.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Chemistry/lines/ContaminationModel.hpp"
#include "TestLog/LogCapture.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;

namespace {

// One call of evaluate with its outcome. In a ValuePair the first number is the value and the
// second its uncertainty. An empty expected means that no result may come back, with or without a
// logged message.
struct EvaluationCase {
    const char* what;
    ContaminationModel model;
    ValuePair reference;
    std::optional<ValuePair> control;
    // Both lists must have exactly the length the model needs: one each for constant, two each for
    // the power law. A surplus entry is refused just like a missing one.
    std::vector<double> parameters, sigmas;
    std::optional<ValuePair> expected;
    std::vector<std::string> log;
};

// Worked by hand: x = a·p0·c^p1, (σx/x)² = (σa/a)² + (p1σc/c)² + (s0/p0)² + (ln c·s1)².
const std::string constantMessage = " Need 1 model parameter for computing constant dependence";
// The leading space belongs to the logged text and is part of the comparison.
const std::string powerLawMessage = " Need 2 model parameters for computing power law dependence";
// The exact power law gives 2·0.5·10¹ = 10, and with no input uncertainty the result has none
// either. In the unit control case ln 1 = 0 removes the exponent's 0.3, which leaves 1·0.1. In the
// case after it, using ln x by mistake would give 2·(ln 2·0.1), about 0.14, in place of 0.
const EvaluationCase cases[] = {
    {"none never evaluates", ContaminationModel::none, {2, 0}, ValuePair{1, 0}, {1, 2}, {0, 0}, std::nullopt, {}},
    {"constant ignores the pairs", ContaminationModel::constant, {9, 9}, std::nullopt, {3.5}, {0.5}, ValuePair{3.5, 0.5}, {}},
    {"constant with two parameters", ContaminationModel::constant, {1, 0}, std::nullopt, {1, 2}, {0.5}, std::nullopt,
     {constantMessage}},
    {"constant without its sigma", ContaminationModel::constant, {1, 0}, std::nullopt, {1}, {}, std::nullopt,
     {constantMessage}},
    {"power law with three sigmas", ContaminationModel::powerLaw, {1, 0}, ValuePair{2, 0}, {1, 2}, {0, 0, 0},
     std::nullopt, {powerLawMessage}},
    {"power law without control", ContaminationModel::powerLaw, {1, 0}, std::nullopt, {1, 2}, {0, 0}, std::nullopt,
     {" Need value and uncertainty of the control parameter"}},
    {"exact power law", ContaminationModel::powerLaw, {2, 0}, ValuePair{10, 0}, {0.5, 1}, {0, 0}, ValuePair{10, 0}, {}},
    {"unit control adds no exponent term", ContaminationModel::powerLaw, {1, 0.1}, ValuePair{1, 0}, {1, 2}, {0, 0.3},
     ValuePair{1, 0.1}, {}},
    {"exponent term uses ln c, not ln x", ContaminationModel::powerLaw, {2, 0}, ValuePair{1, 0}, {1, 3}, {0, 0.1},
     ValuePair{2, 0}, {}},
    // a = 2 ± 0.2, c = 4 ± 0.4, p0 = 0.5 ± 0.05, p1 = 2 ± 0.1: x = 16;
    // q = 0.01 + (2·0.1)² + 0.01 + (ln 4·0.1)² = 0.06 + 0.019218120556728...
    {"every term", ContaminationModel::powerLaw, {2, 0.2}, ValuePair{4, 0.4}, {0.5, 2}, {0.05, 0.1},
     ValuePair{16, 16 * std::sqrt(0.06 + std::pow(std::log(4.0) * 0.1, 2))}, {}},
};

} // namespace

TEST(ContaminationModel, EvaluatesTheModels) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestLog::LogCapture log("Chemistry", spdlog::level::err);
        const auto result = evaluate(c.model, c.reference, c.control, c.parameters, c.sigmas);
        // Must stop the test on a mismatch, because the block below dereferences both optionals
        // after testing just one.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_DOUBLE_EQ((*result)[0], (*c.expected)[0]);
            // The uncertainty goes through a square root and a logarithm, so it gets an absolute
            // tolerance, while the value is held to a few units in the last place.
            EXPECT_NEAR((*result)[1], (*c.expected)[1], 1e-12);
        }
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(ContaminationModel, ZeroReferenceGivesZeroWithUndefinedUncertainty) {
    // The value is 0, but the relative term 0.1/0 is infinite and 0 times infinity is NaN. A
    // result is still returned, so callers must be ready for a NaN uncertainty.
    const auto result = evaluate(ContaminationModel::powerLaw, {0, 0.1}, ValuePair{2, 0}, {1, 1}, {0, 0});
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)[0], 0.0);
    EXPECT_TRUE(std::isnan((*result)[1]));
}

TEST(ContaminationModel, CodingAndDatabaseValues) {
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector{ContaminationModel::powerLaw}), "[2]");
    EXPECT_EQ(Support::JSONDecoder().decode<std::vector<ContaminationModel>>("[1]")[0], ContaminationModel::constant);
    // JSON decoding rejects an unknown code, whereas the database conversion below turns 7 and -1
    // into none without an error.
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<ContaminationModel>>("[7]"), Support::DecodingError);
    const std::pair<int64_t, ContaminationModel> stored[] = {{0, ContaminationModel::none},
                                                             {1, ContaminationModel::constant},
                                                             {2, ContaminationModel::powerLaw},
                                                             {7, ContaminationModel::none},
                                                             {-1, ContaminationModel::none}};
    for (const auto& [value, model] : stored) EXPECT_EQ(Support::DatabaseValue<ContaminationModel>::fromDatabase(value), model) << value;
    EXPECT_EQ(description(ContaminationModel::powerLaw), "Power Law");
    EXPECT_FALSE(hasModelParameters(ContaminationModel::none));
    EXPECT_TRUE(hasModelParameters(ContaminationModel::constant));
    // Constant has model parameters but no need of a control value. The power law needs the
    // control value as well, as its case without one shows.
    EXPECT_TRUE(dependsOnControlParameter(ContaminationModel::powerLaw));
    EXPECT_FALSE(dependsOnControlParameter(ContaminationModel::constant));
}
