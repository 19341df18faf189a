/*
 * Checks the free functions that read and fit a grid sensor's waveform: fitResult, speed,
 * impactTime, fitWindow, gridCrossingTimes and fit. The first tests feed hand-made fit parameters,
 * so the expected numbers can be worked out from speed and grid positions alone. The failure test
 * reuses one waveform and depends on its order of calls: samples are set before the range checks,
 * and the parameter infos are removed last. TriangleFixture then builds a realistic raw waveform
 * from a JSON case, and the last tests compare a full fit of it with reference values.
 */
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DovArerevid/accelerator/AuxiliaryProcessingError.hpp"
#include "Instruments/definitions/GridFeatureFit.hpp"
#include "Instruments/definitions/GridSensorDefinition.hpp"
#include "TestLog/LogCapture.hpp"
#include "Waveforms/models/TrendingModel.hpp"
#include "events/auxiliary/GridSensorDefinition+Waveform.hpp"

namespace {

using DovArerevid::AuxiliaryProcessingError;
using Instruments::GridFeatureType;

// Grid positions are in metres and run from the first grid to the last. The spacing of 0.1 and the
// middle position of 0.2 in the default set the times expected below, so changing the default
// changes those numbers too.
Instruments::GridSensorDefinition sensor(GridFeatureType type, std::vector<double> positions = {0.3, 0.2, 0.1}) {
    std::vector<Instruments::GridDefinition> grids;
    for (const double p : positions)
        grids.emplace_back(std::nullopt, "grid", Instruments::meters(p), Instruments::GridDefinition().orientation,
                           false, 1.0);
    return Instruments::GridSensorDefinition(std::nullopt, "sensor", type, grids);
}

// A waveform fitted with the given parameters and uncertainties.
std::shared_ptr<Waveforms::Waveform> fitted(std::vector<double> p, std::vector<double> e) {
    auto w = Waveforms::Waveform::make();
    w->setIsFitted(true);
    w->setFitParameters(std::move(p));
    w->setFitParameterUncertainties(std::move(e));
    return w;
}

TEST(GridSensorFit, ResultOfATriangleFit) {
    const auto triangle = sensor(GridFeatureType::triangle);
    // A triangle takes three parameters: the speed in m/s and two charges in fC. The second list
    // holds their uncertainties in the same order.
    const auto w = fitted({5000, 3, 4}, {50, 0.3, 0.4});
    const auto result = Events::fitResult(triangle, *w);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->speed[0].value, 5000);
    EXPECT_EQ(result->speed[1].value, 50);
    EXPECT_EQ(result->charge[0].unit->symbol(), "fC");
    EXPECT_EQ(result->charge[0].value, 3);
    // The uncertainty combines both charge errors as a root of squares: sqrt(0.3² + 0.4²) = 0.5.
    EXPECT_DOUBLE_EQ(result->charge[1].value, 0.5);
    // The total is the sum of both charges turned into coulombs: (3 + 4) fC = 7e-15 C.
    EXPECT_DOUBLE_EQ(result->totalCharge, 7e-15);
    // Impact time follows from the middle grid: 0.2 m at 5000 m/s puts it at -4e-5 s.
    EXPECT_DOUBLE_EQ(result->impactTime, -0.2 / 5000);
    EXPECT_EQ(Events::speed(triangle, *w)->value, 5000);
    const auto window = Events::fitWindow(triangle, *w);
    ASSERT_TRUE(window);
    // The window reaches two grid spacings to either side of the impact time: 2 · 0.1 m / 5000 m/s
    // = 4e-5 s, which gives -8e-5 s to 0.
    EXPECT_DOUBLE_EQ((*window)[0], -4e-5 - 2 * 0.1 / 5000);
    // The upper end lands on zero, where a relative comparison would fail on the smallest rounding
    // error, hence the absolute tolerance.
    EXPECT_NEAR((*window)[1], -4e-5 + 2 * 0.1 / 5000, 1e-15);
    const auto crossings = Events::gridCrossingTimes(triangle, *w);
    ASSERT_TRUE(crossings);
    EXPECT_EQ(crossings->size(), 3u);
    EXPECT_DOUBLE_EQ((*crossings)[0], -0.3 / 5000);
    EXPECT_DOUBLE_EQ((*crossings)[2], -0.1 / 5000);

    // Too few values, or not fitted: no result.
    EXPECT_FALSE(Events::fitResult(triangle, *fitted({5000, 3}, {50, 0.3})));
    auto unfitted = fitted({5000, 3, 4}, {50, 0.3, 0.4});
    unfitted->setIsFitted(false);
    EXPECT_FALSE(Events::fitResult(triangle, *unfitted));
}

