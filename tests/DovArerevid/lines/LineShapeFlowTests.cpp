#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../shapes/LineShapeFixtures.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum+Lines.hpp"
#include "DovArerevid/lines/MassSpectrumError.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "LineSupport.hpp"
#include "NumericalMethods/signal/Background.hpp"

using namespace DovArerevid;
using Chemistry::LineShapeModel;
using Chemistry::LineShapeNoiseModel;
using Kind = LineShapeModel::Kind;

namespace {

// The Gaussian of the scipy reference sampled in a spectrum of shift 1 µs,
// with one line at the reference's start values.
struct GaussianScene {
    GaussianScene() : spectrum(std::make_shared<Testing::TestSpectrum>(1e-6, 1e-6)), line(Line::make()) {
        const auto c = Testing::fitCase("gs-gaussian");
        firstTime = c.times.front() + 1e-6;
        interval = c.times[1] - c.times[0];
        amplitudes = c.amplitudes;
        spectrum->setSamples(firstTime, interval, c.amplitudes);
        spectrum->setRmsNoise(c.noise);
        line->setTimeAtPeakValue(c.start[0] + 1e-6);
        auto shape = line->lineShape();
        shape->setShapeModelValue(LineShapeModel(Kind::gs));
        shape->setTimeOfFlightAtPeakValue(c.start[0]);
        shape->setTauRangeValue({0.99, 1.01});
        shape->setShapeFitParameterInfo(Testing::freeInfos(c.start));
        spectrum->setLines({line});
    }
    double peakSampleTime() const {
        const auto top = std::max_element(amplitudes.begin(), amplitudes.end()) - amplitudes.begin();
        return firstTime + double(top) * interval;
    }
    std::shared_ptr<Testing::TestSpectrum> spectrum;
    std::shared_ptr<Line> line;
    double firstTime = 0, interval = 0;
    std::vector<float> amplitudes;
};

std::shared_ptr<LineShapeCluster> clusterOf(const std::vector<std::shared_ptr<Line>>& lines) {
    auto cluster = LineShapeCluster::make();
    std::vector<Support::UUID> ids;
    for (const auto& l : lines) {
        ids.push_back(l->id());
        l->setShapeCluster(cluster);
    }
    cluster->setLinesUUID(ids);
    return cluster;
}

} // namespace

// A new model clears the fit and prepares the new model's parameters for
// the window's mass offsets; without a calibration the preparation fails
// with the model named, and the model and the cleared results stay.
TEST(LineShapeModelChange, ClearsTheFitAndPreparesTheNewModel) {
    GaussianScene scene;
    auto shape = scene.line->lineShape();
    shape->setShapeModelValue(LineShapeModel(Kind::none));
    shape->setShapeFitParameterInfo({});
    shape->setShapeFitParameter(std::vector<double>{1, 2, 3});
    shape->setIsFitted(true);

    scene.line->setShapeModel(LineShapeModel(Kind::gs), 1e-6, 1e-6);
    EXPECT_EQ(shape->shapeModel(), LineShapeModel(Kind::gs));
    EXPECT_FALSE(shape->isFitted());
    EXPECT_EQ(shape->shapeFitParameter(), std::vector<double>{});
    EXPECT_EQ(shape->shapeFitParameterSigma(), std::vector<double>{});
    EXPECT_EQ(shape->shapeFitParameterInfo().size(), 3u);

    auto other = Testing::lineAt(2e-6);
    other->lineShape()->setShapeFitParameter(std::vector<double>{1, 2, 3});
    other->lineShape()->setIsFitted(true);
    EXPECT_EQ(Testing::caughtLineShapeError([&] { other->setShapeModel(LineShapeModel(Kind::gs), 1e-6, std::nullopt); }),
              LineShapeError::setModelFailed(LineShapeModel(Kind::gs)));
    EXPECT_EQ(other->shapeModel(), LineShapeModel(Kind::gs));
    EXPECT_FALSE(other->isShapeFitted());
    EXPECT_EQ(other->lineShape()->shapeFitParameter(), std::vector<double>{});
}

