/*
 * Checks fitting of line shapes to sampled signals, from the noise estimate through to the fitted
 * parameters. Start values and limits come from getParameterInfo, the fit weights the samples by
 * the chosen noise model, and the fitted values are returned and also written into the same
 * parameter descriptions. Results are compared with stored reference fits, and the failure paths
 * are checked by error type and message. The asynchronous form must reach the same numbers and
 * delivers its outcome through get().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "NumericalMethods/fitting/AsyncMPFit.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;
using Kind = LineShapeModel::Kind;

// The Gaussian model gives each sample the noise level itself. The Poisson model gives the square
// root of |y| / countsPerUnit, but never less than the noise level.
TEST(LineShapeNoiseModel, DeviationsCasesAndCoding) {
    // The negative sample shows that the magnitude is used: -9 gives 3. With 4 counts per unit it
    // gives the root of 9/4, which is 1.5. With a noise level of 1 the last sample's 0.5 is lifted
    // to 1.
    const std::vector<double> y{4, -9, 0.25};
    const struct {
        LineShapeNoiseModel model;
        double noiseLevel, countsPerUnit;
        std::vector<double> expected;
    } cases[] = {
        {LineShapeNoiseModel::gaussian, 0.1, 1, {0.1, 0.1, 0.1}},
        {LineShapeNoiseModel::poisson, 0.1, 1, {2, 3, 0.5}},
        {LineShapeNoiseModel::poisson, 1, 1, {2, 3, 1}},
        {LineShapeNoiseModel::poisson, 0.1, 4, {1, 1.5, 0.25}},
    };
    for (const auto& c : cases) {
        const auto e = NoiseModel::errors(c.model, y, c.noiseLevel, c.countsPerUnit);
        ASSERT_EQ(e.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(e[i], c.expected[i]);
    }
    EXPECT_TRUE(NoiseModel::errors(LineShapeNoiseModel::poisson, {}, 0.1, 1).empty());
    // The raw values end at 1, so 2 gives an empty result.
    EXPECT_FALSE(NoiseModel::fromRawValue(2));
    EXPECT_EQ(NoiseModel::description(LineShapeNoiseModel::poisson), "Poisson");
    EXPECT_EQ(Support::JSONEncoder().encode(LineShapeNoiseModel::poisson), "1");
}

// Fixed-seed noisy lines fitted under both noise models against scipy's curve_fit.
TEST(LineShapeModelFit, MatchesCurveFitUnderBothNoiseModels) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/Chemistry/fit-reference.json");
    const auto cases = nlohmann::json::parse(in);
    // Without this check an empty reference list would pass, as the loop would have nothing to
    // test.
    ASSERT_EQ(cases.size(), 4u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c["model"].get<std::string>() + " " + c["noiseModel"].get<std::string>());
        const LineShapeModel model(c["model"] == "gs" ? Kind::gs : Kind::emg);
        const auto times = c["times"].get<std::vector<double>>();
        const auto amplitudes = c["amplitudes"].get<std::vector<double>>();
        // The first and last sample times serve as the range for the line's position.
        const auto infos = *model.getParameterInfo(c["timeOfFlight"].get<double>(),
                                                   std::vector<double>{times.front(), times.back()},
                                                   c["amplitude"].get<double>());
        const auto noise = c["noiseModel"] == "gaussian" ? LineShapeNoiseModel::gaussian : LineShapeNoiseModel::poisson;
        // The descriptions in infos are both input and output: they supply the start values and
        // hold the fitted ones afterwards.
        const auto result = model.fit(times, amplitudes, noise, c["noiseLevel"], c["countsPerUnit"], infos,
                                      std::nullopt, false, Support::Progress::make(100));
        const auto expected = c["expected"].get<std::vector<double>>();
        ASSERT_EQ(result.parameters.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // The tolerance is relative because the parameters differ by orders of magnitude, with
            // times in seconds beside amplitudes.
            EXPECT_NEAR(result.parameters[i], expected[i], 2e-4 * std::abs(expected[i])) << i;
            EXPECT_EQ(infos[i]->value(), result.parameters[i]);
            EXPECT_GT(result.parameterErrors[i], 0);
        }
        EXPECT_GT(result.degreesOfFreedom, 100);
        // A value near 1 means that the scatter about the fitted curve agrees with the deviations
        // assumed by the noise model. Deviations twice too large would give about 0.25.
        EXPECT_NEAR(result.reducedChiSquare, 1.0, 0.4);
    }
}

TEST(LineShapeModelFit, DimensionAndFailures) {
    const LineShapeModel gs(Kind::gs);
    const std::vector<double> times{1, 2, 3}, amplitudes{0, 1, 0};
    const auto infos = *gs.getParameterInfo(2.0, std::vector<double>{1, 3}, 1.0);
    // A Gaussian line takes three parameters. The private data hold the number of lines, so {2}
    // asks for 2·3 = 6. Both counts are wrong for their case and must be refused before fitting.
    const struct {
        size_t count;
        std::optional<std::vector<double>> privateData;
        std::string message;
    } cases[] = {
        {4, std::nullopt, "Incorrect parameterInfo dimension: have 4, need: 3"},
        {5, std::vector<double>{2}, "Incorrect parameterInfo dimension: have 5, need: 6"},
    };
    for (const auto& c : cases) {
        // The list is copied for each case so that padding it leaves infos at three entries for
        // the fit with too few points further down.
        LineShapeModel::ParameterInfos given(infos);
        while (given.size() < c.count) given.push_back(infos.front()->copy());
        try {
            gs.fit(times, amplitudes, LineShapeNoiseModel::gaussian, 0.1, 1, given, c.privateData, false, nullptr);
            // Reached only if fit returns without throwing. FAIL records the failure and leaves
            // the test, and does not pass through the catch.
            FAIL();
        } catch (const LineShapeModelError& error) {
            EXPECT_EQ(error.errorCase(), LineShapeModelError::Case::inproperProfileFitParameters);
            EXPECT_EQ(error.description(), c.message);
        }
    }
    // Too few points for three free parameters: the fitter's failure, named, and the descriptions untouched.
    const std::vector<double> two{1, 2};
    try {
        gs.fit(two, two, LineShapeNoiseModel::gaussian, 0.1, 1, infos, std::nullopt, false, nullptr);
        FAIL();
    } catch (const LineShapeModelError& error) {
        EXPECT_EQ(error.errorCase(), LineShapeModelError::Case::failedProfileFit);
        // Just the start is compared, since the rest of the message carries the fitter's own
        // reason.
        EXPECT_TRUE(error.description().starts_with("Fit to Gaussian has failed: ")) << error.description();
    }
    // The start value of 2.0 is still there, so a caller can try again with the same descriptions.
    EXPECT_EQ(infos[0]->value(), 2.0);
}

// The asynchronous fit gives the synchronous fit's result; a stopped task
// fails before the first fitter run; a wrong dimension is the fitter's error.
TEST(LineShapeModelFit, AsynchronousForm) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/Chemistry/fit-reference.json");
    const auto c = nlohmann::json::parse(in).at(1); // gs under Poisson noise
    const LineShapeModel gs(Kind::gs);
    const auto times = c["times"].get<std::vector<double>>();
    const auto amplitudes = c["amplitudes"].get<std::vector<double>>();
    // Makes new descriptions on each call. A fit overwrites the values it is given, so the
    // cancelled fit below needs its own set to show that nothing was changed.
    const auto start = [&] {
        return *gs.getParameterInfo(c["timeOfFlight"].get<double>(), std::vector<double>{times.front(), times.back()},
                                    c["amplitude"].get<double>());
    };
    const auto infos = start();
    // The call to get() waits for the fit to end, so infos may be read afterwards. Reading it
    // earlier could meet values still being written.
    const auto result = gs.fitAsync(times, amplitudes, LineShapeNoiseModel::poisson, c["noiseLevel"],
                                    c["countsPerUnit"], infos, std::nullopt, false, Support::Progress::make(100))
                            .get();
    const auto expected = c["expected"].get<std::vector<double>>();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(result.parameters[i], expected[i], 2e-4 * std::abs(expected[i])) << i;
        EXPECT_EQ(infos[i]->value(), result.parameters[i]);
    }

    std::stop_source stopped;
    // The stop is requested before the fit is started, so the outcome does not depend on how fast
    // the fit would run.
    stopped.request_stop();
    const auto untouched = start();
    // The cancellation reaches the caller as an exception, so a stopped fit cannot be mistaken for
    // a finished one.
    EXPECT_THROW(gs.fitAsync(times, amplitudes, LineShapeNoiseModel::gaussian, 0.001, 1, untouched, std::nullopt, false,
                             nullptr, stopped.get_token())
                     .get(),
                 NumericalMethods::AsyncMPFit::CancellationError);
    EXPECT_EQ(untouched[0]->value(), c["timeOfFlight"].get<double>());
    try {
        // The synchronous fit reports a wrong count as LineShapeModelError. Here the caller has to
        // catch MPFitError for the same kind of mistake.
        gs.fitAsync(times, amplitudes, LineShapeNoiseModel::gaussian, 0.001, 1, {}, std::nullopt, false, nullptr).get();
        FAIL();
    } catch (const NumericalMethods::AsyncMPFit::MPFitError& error) {
        EXPECT_EQ(error.message(), "Incorrect parameterInfo dimension: have 0, need: 3");
    }
}