TEST(GridSensorFit, OnlyTheTriangleHasAnImpactTime) {
    for (const auto type : {GridFeatureType::qpOskel, GridFeatureType::qpTarvik, GridFeatureType::rectangle}) {
        const auto s = sensor(type);
        // Seven values are more than the three a triangle needs, so the empty results below come
        // from the shape and not from a short parameter list.
        const auto w = fitted({5000, 3, 4, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1});
        EXPECT_FALSE(Events::fitResult(s, *w));
        EXPECT_FALSE(Events::impactTime(s, *w));
        EXPECT_FALSE(Events::speed(s, *w));
        EXPECT_FALSE(Events::fitWindow(s, *w));
        EXPECT_FALSE(Events::gridCrossingTimes(s, *w));
    }
}

TEST(GridSensorFit, UnfittedShapesAndBadRangesLeaveTheWaveformAlone) {
    auto rectangle = sensor(GridFeatureType::rectangle);
    auto w = fitted({1, 2, 3}, {1, 1, 1});
    // A rectangle is not fitted and not reported as an error either: the call returns normally,
    // keeps the old parameters and still moves the progress on, so a caller waiting for it is not
    // left hanging.
    Events::fit(rectangle, *w, std::vector<double>{0, 1}, 0);
    EXPECT_EQ(w->fitParameters(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(rectangle.progress->completedUnitCount(), 10);

    // Capture starts after the rectangle call, so the line count further down covers the triangle
    // fits only.
    TestLog::LogCapture log("Events");
    auto triangle = sensor(GridFeatureType::triangle);
    w->setTimes({0.0, 1e-6, 2e-6, 3e-6});
    w->setRawAmplitudes({1, 2, 3, 4});
    // One bound, three bounds and no range at all: a usable range has exactly two values, and
    // these cases must end in the same error.
    for (const auto& range :
         {std::optional<std::vector<double>>{{0.0}}, std::optional<std::vector<double>>{{0.0, 1e-6, 2e-6}},
          std::optional<std::vector<double>>{}}) {
        try {
            Events::fit(triangle, *w, range, 0);
            // Reached only if fit did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE();
        } catch (const AuxiliaryProcessingError& error) {
            EXPECT_EQ(error.errorCase(), AuxiliaryProcessingError::Case::insufficientData);
            EXPECT_EQ(error.text(), "No waveform data for the requested time range");
        }
        // The same definition goes through the loop three times, so its progress must stand at 10
        // after each failure and not add up to 30.
        EXPECT_EQ(triangle.progress->completedUnitCount(), 10);
    }
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines().front(), "No waveform data for the requested time range");

    // With the infos gone and a range that spans all four samples, the call gets past the range
    // check and fails on the missing constraints instead.
    w->setFitParametersInfo(std::nullopt);
    try {
        Events::fit(triangle, *w, std::vector<double>{0.0, 3e-6}, 0);
        ADD_FAILURE();
    } catch (const AuxiliaryProcessingError& error) {
        EXPECT_EQ(error.errorCase(), AuxiliaryProcessingError::Case::fitConstraintsNotProvided);
    }
    EXPECT_EQ(log.lines().back(), "fitParametersInfo are not provided");
    // Failed fits must not touch an earlier result: the parameters are still those set at the top.
    EXPECT_EQ(w->fitParameters(), (std::vector<double>{1, 2, 3}));
}

// The triangle case of the grid-feature fixture (fitted with scipy's bounded
// least squares), recorded as DN (1e-18 C each, baseline 10000 DN) on an
// event time axis 1 ms later; `trend` DN (a linear trend of the given
// parameters) added to every sample.
struct TriangleFixture {
    explicit TriangleFixture(std::optional<std::vector<float>> trend = std::nullopt) {
        std::ifstream in(std::string(CORVALE_TEST_DATA) + "/Instruments/grid-feature-fits.json");
        const auto fixture = nlohmann::json::parse(in);
        for (const auto& entry : fixture["cases"])
            if (entry["type"] == "triangle") c = entry;
        times = c["times"].get<std::vector<double>>();
        // Moves the samples to the event axis. The fit has to undo this by the same referenceTime,
        // or its times would no longer match the sensor geometry.
        for (auto& t : times)
            t += referenceTime;
        std::vector<float> raw;
        // Amplitudes are in fC, and 1 fC is 1000 DN: 3 fC becomes 13000 DN, which the conversion
        // factor and baseline set below turn back into 3e-15 C. Rounding costs up to 0.5 DN, or
        // 0.0005 fC.
        for (const double a : c["amplitudes"].get<std::vector<double>>())
            raw.push_back(float(std::round(a * 1000 + 10000)));
        w = Waveforms::Waveform::make();
        if (trend) {
            // The trend is evaluated on the shifted times. With {50, 2e5} a sample at 1e-3 s gains
            // 50 + 200 = 250 DN. The same parameters go onto the waveform, so that it can take the
            // trend off again.
            const auto curve = *Waveforms::trendValues(Waveforms::TrendingModel::linear, times, trend);
            for (size_t i = 0; i < raw.size(); ++i)
                raw[i] += curve[i];
            w->setTrendingModel(Waveforms::TrendingModel::linear);
            w->setTrendingModelParameters(trend);
        }
        w->setTimes(times);
        w->setRawAmplitudes(raw);
        w->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::factor);
        w->setConversionFactor(1e-18f);
        w->setBaseLine(10000);
        // The noise in the JSON is in fC, while the waveform wants it in physical units, here
        // coulombs.
        w->setPhysicalRmsNoise(float(c["noise"].get<double>() * 1e-15));
        auto infos = *Instruments::defaultParameterInfos(GridFeatureType::triangle);
        const auto start = c["start"].get<std::vector<double>>();
        const auto lower = c["lower"].get<std::vector<double>>();
        const auto upper = c["upper"].get<std::vector<double>>();
        // The JSON lists must hold at least as many values as there are infos, in the same
        // parameter order, since they are matched by index.
        for (size_t i = 0; i < infos.size(); ++i) {
            infos[i]->setValue(start[i]);
            infos[i]->setLimits({lower[i], upper[i]});
        }
        w->setFitParametersInfo(infos);
    }
    // Fits over the full span of the samples, on the waveform and sensor that the tests then
    // inspect.
    void fit() { Events::fit(triangle, *w, std::vector<double>{times.front(), times.back()}, referenceTime); }

    static constexpr double referenceTime = 1e-3;
    nlohmann::json c;
    std::vector<double> times;
    std::shared_ptr<Waveforms::Waveform> w;
    Instruments::GridSensorDefinition triangle = sensor(GridFeatureType::triangle, {0.3, 0.2, 0.1});
};