// The cluster setters act on clustered lines only; they refuse wrong input
// as the plain window setters do, and hand the mass range to the cluster.
TEST(ClusterWindow, OnlyClusteredLinesTakeAWindowAndTheClusterItsMassRange) {
    const double shift = 1e-6, stretch = 1e-6;
    auto single = Testing::lineAt(11e-6);
    single->lineShape()->setTimeOfFlightAtPeakValue(10e-6);
    const auto before = single->lineShape()->tauRange();
    EXPECT_NO_THROW(single->setClusterTauRangeFromTimes(std::vector<double>{1.0}, shift, {1, 2}, stretch));
    EXPECT_NO_THROW(single->setClusterTauRangeFromMasses(std::nullopt, {1, 2}, shift, stretch));
    EXPECT_EQ(single->lineShape()->tauRange(), before);

    auto clustered = Testing::lineAt(11e-6);
    clustered->lineShape()->setTimeOfFlightAtPeakValue(10e-6);
    const auto cluster = clusterOf({clustered});
    struct Refused {
        std::optional<std::vector<double>> values;
        std::optional<double> shift, stretch;
    } const refused[] = {
        {std::nullopt, shift, stretch},
        {std::vector<double>{1, 2, 3}, shift, stretch},
        {std::vector<double>{1, 2}, std::nullopt, stretch},
        {std::vector<double>{1, 2}, shift, std::nullopt},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Testing::caughtLineShapeError([&] { clustered->setClusterTauRangeFromMasses(r.values, {90, 110}, r.shift, r.stretch); }),
                  LineShapeError::failedToSetTauRange());
    EXPECT_EQ(Testing::caughtLineShapeError([&] { clustered->setClusterTauRangeFromTimes(std::vector<double>{6e-6}, shift, {90, 110},
                                                                  stretch); }),
              LineShapeError::failedToSetTauRange());
    EXPECT_EQ(clustered->lineShape()->tauRange(), before);
    EXPECT_TRUE(cluster->massRange().empty());

    // Times 6 and 16 µs with shift 1 µs and a peak time of flight of 10 µs.
    clustered->setClusterTauRangeFromTimes(std::vector<double>{6e-6, 16e-6}, shift, {90, 110}, stretch);
    const auto taus = clustered->lineShape()->tauRange();
    ASSERT_EQ(taus.size(), 2u);
    EXPECT_NEAR(taus[0], 0.5, 1e-12);
    EXPECT_NEAR(taus[1], 1.5, 1e-12);
    EXPECT_EQ(cluster->massRange(), (std::vector<double>{90, 110}));

    // Masses 81 and 121 u are 9 and 11 µs after the shift: τ 0.9 and 1.1.
    clustered->setClusterTauRangeFromMasses(std::vector<double>{81, 121}, {80, 125}, shift, stretch);
    const auto fromMasses = clustered->lineShape()->tauRange();
    EXPECT_NEAR(fromMasses[0], 0.9, 1e-12);
    EXPECT_NEAR(fromMasses[1], 1.1, 1e-12);
    EXPECT_EQ(cluster->massRange(), (std::vector<double>{80, 125}));
}

