/*
 * Pins down the trend functions that work on a TrendingModel value: its stored and displayed
 * forms, the curves it computes, the parameter descriptions used to start a fit, and the fits
 * themselves. Parameter order is shared by the formatters, curves, descriptions and fit results,
 * so a change of position shows up in several tests. The fit tests build synthetic data with a
 * fixed random seed or no noise and look for the constants they put in. The last test works on
 * process-wide state and has to leave it as it found it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "NumericalMethods/fitting/MPFitError.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Waveforms/models/TrendingModel.hpp"
#include "Waveforms/waveform/WaveformIssues.hpp"

using namespace Waveforms;

TEST(TrendingModel, NamesStoredFormsAndDatabaseValues) {
    using DB = Support::DatabaseValue<TrendingModel>;
    for (int64_t raw = 0; raw <= 5; ++raw) EXPECT_EQ(Support::rawValue(DB::fromDatabase(raw)), raw);
    // Database values outside 0 to 5 fall back to none, while the JSON decoder below throws for
    // the unknown value 6.
    EXPECT_EQ(DB::fromDatabase(7), TrendingModel::none);
    EXPECT_EQ(DB::fromDatabase(-1), TrendingModel::none);
    EXPECT_THROW(Support::JSONDecoder().decode<TrendingModel>(std::string_view("6")), Support::DecodingError);
    EXPECT_EQ(Support::JSONEncoder().encode(TrendingModel::tavoCSA), "5");
    EXPECT_EQ(trendingModel("Sine + Linear"), TrendingModel::sineLinear);
    // The lookup needs the exact display name, so lower-case "sine" finds nothing.
    EXPECT_EQ(trendingModel("sine"), std::nullopt);
    EXPECT_EQ(trendingModelDisplayNames(),
              (std::vector<std::string>{"None", "Sine", "Sine + Linear", "Power Law", "Linear", "TAVO CSA"}));
    for (auto model : allTrendingModels()) {
        EXPECT_EQ(parameterNames(model).size(), size_t(numberOfParameters(model)));
        EXPECT_EQ(parameterFormatters(model).size(), size_t(numberOfParameters(model)));
        const auto infos = makeTrendParameterInfos(model, std::nullopt, 0, 1);
        // The none model has no descriptions at all instead of an empty list; counting that as 0
        // lets one check cover every model.
        EXPECT_EQ(infos ? infos->size() : 0u, size_t(numberOfParameters(model)));
    }
}

TEST(TrendingModel, FormattersShowKilohertzPhaseAndMicroseconds) {
    const auto sine = parameterFormatters(TrendingModel::sineLinear);
    // The frequency parameter is an angular frequency, so 2π · 60000 has to be divided by 2π
    // before it reads 60kHz.
    EXPECT_EQ(sine[2]->string(2 * std::numbers::pi * 60000), "60kHz");
    EXPECT_EQ(sine[3]->string(std::numbers::pi), "0.5π");
    EXPECT_EQ(sine[5]->string(1.2e-5), "12 µs");
}

TEST(TrendingModel, CurvesAndValues) {
    // Parameters are intercept, then slope: at time 2 the value is 1 + 2 · 2 = 5.
    EXPECT_EQ(trendValues(TrendingModel::linear, {0, 1, 2}, std::vector<float>{1, 2}),
              (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(trendValues(TrendingModel::linear, {0, 1, 2}, std::nullopt), std::nullopt);
    EXPECT_EQ(trendValues(TrendingModel::none, {0}, std::vector<float>{}), std::nullopt);
    // The power law reads baseline, factor and exponent.
    EXPECT_EQ(trendCurve(TrendingModel::powerLaw, std::vector<double>{4}, std::vector<double>{1, 2, 0.5}),
              (std::vector<double>{5}));
    const double t = 3e-6;
    // This model takes its angular frequency from a constant, so it has five parameters where
    // sineLinear has six; the last one is the time at which the linear part is zero.
    EXPECT_DOUBLE_EQ(trendCurve(TrendingModel::tavoCSA, std::vector<double>{t}, {1, 2, 0.3, 4, 1e-6})[0],
                     1 + 2 * std::sin(0.3 + tavoCSAAngularFrequency * t) + 4 * (t - 1e-6));
    EXPECT_DOUBLE_EQ(trendCurve(TrendingModel::sineLinear, std::vector<double>{t}, {1, 2, 3e5, 0.3, 4, 1e-6})[0],
                     1 + 2 * std::sin(0.3 + 3e5 * t) + 4 * (t - 1e-6));
}

TEST(TrendingModel, ParameterInfosFollowTheTable) {
    const auto sine = *makeTrendParameterInfos(TrendingModel::sine, std::nullopt, 0, 0.01);
    EXPECT_FALSE(sine[2]->fixed());
    EXPECT_EQ(sine[2]->value(), 414690.2302738527);
    // With no frequency given, the sine starts from a built-in value and may move between half and
    // one and a half times of it.
    EXPECT_EQ(sine[2]->limits(), (std::array<double, 2>{0.5 * 414690.2302738527, 1.5 * 414690.2302738527}));
    // The baseline may move by three times the last argument to either side: 3 · 0.01 = 0.03.
    EXPECT_EQ(sine[0]->limits(), (std::array<double, 2>{-0.03, 0.03}));
    EXPECT_EQ(sine[1]->limited(), (std::array<bool, 2>{true, false}));
    const auto fixed = *makeTrendParameterInfos(TrendingModel::sineLinear, 60000, 2e-6, 1);
    // A given frequency is in hertz; it is converted to 2π · 60000 and then held fixed during the
    // fit.
    EXPECT_TRUE(fixed[2]->fixed());
    EXPECT_DOUBLE_EQ(fixed[2]->value(), 2 * std::numbers::pi * 60000);
    EXPECT_EQ(fixed[5]->value(), 2e-6);
    EXPECT_EQ(makeTrendParameterInfos(TrendingModel::none, std::nullopt, 0, 1), std::nullopt);
}

TEST(TrendingModel, FitsRecoverTheTrend) {
    std::vector<double> times(400);
    for (size_t i = 0; i < times.size(); ++i) times[i] = i * 1e-7;
    // A fixed seed keeps the noise the same from run to run, which the narrow tolerances below
    // depend on.
    std::mt19937 generator(5);
    std::normal_distribution<float> noise(0, 0.01f);
    std::vector<float> line(times.size()), powerLaw(times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        line[i] = float(0.02 + 5000.0 * times[i]) + noise(generator);
        powerLaw[i] = float(0.01 + 3.0 * std::pow(times[i] * 1e6, 1.5)) + noise(generator);
    }
    const auto linear = fitTrend(TrendingModel::linear, times, line, 0.01);
    ASSERT_TRUE(linear);
    EXPECT_NEAR((*linear)[0], 0.02, 0.005);
    EXPECT_NEAR((*linear)[1], 5000, 50);

    // The power law data was built from times in microseconds, so the fit needs the same unit; in
    // seconds the factor would no longer be 3.
    std::vector<double> microseconds(times.size());
    for (size_t i = 0; i < times.size(); ++i) microseconds[i] = times[i] * 1e6;
    const auto power = fitTrend(TrendingModel::powerLaw, microseconds, powerLaw, 0.01);
    ASSERT_TRUE(power);
    EXPECT_NEAR((*power)[1], 3.0, 0.05);
    EXPECT_NEAR((*power)[2], 1.5, 0.01);

    // A time list cut to 99 entries, against 400 amplitudes, gives an empty result and no
    // exception.
    EXPECT_EQ(fitTrend(TrendingModel::linear, std::vector<double>(times.begin(), times.begin() + 99), line),
              std::nullopt);
    EXPECT_EQ(fitTrend(TrendingModel::none, times, line), std::nullopt);
}

TEST(TrendingModel, UnmeasuredNoiseStillFits) {
    // A noise of 0 (never measured) and a flat start (standard deviation 0 over
    // the first 51 samples) fall back to weight 1: the fit is the plain least
    // squares line through a flat stretch and a ramp (numpy.polyfit).
    std::vector<double> times(200);
    std::vector<float> flatThenRamp(200, 0.0f);
    for (size_t i = 0; i < times.size(); ++i) {
        times[i] = double(i);
        // The ramp starts at sample 60, after the 51 samples used for the noise estimate, so that
        // estimate is exactly 0.
        if (i >= 60) flatThenRamp[i] = float(0.02 * double(i - 60));
    }
    const auto fit = fitTrend(TrendingModel::linear, times, flatThenRamp, 0.0);
    ASSERT_TRUE(fit);
    EXPECT_NEAR((*fit)[0], -0.5808955228250857, 1e-5);
    EXPECT_NEAR((*fit)[1], 0.015617040425236145, 1e-7);
}

TEST(TrendingModel, ProcessWideListsAndFlagStartAsTheModuleKeepsThem) {
    EXPECT_EQ(Waveforms::trendingModelCases(), Waveforms::allTrendingModels());
    EXPECT_EQ(&Waveforms::trendingModelCases(), &Waveforms::trendingModelCases()); // made once
    EXPECT_TRUE(Waveforms::emptyTrendingModelList().read().empty());
    EXPECT_EQ(Waveforms::trendingModelList().read().size(), 6u);
    EXPECT_FALSE(Waveforms::waveformIssuesFlag().read());
    Waveforms::waveformIssuesFlag().modify([](bool& flag) { flag = !flag; });
    EXPECT_TRUE(Waveforms::waveformIssuesFlag().read());
    // The flag is shared by the whole process, so it is put back for tests that run later. The
    // checks above are EXPECTs, which let this line run even when one of them fails.
    Waveforms::waveformIssuesFlag().write(false);
}