TEST(GridSensorFit, FitsAWaveformOnTheEventTimeAxis) {
    TriangleFixture f;
    // The sensor's positions are fixed in the fixture struct, so this makes sure they are the ones
    // the reference fit was made with.
    ASSERT_EQ(f.c["grids"].get<std::vector<double>>(), (std::vector<double>{0.3, 0.2, 0.1}));
    f.fit();
    const auto& w = f.w;
    ASSERT_TRUE(w->isFitted());
    const auto expected = f.c["fitted"].get<std::vector<double>>();
    const auto p = *w->fitParameters();
    EXPECT_NEAR(p[0], expected[0], 1e-3 * expected[0]);
    EXPECT_NEAR(p[1], expected[1], 5e-3);
    EXPECT_NEAR(p[2], expected[2], 5e-3);
    // The fitted values are also written back into the infos, replacing the start values.
    EXPECT_EQ((*w->fitParametersInfo())[0]->value(), p[0]);
    EXPECT_TRUE(w->fitChi2());
    EXPECT_EQ(f.triangle.progress->completedUnitCount(), f.triangle.progress->totalUnitCount());
    const auto result = Events::fitResult(f.triangle, *w);
    ASSERT_TRUE(result);
    // The tolerance of 0.01 fC is the sum of the two 0.005 fC tolerances on the charges above.
    EXPECT_NEAR(result->totalCharge, (expected[1] + expected[2]) * 1e-15, 1e-17);
}

// The reduced chi-square and the uncertainties follow the waveform's noise in
// fC. Reference: the same bounded least squares in numpy/scipy on the
// DN-rounded samples converted in single precision as the waveform does,
// errors from (JᵀJ)⁻¹ at the optimum. A baseline trend is taken off first.
TEST(GridSensorFit, ChiSquareAndUncertaintiesMatchTheLeastSquaresReference) {
    TriangleFixture f;
    f.fit();
    ASSERT_TRUE(f.w->fitChi2() && f.w->fitParameterUncertainties());
    EXPECT_NEAR(*f.w->fitChi2(), 0.985531455915, 1e-9);
    const std::vector<double> errors{0.966938554, 0.00820752411, 0.00299928712};
    const auto e = *f.w->fitParameterUncertainties();
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_NEAR(e[i], errors[i], 1e-6 * errors[i]) << i;

    TriangleFixture trended(std::vector<float>{50, 2e5}); // 160 DN to 260 DN across the samples
    trended.fit();
    // Both fits come from the same samples, so the trended one is held to the plain one far more
    // tightly than the fixture comparison above.
    const auto p = *f.w->fitParameters(), q = *trended.w->fitParameters();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(q[i], p[i], 1e-6 * std::abs(p[i])) << i;
}

} // namespace