// The fitted profile and the ringing read through the line: nothing without
// an interval, an unfitted shape or ringing parameters.
TEST(LineShapeReadings, ProfileAndRingingThroughTheLine) {
    auto line = Testing::lineAt(11e-6, nullptr, 2);
    auto shape = line->lineShape();
    shape->setShapeModelValue(LineShapeModel(Kind::gs));
    shape->setTimeOfFlightAtPeakValue(10e-6);
    shape->setAmplitudeAtPeakValue(2);
    shape->setShapeFitParameter(std::vector<double>{10e-6, 1e-8, 2});
    shape->setIsFitted(true);

    EXPECT_FALSE(line->profileCurve(std::nullopt, 1e-6, 5));
    const auto profile = line->profileCurve(std::vector<double>{10.9e-6, 11.1e-6}, 1e-6, 5);
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->amplitudes.size(), 5u);
    EXPECT_NEAR(profile->timesOfFlight[2], 10e-6, 1e-18);
    EXPECT_NEAR(profile->amplitudes[2], 1.0f, 1e-6f); // the peak, relative to the peak amplitude

    const std::vector<double> ringing{0.5, 11e-6, 2e-7, 5e6, 0};
    EXPECT_FALSE(line->ringingPeriod());
    EXPECT_FALSE(line->ringingValues({11e-6}));
    shape->setRingingFitParameters(ringing);
    shape->setIsRingingFitted(true);
    EXPECT_DOUBLE_EQ(*line->ringingPeriod(), 2e-7);
    EXPECT_DOUBLE_EQ(*line->ringingDecayTime(), 2e-7);
    const auto values = line->ringingValues({11e-6, 11.1e-6});
    ASSERT_TRUE(values);
    EXPECT_FLOAT_EQ((*values)[0], 0.5f); // A·cos(0) at the ringing start
    EXPECT_EQ(*values, *shape->ringingAmplitudes({11e-6, 11.1e-6}));
    EXPECT_FALSE(line->ringingValues({}));
    shape->setIsFitted(false);
    EXPECT_FALSE(line->ringingValues({11e-6})); // ringing values need the fitted profile too

    const auto curve = line->ringingCurve(std::vector<double>{11e-6, 12e-6}, 3);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->times.size(), 3u);
    EXPECT_FALSE(line->ringingCurve(std::nullopt, 3));

    shape->setRingingRangeValue({1e-6, 2e-6});
    const auto shifted = line->ringingRange(std::optional(0.5e-6));
    ASSERT_TRUE(shifted);
    EXPECT_DOUBLE_EQ((*shifted)[0], 1.5e-6);
    EXPECT_DOUBLE_EQ((*shifted)[1], 2.5e-6);
    EXPECT_FALSE(line->ringingRange(std::nullopt));
}

// The fit as its own task: an unclustered line fits its shape and hands
// back progress up to 1.0; refreshed results then give the line its area.
// A clustered line's results come only with its cluster's fit.
TEST(LineShapeFitTask, ProgressStreamAndRefreshedResults) {
    GaussianScene scene;
    auto fractions = scene.line->fitLineShapeWithProgress(scene.spectrum, LineShapeNoiseModel::gaussian, {5, 5},
                                                          false, 1, 0);
    const auto values = fractions.collect();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1.0);
    EXPECT_TRUE(scene.line->isShapeFitted());
    EXPECT_EQ(scene.line->area(), 0); // the task fits; the measures follow on request

    const auto cluster = clusterOf({scene.line});
    scene.line->refreshShapeResults(scene.spectrum.get(), 0);
    EXPECT_EQ(scene.line->area(), 0);
    scene.line->setShapeCluster(nullptr);
    scene.line->refreshShapeResults(scene.spectrum.get(), 0);
    EXPECT_GT(scene.line->area(), 0);
    EXPECT_GT(scene.line->lineShape()->lineIntegral(), 0);

    // The ringing fit needs an ascending ringing range; without one it only clears the flag.
    scene.line->setIsRingingFitted(true);
    scene.line->fitRinging(scene.spectrum.get(), nullptr, nullptr, false);
    EXPECT_FALSE(scene.line->isRingingFitted());
}

TEST(LineShapeFitTask, ClusteredLineRunsItsClusterFit) {
    GaussianScene scene;
    const auto cluster = clusterOf({scene.line});
    cluster->setShapeModelValue(LineShapeModel(Kind::gs));
    cluster->setMassRange(*scene.line->lineShape()->massRange(scene.spectrum->stretchParameter()));
    auto fractions = scene.line->fitLineShapeWithProgress(scene.spectrum, LineShapeNoiseModel::gaussian, {5, 5},
                                                          false, 1, 0);
    const auto values = fractions.collect();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1.0);
    EXPECT_EQ(cluster->progress(), scene.line->shapeCluster()->progress());
    EXPECT_EQ(cluster->progress()->fractionCompleted(), 1.0);
}

