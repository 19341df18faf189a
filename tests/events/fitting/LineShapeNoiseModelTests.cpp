/*
 * Checks the two noise models used to weight line-shape fits, from the error given to each point
 * up to complete fits of a straight line. Gaussian uses one constant error and a single fit.
 * Poisson derives the errors from the signal, first from the data and then from the fitted curve,
 * and so fits repeatedly. Both share the line model and the start values below, and must leave the
 * caller's start values unchanged.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TestLog/LogCapture.hpp"
#include "events/fitting/LineShapeNoiseModel.hpp"

namespace {

using Events::LineShapeNoiseModel;
using Events::ShapeInfo;

// A straight line a + b·x: the weighted least-squares answer has a closed
// form, computed for these data in Python (sums of weights, no fitter).
const std::vector<double> xs{0, 1, 2, 3, 4, 5};
const std::vector<double> ys{2.5, 4.6, 8.7, 11.2, 13.8, 17.3};

// Model in the form fit expects: x values and parameters in, one y per x out. It reads p[0] as the
// intercept and p[1] as the slope, and ignores the optional third argument.
std::vector<double> line(const std::vector<double>& x, const std::vector<double>& p,
                         const std::optional<std::vector<double>>&) {
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = p[0] + p[1] * x[i];
    return y;
}

// Makes new objects on every call, so no test can see values changed by another. Both start at
// 1.0, away from the solution, so the fit has to move.
std::vector<std::shared_ptr<ShapeInfo>> startValues() {
    return {ShapeInfo::make({.value = 1.0}), ShapeInfo::make({.value = 1.0})};
}

TEST(LineShapeNoiseModel, PerPointUncertainties) {
    // The error is 0.5 at every point, whatever the size or sign of the value.
    EXPECT_EQ(Events::errors(LineShapeNoiseModel::gaussian, std::vector<double>{3, -7, 100}, 0.5, 4),
              (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_TRUE(Events::errors(LineShapeNoiseModel::gaussian, std::vector<double>{}, 0.5, 4).empty());
    // The error is sqrt(|y| / 4), with 0.5 as its lower bound: 16 and -16 give 2, while 0.25 would
    // give 0.25 and is raised to 0.5. Without that bound, points near zero would get an enormous
    // weight.
    EXPECT_EQ(Events::errors(LineShapeNoiseModel::poisson, std::vector<double>{16, -16, 0.25}, 0.5, 4),
              (std::vector<double>{2, 2, 0.5}));
    EXPECT_EQ(Events::errors(LineShapeNoiseModel::poisson, std::vector<float>{16, -16, 0.25f}, 0.5, 4),
              (std::vector<float>{2, 2, 0.5f}));
}

TEST(LineShapeNoiseModel, RawValuesAndTexts) {
    EXPECT_EQ(Events::description(LineShapeNoiseModel::gaussian), "Gaussian");
    EXPECT_EQ(Events::description(LineShapeNoiseModel::poisson), "Poisson");
    // The encoded form is the bare number, so renumbering the cases would change the meaning of
    // data already written. Unknown numbers are rejected.
    EXPECT_EQ(Support::JSONDecoder().decode<LineShapeNoiseModel>("1"), LineShapeNoiseModel::poisson);
    EXPECT_EQ(Support::JSONEncoder().encode(LineShapeNoiseModel::gaussian), "0");
    EXPECT_THROW(Support::JSONDecoder().decode<LineShapeNoiseModel>("2"), Support::DecodingError);
}

TEST(LineShapeNoiseModel, GaussianIsOneFitOfAHundredUnits) {
    TestLog::LogCapture log("Events");
    auto progress = Support::Progress::make(100);
    const auto infos = startValues();
    const auto result =
        Events::fit(LineShapeNoiseModel::gaussian, line, xs, ys, infos, std::nullopt, 4, progress, 0.5, 4);
    ASSERT_EQ(result.parameters.size(), 2u);
    EXPECT_NEAR(result.parameters[0], 2.247619047619043, 1e-7);
    EXPECT_NEAR(result.parameters[1], 2.9742857142857173, 1e-7);
    EXPECT_NEAR(result.parameterErrors[0], 0.36187343222787294, 1e-6);
    // This is 0.5 / sqrt(17.5), with 17.5 the sum of squared distances of x from its mean. The
    // errors are therefore not scaled by the chi-square.
    EXPECT_NEAR(result.parameterErrors[1], 0.11952286093343936, 1e-6);
    // Six points less two free parameters.
    EXPECT_EQ(result.degreesOfFreedom, 4);
    EXPECT_NEAR(result.reducedChiSquare, 0.8567619047619043, 1e-7);
    EXPECT_EQ(progress->completedUnitCount(), 100); // one child worth all 100 units
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(infos[0]->value(), 1.0);
}

TEST(LineShapeNoiseModel, PoissonRefitsFromTheModelCurve) {
    TestLog::LogCapture log("Events");
    auto progress = Support::Progress::make(100);
    const auto infos = startValues();
    const auto result =
        Events::fit(LineShapeNoiseModel::poisson, line, xs, ys, infos, std::nullopt, 1, progress, 0.5, 4);
    EXPECT_NEAR(result.parameters[0], 2.338725879824847, 1e-7);
    EXPECT_NEAR(result.parameters[1], 2.9378429814033935, 1e-7);
    EXPECT_NEAR(result.parameterErrors[0], 0.6653603397914405, 1e-6);
    EXPECT_NEAR(result.parameterErrors[1], 0.3232749408813748, 1e-6);
    EXPECT_NEAR(result.reducedChiSquare, 0.13788116629287003, 1e-7);
    EXPECT_EQ(progress->completedUnitCount(), 100); // two children of 50
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Tests only that the line starts with this text; whatever follows is left open.
    EXPECT_EQ(lines[0].rfind(" iteration 1: chi2: 0.137881", 0), 0u) << lines[0];
    // The refit worked on copies: the caller's descriptions keep their start values.
    EXPECT_EQ(infos[0]->value(), 1.0);
    EXPECT_EQ(infos[1]->value(), 1.0);
}

TEST(LineShapeNoiseModel, PoissonRejectsImproperSettings) {
    // Each pair has one bad value and one good one, so both checks are exercised separately:
    // iterations and counts must each be above zero.
    for (const auto& [iterations, counts] : {std::pair<int64_t, double>{0, 4}, {-1, 4}, {1, 0}, {1, -2}}) {
        try {
            Events::fit(LineShapeNoiseModel::poisson, line, xs, ys, startValues(), std::nullopt, iterations, nullptr,
                        0.5, counts);
            ADD_FAILURE() << iterations << " " << counts;
        } catch (const NumericalMethods::MPFitError& error) {
            EXPECT_EQ(error.errorCase(), NumericalMethods::MPFitError::Case::failedImproperInputParameters);
        }
    }
}

TEST(ShapeInfo, CopiesAreShapeInfos) {
    const auto info = ShapeInfo::make({.value = 2.5, .fixed = true, .name = std::string("width")});
    const auto copied = info->copy();
    // The copy has to keep its derived type, not just the base fields, since the Poisson refit
    // works on such copies.
    EXPECT_NE(dynamic_cast<ShapeInfo*>(copied.get()), nullptr);
    EXPECT_EQ(copied->value(), 2.5);
    EXPECT_TRUE(copied->fixed());
    EXPECT_EQ(copied->name(), "width");
}

} // namespace