// A line is made with its shape, whose integral is computed at once, and
// (at a peak time) measures its amplitude on the spectrum's waveform.
TEST(LineCreation, LinesComeWithTheirShapeAndAmplitude) {
    const auto plain = Line::make(nullptr, LineShapeModel(Kind::gs), {-0.5, 0.5});
    EXPECT_EQ(plain->ionType(), Support::IonType::cation);
    ASSERT_TRUE(plain->lineShape());
    EXPECT_EQ(plain->shapeModel(), LineShapeModel(Kind::gs));

    GaussianScene scene;
    scene.spectrum->setLines({});
    scene.spectrum->setPolarity(Support::Polarity::negative);
    const auto anion = Line::make(scene.spectrum.get(), LineShapeModel(Kind::gs), {-0.5, 0.5});
    EXPECT_EQ(anion->ionType(), Support::IonType::anion);
    scene.spectrum->setPolarity(Support::Polarity::positive);

    const double peak = scene.peakSampleTime();
    const auto given = Line::make(peak, 2.5f, 0.5f, scene.spectrum.get(), LineShapeModel(Kind::gs), {-0.05, 0.05});
    EXPECT_EQ(given->timeAtPeak(), peak);
    EXPECT_EQ(given->amplitude(), 2.5f);
    EXPECT_EQ(given->baseline(), 0.5f);
    EXPECT_EQ(given->lineShape()->shapeFitParameterInfo().size(), 3u);
    EXPECT_GT(given->lineShape()->lineIntegral(), 0);
    // The same integral as a shape built without it and measured afterwards.
    auto later = LineShape::makeShape(*given, LineShapeModel(Kind::gs), std::vector<double>{-0.05, 0.05},
                                      scene.spectrum.get(), false);
    EXPECT_EQ(later->lineIntegral(), 0);
    later->computeLineIntegral(*given, scene.spectrum.get(), false);
    EXPECT_EQ(later->lineIntegral(), given->lineShape()->lineIntegral());

    const float top = *std::max_element(scene.amplitudes.begin(), scene.amplitudes.end());
    const auto measured =
        addLine(*scene.spectrum, peak, NumericalMethods::NoiseFilter::none, 0, LineShapeModel(Kind::gs), {-0.05, 0.05});
    EXPECT_EQ(measured->amplitude(), top);
    EXPECT_EQ(measured->lineShape()->amplitudeAtPeak(), top);
    const auto early = addLine(*scene.spectrum, peak - 1e-9, NumericalMethods::NoiseFilter::none, 0,
                               LineShapeModel(Kind::gs), {-0.05, 0.05});
    ASSERT_EQ(scene.spectrum->lines().size(), 2u);
    EXPECT_EQ(scene.spectrum->lines()[0], early); // kept in peak-time order
    EXPECT_EQ(scene.spectrum->lines()[1], measured);
}

// A background that cannot be removed: the creation at a peak time fails
// with the background's reason, and adding the line leaves the spectrum's lines.
TEST(LineCreation, FailingBackgroundRemovalDropsTheLine) {
    GaussianScene scene;
    scene.spectrum->setLines({});
    auto background = std::make_shared<NumericalMethods::Background>();
    background->setModel(NumericalMethods::Background::BackgroundModel::userAssigned); // no curve drawn
    scene.spectrum->setBackground(background);
    const double peak = scene.peakSampleTime();
    const auto error = Testing::caughtLineShapeError([&] {
        Line::make(peak, scene.spectrum.get(), NumericalMethods::NoiseFilter::none, 0, LineShapeModel(Kind::gs),
                   {-0.05, 0.05});
    });
    EXPECT_EQ(error.errorCase(), LineShapeError::Case::backgroundRemovalFailed);
    EXPECT_EQ(error.text().rfind("Failed to remove background from waveform: ", 0), 0u) << error.text();
    EXPECT_GT(error.text().size(), std::string("Failed to remove background from waveform: ").size());

    try {
        addLine(*scene.spectrum, peak, NumericalMethods::NoiseFilter::none, 0, LineShapeModel(Kind::gs),
                {-0.05, 0.05});
        ADD_FAILURE() << "the line was added";
    } catch (const MassSpectrumError& failure) {
        EXPECT_EQ(failure.errorCase(), MassSpectrumError::Case::failedToAddLine);
    }
    EXPECT_TRUE(scene.spectrum->lines().empty());
}
