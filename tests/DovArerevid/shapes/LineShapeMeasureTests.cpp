/*
 * Tests what LineShape measures on a line in a spectrum: amplitudes, integral, area, half-maximum
 * times, abundances and temperature, and then the flows that join them to a fit. Two time scales
 * run through the tests. Lines and spectra use absolute times, while a shape uses times of flight,
 * which are absolute times less the spectrum's shift; windows are given as tau, the time of flight
 * over the peak's. Mass is the square of the time of flight over the stretch, so 10 µs at a
 * stretch of 1e-6 is mass 100. Most scenes set the fitted state by hand, which makes the expected
 * numbers exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "../lines/LineSupport.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "LineShapeFixtures.hpp"
#include "NumericalMethods/signal/Background.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "TestLog/LogCapture.hpp"

using namespace DovArerevid;
using Chemistry::LineShapeModel;
using Chemistry::LineShapeNoiseModel;
using Kind = LineShapeModel::Kind;
using Status = LineShapeProcessingStatus::Kind;

namespace {

// A line at `peak` (absolute, s) whose shape is a fitted Gaussian of width
// `sigma` and height `amplitude`.
std::shared_ptr<Line> fittedLine(double peak, double sigma, double amplitude, double shift = 0) {
    auto line = Line::make();
    line->setTimeAtPeakValue(peak);
    line->setAmplitudeValue(float(amplitude));
    auto shape = line->lineShape();
    shape->setShapeModelValue(LineShapeModel(Kind::gs));
    shape->setTimeOfFlightAtPeakValue(peak - shift);
    shape->setAmplitudeAtPeakValue(float(amplitude));
    shape->setShapeFitParameter(std::vector<double>{peak - shift, sigma, amplitude});
    shape->setShapeFitParameterSigma(std::vector<double>{1e-10, 1e-10, 1e-3});
    shape->setIsFitted(true);
    return line;
}

Chemistry::LineType typeOfAbundance(double abundance) {
    Chemistry::LineType type;
    type.abundance = abundance;
    return type;
}

// The area is a pair of value and absolute error.
void setArea(const std::shared_ptr<Line>& line, std::vector<double> area) { line->lineShape()->setLineArea(area); }

} // namespace

TEST(LineShapeAmplitudes, MissingDataClippingAndNeighbours) {
    // A shape without line or spectrum: the missing data must surface as insufficientData, with
    // the interval printed in microseconds.
    auto shape = LineShape::make();
    EXPECT_EQ(Testing::caughtLineShapeError([&] {
                  shape->getAmplitudes({1.0e-5, 2.0e-5}, nullptr, nullptr, {5, 5}, std::nullopt, false);
              }),
              LineShapeError::insufficientData("LineShape.getAmplitudes(for:of:in:includeLinesWithin:clippingAmplitude:"
                                               "removeRinging:):319  No data for interval (10.0...(20.0\u00b5s"));

    // Clipping at 0.5 keeps 0.4 and 0.5 with their times and neighbour values.
    Testing::TestSpectrum spectrum(0, 1e-6);
    spectrum.setSamples(1e-6, 1e-9, {0.4f, 0.6f, 0.5f});
    auto line = Line::make();
    line->setTimeAtPeakValue(1e-6);
    const auto clipped = line->lineShape()->getAmplitudes({0.5e-6, 2e-6}, line.get(), &spectrum, {5, 5}, 0.5, false);
    EXPECT_EQ(clipped.amplitudes, (std::vector<float>{0.4f, 0.5f}));
    ASSERT_EQ(clipped.times.size(), 2u);
    // The kept 0.5 is the third sample, two steps of 1e-9 after the start. The clipped sample
    // leaves a gap in the times, so nobody may assume even spacing after clipping.
    EXPECT_DOUBLE_EQ(clipped.times[1], 1e-6 + 2e-9);
    EXPECT_EQ(clipped.baselines.size(), 2u);

    // A fitted neighbour 1 u away is taken off; one at the same peak time is not.
    Testing::TestSpectrum lines(0, 1e-6);
    auto own = fittedLine(std::sqrt(100.0) * 1e-6, 1e-8, 1);
    own->lineShape()->setIsFitted(false);
    auto neighbour = fittedLine(std::sqrt(101.0) * 1e-6, 1e-8, 0.5);
    // Shares the own line's peak time and must be skipped. If it counted, it would add 7 ·
    // exp(−12.44), about 2.8e-5, at the neighbour's peak, well above the tolerance of 1e-12.
    auto twin = fittedLine(own->timeAtPeak(), 1e-8, 7);
    lines.setLines({own, neighbour, twin});
    const auto profile =
        own->lineShape()->neighbourProfile(own.get(), &lines, {neighbour->timeAtPeak()}, {5, 5}, false);
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_NEAR(profile[0], 0.5, 1e-12);
}

TEST(LineShapeIntegral, RectangleRuleIllDefinedWindowsAndFewSamples) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    // Samples at 0, 1, 2 and 3 times 1e-8 s. The window from −0.5 to 2.5 times the peak of 1.5e-8
    // s runs from −0.75e-8 to 3.75e-8 and holds all four.
    spectrum.setSamples(0, 1e-8, {1, 2, 3, 4});
    auto line = Line::make();
    line->setTimeAtPeakValue(1.5e-8);
    auto shape = line->lineShape();
    shape->setTimeOfFlightAtPeakValue(1.5e-8);
    shape->setTauRangeValue({-0.5, 2.5});
    shape->computeLineIntegral(*line, &spectrum, false);
    // The sum of the samples times the step: (1 + 2 + 3 + 4) · 1e-8 = 1e-7. The trapezoid rule
    // would give 0.75e-7.
    EXPECT_NEAR(shape->lineIntegral(), 1.0e-7, 1e-20);

    // A reversed window is refused before the integral is touched, so the earlier value stays.
    shape->setTauRangeValue({1.1, 0.9});
    EXPECT_EQ(Testing::caughtLineShapeError([&] { shape->computeLineIntegral(*line, &spectrum, false); }),
              LineShapeError::insufficientData(
                  "LineShape.computeLineIntegral(of:in:removeRinging:):400 Time range is illdefined"));
    EXPECT_NEAR(shape->lineIntegral(), 1.0e-7, 1e-20);

    // Three samples are too few. Unlike the reversed window, this failure sets the integral to 0.
    spectrum.setSamples(0, 1e-8, {1, 2, 3});
    shape->setTauRangeValue({-0.5, 2.5});
    EXPECT_EQ(Testing::caughtLineShapeError([&] { shape->computeLineIntegral(*line, &spectrum, false); }).errorCase(),
              LineShapeError::Case::insufficientData);
    EXPECT_EQ(shape->lineIntegral(), 0);

    // A window without samples: the integral becomes 0.
    shape->setLineIntegralValue(4);
    Testing::TestSpectrum empty(0, 1e-6);
    shape->setTimeOfFlightAtPeakValue(1e-5);
    shape->setTauRangeValue({1.0, 2.0});
    EXPECT_EQ(Testing::caughtLineShapeError([&] { shape->computeLineIntegral(*line, &empty, false); }),
              LineShapeError::insufficientData("LineShape.computeLineIntegral(of:in:removeRinging:):418 No data for "
                                               "inegration interval (10.0...(20.0\u00b5s"));
    EXPECT_EQ(shape->lineIntegral(), 0);
}

TEST(LineShapeAbundances, GroupsOfIsotopologues) {
    // The receiver drives the computation, but the results go to the shapes of the lines in the
    // group.
    auto receiver = LineShape::make();
    auto a = Line::make(), b = Line::make(), minor = Line::make();
    setArea(a, {3, 0.3});
    setArea(b, {1, 0.1});
    // Its isotopologue has an abundance of 0.005 and is not counted: it neither enters the sum nor
    // has its own values overwritten.
    minor->lineShape()->setAbundance(std::vector<double>{0.5, 0.1});
    const IsotopologueGroup group{
        {typeOfAbundance(0.9), a}, {typeOfAbundance(0.1), b}, {typeOfAbundance(0.005), minor}};
    receiver->computeAbundances(group);
    const auto first = *a->lineShape()->abundance(), second = *b->lineShape()->abundance();
    // The share of the counted areas: 3 / (3 + 1) and 1 / (3 + 1).
    EXPECT_DOUBLE_EQ(first[0], 0.75);
    EXPECT_DOUBLE_EQ(second[0], 0.25);
    // Relative error of the sum √(0.09 + 0.01)/4, combined with each line's 0.1.
    const double r = std::sqrt(0.1) / 4;
    EXPECT_DOUBLE_EQ(first[1], 0.75 * std::sqrt(r * r + 0.01));
    EXPECT_EQ(*minor->lineShape()->abundance(), (std::vector<double>{0.5, 0.1}));

    // One counted line without an area makes the sum meaningless, so the abundances of both
    // counted lines are cleared and no partial result stays.
    b->lineShape()->setLineArea(std::nullopt);
    receiver->computeAbundances(group);
    EXPECT_FALSE(a->lineShape()->abundance());
    EXPECT_FALSE(b->lineShape()->abundance());

    // A counted area of 0, or a counted entry without a line, clears the group.
    b->lineShape()->setLineArea(std::vector<double>{0, 0.1});
    // The previous step has already cleared this value; it is filled again so that the next
    // clearing can be told from a leftover.
    a->lineShape()->setAbundance(std::vector<double>{9, 9});
    receiver->computeAbundances(group);
    EXPECT_FALSE(a->lineShape()->abundance());
    a->lineShape()->setAbundance(std::vector<double>{9, 9});
    receiver->computeAbundances(IsotopologueGroup{{typeOfAbundance(0.9), a}, {typeOfAbundance(0.1), nullptr}});
    EXPECT_FALSE(a->lineShape()->abundance());

    // When the single counted entry has no line, the receiver itself takes the full abundance with
    // no error, in contrast to the group of two above.
    receiver->computeAbundances(IsotopologueGroup{{typeOfAbundance(0.9), nullptr}});
    EXPECT_EQ(*receiver->abundance(), (std::vector<double>{1.0, 0.0}));
}

// Follows a fitted line through measuring and clearing, with a shift of 1e-6 between the line's
// times and those of its shape.
TEST(LineShapeMeasures, AreaHalfMaximumAndReset) {
    auto line = fittedLine(1.1e-5, 1e-8, 2, 1e-6);
    auto shape = line->lineShape();
    auto unfitted = Line::make();
    // Without a fit the measure returns quietly and leaves the area unset.
    unfitted->lineShape()->computeLineAreaAndTimesAtFWHM(unfitted.get(), 1e-6);
    EXPECT_FALSE(unfitted->lineShape()->lineArea());

    shape->computeLineAreaAndTimesAtFWHM(line.get(), 1e-6);
    ASSERT_TRUE(shape->lineArea());
    // The area of a Gaussian is height · σ · √(2π): 2 · 1e-8 · 2.5066 = 5.01e-8.
    EXPECT_NEAR((*shape->lineArea())[0], 2 * 1e-8 * std::sqrt(2 * M_PI), 1e-20);
    EXPECT_DOUBLE_EQ(line->area(), (*shape->lineArea())[0]);
    // Half the width at half maximum, σ · √(2 · ln 2) = 1.177e-8. The times on the line are
    // absolute, so they lie around 1.1e-5 and not around the fitted centre 1e-5.
    const double half = 1e-8 * std::sqrt(2 * std::log(2.0));
    EXPECT_NEAR(line->timesAtFWHM()[0], 1.1e-5 - half, 1e-15);
    EXPECT_NEAR(line->timesAtFWHM()[1], 1.1e-5 + half, 1e-15);

    Testing::TestSpectrum spectrum(1e-6, 1e-6);
    spectrum.setLines({line});
    shape->updateSpectrumArea(line.get(), &spectrum);
    EXPECT_DOUBLE_EQ(spectrum.spectrumArea(), line->area());
    // Clearing has to reach the line and the spectrum as well as the shape: area and half-maximum
    // times go to 0 and the spectrum's area is summed again without this line.
    shape->clearFitAndUpdateAbundances(*line, &spectrum);
    EXPECT_FALSE(shape->isFitted());
    EXPECT_FALSE(shape->lineArea());
    EXPECT_EQ(line->area(), 0);
    EXPECT_EQ(line->timesAtFWHM(), (std::vector<double>{0, 0}));
    EXPECT_EQ(spectrum.spectrumArea(), 0);
    EXPECT_TRUE(shape->shapeFitParameter()); // the parameters themselves stay
}

// The neighbour window reaches up to the larger of the line's upper window
// mass and m + 5; its lower bound m − 5 itself is outside.
TEST(LineShapeAmplitudes, NeighbourWindowBounds) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    auto own = fittedLine(10e-6, 1e-8, 1); // mass 100, window masses 81 … 121
    own->lineShape()->setIsFitted(false);
    // Counts because the window's upper mass 121 is larger than 100 + 5; a limit of 105 alone
    // would miss it.
    auto inside = fittedLine(std::sqrt(120.0) * 1e-6, 1e-8, 0.5);
    // Its peak of 0.25 would show in the second value if the lower bound were included.
    auto onTheBound = fittedLine(std::sqrt(95.0) * 1e-6, 1e-8, 0.25);
    spectrum.setLines({own, inside, onTheBound});
    const auto profile = own->lineShape()->neighbourProfile(
        own.get(), &spectrum, {inside->timeAtPeak(), onTheBound->timeAtPeak()}, {5, 5}, false);
    EXPECT_NEAR(profile[0], 0.5, 1e-12);
    EXPECT_NEAR(profile[1], 0.0, 1e-12);
}

// The background comes off before clipping; the fitted ringing comes off the
// samples inside the ringing range only.
TEST(LineShapeAmplitudes, BackgroundAndRingingComeOff) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    auto background = std::make_shared<NumericalMethods::Background>();
    background->setModel(NumericalMethods::Background::BackgroundModel::flat);
    background->setFlatModel(0.25f);
    spectrum.setBackground(background);
    spectrum.setSamples(1e-6, 1e-9, {1.0f, 0.9f, 1.1f});
    auto line = Line::make();
    line->setTimeAtPeakValue(1e-6);
    // Less the background of 0.25 the samples are 0.75, 0.65 and 0.85, and clipping at 0.8 drops
    // the last. Clipping first would have dropped all three, since each raw sample lies above 0.8.
    const auto clipped = line->lineShape()->getAmplitudes({0.5e-6, 2e-6}, line.get(), &spectrum, {5, 5}, 0.8, false);
    EXPECT_EQ(clipped.amplitudes, (std::vector<float>{0.75f, 0.65f}));

    Testing::TestSpectrum ringing(1e-6, 1e-6);
    ringing.setSamples(1.1e-5, 1e-8, {1, 1, 1, 1});
    auto shape = line->lineShape();
    // The four samples have times of flight of 10.00, 10.01, 10.02 and 10.03 µs, so this range,
    // given as times of flight too, holds the two in the middle.
    shape->setRingingRangeValue({1.0005e-5, 1.0025e-5});
    const std::vector<double> p{0.3, 1e-5, 8.5e-8, 58823529.4117647, 0.2};
    shape->setRingingFitParameters(p);
    shape->setIsRingingFitted(true);
    const auto cleaned = shape->getAmplitudes({1.1e-5, 1.2e-5}, line.get(), &ringing, {5, 5}, std::nullopt, true);
    // The ringing model takes times of flight, hence the 1e-6 taken off the absolute sample times.
    const auto r = LineShape::ringingModel({1.1e-5 + 1e-8 - 1e-6, 1.1e-5 + 2e-8 - 1e-6}, p);
    EXPECT_EQ(cleaned.amplitudes, (std::vector<float>{1, 1 - float(r[0]), 1 - float(r[1]), 1}));
    // The same call without ringing removal returns the raw samples, although the shape still
    // holds a fitted ringing.
    EXPECT_EQ(shape->getAmplitudes({1.1e-5, 1.2e-5}, line.get(), &ringing, {5, 5}, std::nullopt, false).amplitudes,
              (std::vector<float>{1, 1, 1, 1}));
}

TEST(LineShapeMeasures, SpectrumAreaAndThePeakOfTheLine) {
    Testing::TestSpectrum spectrum(1e-6, 1e-6);
    auto line = fittedLine(1.1e-5, 1e-8, 2, 1e-6);
    auto other = Line::make();
    // The spectrum's area is the sum over its lines, here 1 + 3 = 4; the second line needs no fit
    // to count.
    other->setArea(3);
    line->setArea(1);
    spectrum.setLines({line, other});
    auto shape = line->lineShape();
    shape->setTimeOfFlightAtPeakValue(1e-5 + 5e-11); // within 1e-10 s: the line keeps its time
    shape->setAmplitudeAtPeakValue(2.5f);
    shape->updateSpectrumArea(line.get(), &spectrum);
    EXPECT_EQ(spectrum.spectrumArea(), 4);
    EXPECT_EQ(line->timeAtPeak(), 1.1e-5);
    // The amplitude is taken from the shape even though the time was close enough to be kept.
    EXPECT_EQ(line->amplitude(), 2.5f);
    // Now 2e-10 s off, beyond the tolerance of 1e-10 s, so the line takes the shape's peak plus
    // the shift.
    shape->setTimeOfFlightAtPeakValue(1e-5 + 2e-10);
    shape->updateSpectrumArea(line.get(), &spectrum);
    EXPECT_EQ(line->timeAtPeak(), 1e-5 + 2e-10 + 1e-6);
}

// For each model: the area equals the trapezoid integral of the profile, and
// the profile at the half-maximum times is half its peak.
TEST(LineShapeMeasures, AreaAndHalfMaximumOfEveryModel) {
    for (const auto kind : {Kind::gs, Kind::fs, Kind::poisson, Kind::lte, Kind::emg, Kind::emg2, Kind::nsemg}) {
        const LineShapeModel model(kind);
        auto line = Line::make();
        auto shape = line->lineShape();
        shape->setShapeModelValue(model);
        // The model's own start descriptions serve as parameters, which gives each kind a
        // plausible shape without a fit.
        const auto infos = model.getParameterInfo(1e-5, std::vector<double>{9.5e-6, 1.05e-5}, 0.5);
        std::vector<double> p;
        for (const auto& info : *infos)
            p.push_back(info->value());
        shape->setShapeFitParameter(p);
        // One zero error per parameter; the value of the area is what is compared here, not its
        // error.
        shape->setShapeFitParameterSigma(std::vector<double>(p.size(), 0.0));
        shape->setIsFitted(true);
        // A pair of time and height. Both come from the model's search instead of a parameter, so
        // the check works for kinds whose peak is not a parameter.
        const auto peak = *model.peak(p, 1e-15);
        shape->setTimeOfFlightAtPeakValue(peak.first);
        shape->computeLineAreaAndTimesAtFWHM(line.get(), 1e-6);
        std::vector<double> t;
        // The grid runs from 8e-6 in 200000 steps of 2e-11 to 1.2e-5. It has to cover the tails
        // and be fine enough for the relative tolerance of 1e-6 below.
        for (int k = 0; k <= 200000; ++k)
            t.push_back(8e-6 + k * 2e-11);
        const auto v = model.profile(t, p);
        double integral = 0;
        for (size_t k = 1; k < v.size(); ++k)
            integral += 0.5 * (v[k] + v[k - 1]) * 2e-11;
        EXPECT_NEAR((*shape->lineArea())[0], integral, 1e-6 * integral) << int(kind);
        const auto fwhm = line->timesAtFWHM();
        // The line's half-maximum times are absolute, while the model expects times of flight, so
        // the shift of 1e-6 is taken off.
        const auto half = model.profile(std::vector<double>{fwhm[0] - 1e-6, fwhm[1] - 1e-6}, p);
        EXPECT_NEAR(half[0] / peak.second, 0.5, 1e-9) << int(kind);
        EXPECT_NEAR(half[1] / peak.second, 0.5, 1e-9) << int(kind);
    }
}

// The ion temperature of an lte fit, 2·V·e / (k·M²) for the Mach number M,
// needs a mass: the assigned type's, else one from the calibration.
TEST(LineShapeMeasures, LteTemperatureTakesTheMassOfTheAssignedType) {
    // With V = 1000 and M = 2 the factor before e/k is 2 · 1000 / 2² = 500. M is the second fit
    // parameter set below and V the last argument of the update.
    const double kelvin = 5802252.562198965; // V = 1000, M = 2 (numpy)
    const auto type = Testing::registeredLineType(100);
    // Either source of the mass is enough; with neither, or without a fit, the temperature becomes
    // 0 even if both sources are there.
    const struct {
        bool typed, calibrated, fitted;
        double temperature;
    } rows[] = {{true, false, true, kelvin},
                {false, true, true, kelvin},
                {false, false, true, 0},
                {true, true, false, 0}};
    for (const auto& row : rows) {
        auto line = Testing::lineAt(1.1e-5, row.typed ? &type : nullptr);
        // Starts at 1, so an expected 0 shows that the temperature was written and not just left
        // alone.
        line->setTemperature(1);
        auto shape = line->lineShape();
        shape->setShapeModelValue(LineShapeModel(Kind::lte));
        shape->setShapeFitParameter(std::vector<double>{1e-5, 2.0, 1});
        shape->setIsFitted(row.fitted);
        // The two calibration values are given together or not at all. With them the peak at 11 µs
        // has mass (11 − 1)² = 100, the number the registered type was made with, so both sources
        // lead to the same temperature.
        shape->updateLineTemperature(line.get(), row.calibrated ? std::optional(1e-6) : std::nullopt,
                                     row.calibrated ? std::optional(1e-6) : std::nullopt, 1000);
        EXPECT_NEAR(line->temperature(), row.temperature, 1e-6) << row.typed << row.calibrated << row.fitted;
    }
}

// ---- flows ----

namespace {

// A spectrum (shift 1 µs, stretch 1e-6) holding the Gaussian line of the
// "gs-gaussian" reference at 1 µs + its times, and the line with a start shape.
struct GaussianScene {
    GaussianScene() : spectrum(std::make_shared<Testing::TestSpectrum>(1e-6, 1e-6)), line(Line::make()) {
        const auto c = Testing::fitCase("gs-gaussian");
        // The spectrum knows a start and a step, so the case needs at least two times and even
        // spacing for its samples to land where the reference had them.
        spectrum->setSamples(c.times.front() + 1e-6, c.times[1] - c.times[0], c.amplitudes);
        spectrum->setRmsNoise(c.noise);
        // Absolute on the line, but a time of flight on the shape below; mixing the two would put
        // the window 1 µs away from the samples.
        line->setTimeAtPeakValue(c.start[0] + 1e-6);
        auto shape = line->lineShape();
        shape->setShapeModelValue(LineShapeModel(Kind::gs));
        shape->setTimeOfFlightAtPeakValue(c.start[0]);
        shape->setTauRangeValue({0.99, 1.01});
        shape->setShapeFitParameterInfo(Testing::freeInfos(c.start));
        spectrum->setLines({line});
    }
    std::shared_ptr<Testing::TestSpectrum> spectrum;
    std::shared_ptr<Line> line;
};

} // namespace

// A complete fit first, so that the failures after it can show that they clear an earlier success.
TEST(LineShapeFlows, FitAndMeasureAndItsRefusals) {
    GaussianScene scene;
    auto shape = scene.line->lineShape();
    shape->fitAndMeasure(*scene.line, scene.spectrum.get(), LineShapeNoiseModel::gaussian, {5, 5}, false, 1, 0);
    EXPECT_TRUE(shape->isFitted());
    EXPECT_GT(scene.line->area(), 0);
    EXPECT_GT(shape->lineIntegral(), 0);
    // The line follows the fitted centre, converted back to an absolute time by adding the shift.
    EXPECT_NEAR(scene.line->timeAtPeak(), (*shape->shapeFitParameter())[0] + 1e-6, 1e-15);

    shape->setTauRangeValue({1.1, 0.9});
    EXPECT_EQ(
        Testing::caughtLineShapeError([&] {
            shape->fitAndMeasure(*scene.line, scene.spectrum.get(), LineShapeNoiseModel::gaussian, {5, 5}, false, 1, 0);
        }),
        LineShapeError::insufficientData("Invalid time range"));
    EXPECT_FALSE(shape->isFitted());
    shape->setTauRangeValue({0.99, 1.01});
    // The window is valid again, but without a spectrum there is no shift to make it absolute,
    // which leads to the same error as a reversed window.
    EXPECT_EQ(Testing::caughtLineShapeError([&] {
                  shape->fitAndMeasure(*scene.line, nullptr, LineShapeNoiseModel::gaussian, {5, 5}, false, 1, 0);
              }),
              LineShapeError::insufficientData("Invalid time range"));

    // The samples begin at the window's lower end, so the failure comes from their number and not
    // from an empty window.
    scene.spectrum->setSamples(shape->timeRange(1e-6)->front(), 1e-9, {1, 2, 3});
    EXPECT_EQ(
        Testing::caughtLineShapeError([&] {
            shape->fitShape(*scene.line, scene.spectrum.get(), LineShapeNoiseModel::gaussian, {5, 5}, false, 1, 0);
        }),
        LineShapeError::insufficientData("Not enough data points"));
}

// The default range [0, 0] is no window to fit. The flow does not throw in that case but clears
// the flag set by hand.
TEST(LineShapeFlows, RingingWithoutARangeOnlyClearsTheFlag) {
    GaussianScene scene;
    auto shape = scene.line->lineShape();
    shape->setIsRingingFitted(true);
    shape->fitLineRinging(scene.line.get(), scene.spectrum.get(), nullptr, nullptr, false);
    EXPECT_FALSE(shape->isRingingFitted());
    EXPECT_EQ(shape->ringingRange(), (std::vector<double>{0.0, 0.0}));
}

// The neighbours within 5 u on either side count: the lighter line at 98 u
// does, the broad one at 110 u, which reaches the peak as well, does not.
TEST(LineShapeFlows, LineAmplitudeIsThePeakLessTheNeighbours) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    auto line = fittedLine(1e-5, 1e-8, 2);
    // The window ends at mass 1.01² · 100 = 102.01, below 105, so the limit of 5 u decides about
    // the heavier neighbour. A window up to 1.1 would reach mass 121.
    line->lineShape()->setTauRangeValue({0.99, 1.01});
    const double lighterPeak = 1e-6 * std::sqrt(98.0);
    auto lighter = fittedLine(lighterPeak, 1e-7, 0.5);
    // At the line's peak this one would add 0.5 · exp(−0.119), about 0.44, so counting it by
    // mistake could not go unnoticed.
    auto heavier = fittedLine(1e-6 * std::sqrt(110.0), 1e-6, 0.5);
    spectrum.setLines({lighter, line, heavier});
    auto shape = line->lineShape();

    // Without a spectrum nothing is known about neighbours, so amplitude and fit stay as they are.
    shape->updateLineAmplitude(line.get(), nullptr);
    EXPECT_EQ(line->amplitude(), 2.0f);
    EXPECT_TRUE(shape->isFitted());

    shape->updateLineAmplitude(line.get(), &spectrum);
    // The lighter line is 1.005e-7 s away, about one of its widths: 0.5 · exp(−0.505) = 0.302
    // becomes the baseline and leaves an amplitude of about 1.698.
    const double dt = 1e-5 - lighterPeak;
    const float baseline = float(0.5 * std::exp(-dt * dt / (2 * 1e-7 * 1e-7)));
    EXPECT_FLOAT_EQ(line->baseline(), baseline);
    EXPECT_FLOAT_EQ(line->amplitude(), 2.0f - baseline);
    EXPECT_FLOAT_EQ(shape->amplitudeAtPeak(), 2.0f - baseline);
    EXPECT_FALSE(shape->isFitted()); // a new amplitude starts the fit again
}

// The window stays where it was in absolute time while the peak moves, also
// when the line cannot take its new peak.
TEST(LineShapeFlows, ReanchoredWindowKeepsItsAbsolutePlace) {
    Testing::TestSpectrum spectrum(1e-6, 1e-6);
    auto line = fittedLine(1.1e-5, 1e-8, 2, 1e-6);
    auto shape = line->lineShape();
    shape->setTauRangeValue({0.9, 1.1});
    spectrum.setLines({line});
    const std::vector<double> window{1e-5, 1.2e-5};

    // Without a spectrum the call does nothing: the peak stays and so does the fit.
    shape->reanchorWindow(line.get(), 1.15e-5, nullptr);
    EXPECT_EQ(line->timeAtPeak(), 1.1e-5);
    EXPECT_TRUE(shape->isFitted());

    // The new peak is 1.15e-5 − 1e-6 = 1.05e-5 as a time of flight. To hold the window at 0.9e-5
    // to 1.1e-5 the taus change from 0.9 and 1.1 to about 0.857 and 1.048, and the old fit is no
    // longer valid.
    shape->reanchorWindow(line.get(), 1.15e-5, &spectrum);
    EXPECT_EQ(line->timeAtPeak(), 1.15e-5);
    EXPECT_DOUBLE_EQ(shape->timeOfFlightAtPeak(), 1.05e-5);
    EXPECT_FALSE(shape->isFitted());
    const auto taus = shape->tauRange();
    EXPECT_DOUBLE_EQ(taus[0], 0.9e-5 / 1.05e-5);
    EXPECT_DOUBLE_EQ(taus[1], 1.1e-5 / 1.05e-5);
    const auto moved = *shape->timeRange(1e-6);
    EXPECT_NEAR(moved[0], window[0], 1e-20);
    EXPECT_NEAR(moved[1], window[1], 1e-20);

    // A background that cannot be taken off fails the line's new amplitude.
    spectrum.setSamples(1.1e-5, 1e-9, {0.1f, 0.2f, 0.3f});
    auto background = std::make_shared<NumericalMethods::Background>();
    background->setModel(NumericalMethods::Background::BackgroundModel::userAssigned);
    spectrum.setBackground(background);
    // Set again so that the clearing by the failed move is visible. The taus must then be exactly
    // those from before the attempt.
    shape->setIsFitted(true);
    EXPECT_EQ(Testing::caughtLineShapeError([&] { shape->reanchorWindow(line.get(), 1.1e-5, &spectrum); }),
              LineShapeError::shapeDataAssignmentFailed());
    EXPECT_FALSE(shape->isFitted());
    EXPECT_EQ(shape->tauRange(), taus);
}

// Too few samples make computeLineIntegral throw; makeShape turns that into a log message and
// still returns a shape with a zero integral and its three Gaussian start descriptions.
TEST(LineShapeFlows, MakeShapeWithTooFewSamplesKeepsTheShape) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    spectrum.setSamples(1e-5, 1e-9, {1, 2, 3});
    auto line = Line::make();
    line->setTimeAtPeakValue(1e-5 + 1e-9);
    line->setAmplitudeValue(3);
    TestLog::LogCapture capture("com.tarvik.DovArerevidInfo");
    const auto shape =
        LineShape::makeShape(*line, LineShapeModel(Kind::gs), std::vector<double>{-0.5, 0.5}, &spectrum, true);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->lineIntegral(), 0);
    EXPECT_EQ(shape->shapeFitParameterInfo().size(), 3u);
    EXPECT_TRUE(
        capture.contains("Failed to compute line area for " + line->description() + " due to insufficent data"));
}

// The progress stream of a line fit: it starts from 0 even when the shape's
// progress was left complete by an earlier fit, ends with 1.0, and ends also
// when the fit fails before it set up its progress (the failure then reaches
// the status subject).
TEST(LineShapeFlows, ProgressStreamOfRepeatedAndFailingFits) {
    GaussianScene scene;
    auto shape = scene.line->lineShape();
    // The second run starts on the progress that the first one left complete, which is the case
    // where a stale 1.0 could come first.
    for (int run = 0; run < 2; ++run) {
        std::vector<Status> kinds;
        // Statuses arrive from the fit's task while this thread reads them, so the vector is used
        // under the mutex. It, the mutex and the condition are declared before the token, so they
        // outlive the subscription.
        std::mutex mutex;
        std::condition_variable ended;
        auto token = shape->processingStatus().sink([&](const LineShapeProcessingStatus& s) {
            std::lock_guard lock(mutex);
            kinds.push_back(s.kind);
            ended.notify_all();
        });
        auto fractions =
            shape->fitShapeWithProgress(scene.line, scene.spectrum, LineShapeNoiseModel::gaussian, {5, 5}, false, 1, 0);
        // Blocks until the stream has ended, so the values are complete when they are checked.
        const auto values = fractions.collect();
        ASSERT_GE(values.size(), 2u) << "run " << run;
        EXPECT_EQ(values.front(), 0.0) << "run " << run;
        EXPECT_EQ(values.back(), 1.0);
        // Progress may repeat a value but must not fall back.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_TRUE(shape->didFit());
        // The task publishes its end after the stream finished; wait for it.
        std::unique_lock lock(mutex);
        // The emptiness test comes first because back() on an empty vector is undefined. The lock
        // is held again when the wait returns, which makes reading the first status valid.
        ended.wait(lock, [&] { return !kinds.empty() && kinds.back() == Status::finishedProcessing; });
        EXPECT_EQ(kinds.front(), Status::startedProcessing);
    }

    // No samples in the window: the stream ends, the error is published.
    scene.spectrum->setSamples(0, 1e-9, {1, 2, 3, 4});
    std::vector<LineShapeProcessingStatus> statuses;
    std::mutex mutex;
    auto token = shape->processingStatus().sink([&](const LineShapeProcessingStatus& s) {
        std::lock_guard lock(mutex);
        statuses.push_back(s);
    });
    auto fractions =
        shape->fitShapeWithProgress(scene.line, scene.spectrum, LineShapeNoiseModel::gaussian, {5, 5}, false, 1, 0);
    fractions.collect();
    // There is no wait here as there was above: the error has to be published before the stream
    // ends.
    std::lock_guard lock(mutex);
    ASSERT_FALSE(statuses.empty());
    ASSERT_EQ(statuses.back().kind, Status::caughtError);
    // The status carries a general error, so it is converted before it can be compared with a
    // LineShapeError.
    EXPECT_EQ(LineShapeError::converting(statuses.back().error()),
              LineShapeError::insufficientData("Not enough data points"));
}

TEST(LineShapeAmplitudes, AFailingBackgroundIsReportedWithItsSite) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    spectrum.setSamples(1e-6, 1e-9, {0.4f, 0.6f, 0.5f});
    // A user-assigned background without its curve cannot be subtracted.
    auto background = std::make_shared<NumericalMethods::Background>();
    background->setModel(NumericalMethods::Background::BackgroundModel::userAssigned);
    spectrum.setBackground(background);
    auto line = Line::make();
    // The whole text is compared, including the name of the function and the number after it, so a
    // change to either is a change of behaviour for this test.
    EXPECT_EQ(Testing::caughtLineShapeError([&] {
                  line->lineShape()->getAmplitudes({0.5e-6, 2e-6}, line.get(), &spectrum, {5, 5}, std::nullopt, false);
              }),
              LineShapeError::backgroundRemovalFailed("LineShape.getAmplitudes(for:of:in:includeLinesWithin:"
                                                      "clippingAmplitude:removeRinging:):384 Failed to remove "
                                                      "background from waveform"));
}

TEST(LineShapeWindows, ConversionsAndSettersWithASpectrum) {
    Testing::TestSpectrum spectrum(1e-6, 1e-6);
    auto line = Line::make();
    line->setTimeAtPeakValue(11e-6); // 10 µs after the shift: 100 u
    auto shape = line->lineShape();
    shape->setTimeOfFlightAtPeakValue(10e-6);
    // From tau to absolute time: 1.5 · 10 µs + 1 µs = 16 µs; the next line goes the other way.
    EXPECT_DOUBLE_EQ(*shape->timeAtTau(1.5, &spectrum), 16e-6);
    EXPECT_DOUBLE_EQ(*shape->tauAtTime(16e-6, &spectrum), 1.5);
    // Tau 1.1 is a time of flight of 11 µs, and (11e-6 / 1e-6)² = 121.
    EXPECT_DOUBLE_EQ(*shape->massAtTau(1.1, &spectrum), 121);
    EXPECT_DOUBLE_EQ(*shape->tauAtMass(121, &spectrum), 1.1);
    EXPECT_FALSE(shape->timeAtTau(1.5, nullptr));
    EXPECT_FALSE(shape->ringingTimeRange(&spectrum)->empty());

    line->setTimesAtFWHM({10.5e-6, 11.5e-6});
    // The width over the peak's time of flight: (11.5 − 10.5) / 10 = 0.1. Half-maximum times in
    // reverse order give 0, not a negative width.
    EXPECT_DOUBLE_EQ(shape->tauWidthAtFWHM(*line, &spectrum), 0.1);
    line->setTimesAtFWHM({11.5e-6, 10.5e-6});
    EXPECT_EQ(shape->tauWidthAtFWHM(*line, &spectrum), 0);

    // The offsets are added to the line's mass of 100, and the square roots √81 = 9 and √121 = 11
    // over the peak's 10 give the taus.
    shape->setTauRangeFromMassOffsets({-19, 21}, line.get(), &spectrum); // 81 … 121 u
    EXPECT_DOUBLE_EQ(shape->tauRange()[0], 0.9);
    EXPECT_DOUBLE_EQ(shape->tauRange()[1], 1.1);
    // A range needs exactly two masses here, and absolute times need a spectrum for the shift;
    // both refusals use the same error.
    EXPECT_EQ(Testing::caughtLineShapeError([&] {
                  shape->setTauRangeFromMasses({1, 2, 3}, &spectrum);
              }),
              LineShapeError::failedToSetTauRange());
    EXPECT_EQ(Testing::caughtLineShapeError([&] {
                  shape->setTauRange(std::vector<double>{1e-6, 2e-6}, nullptr);
              }),
              LineShapeError::failedToSetTauRange());
}

// The ringing flow cuts the ringing range out of the spectrum, takes the
// line's fitted profile off and fits what remains: the scipy reference of
// the pure ringing.
TEST(LineShapeFlows, RingingFlowFitsWhatTheFittedLineLeaves) {
    const auto c = Testing::fitCase("ringing");
    const double shift = 1e-6;
    const std::vector<double> gaussian{1e-5, 2e-8, 0.05};
    auto spectrum = std::make_shared<Testing::TestSpectrum>(shift, 1e-6);
    std::vector<float> amplitudes(c.amplitudes.size());
    for (size_t k = 0; k < amplitudes.size(); ++k) {
        // Adds a Gaussian of height 0.05 to the reference ringing. The line below is built from
        // the same three numbers, so taking off its profile leaves the pure ringing apart from
        // float rounding.
        const double z = (c.times[k] - gaussian[0]) / gaussian[1];
        amplitudes[k] = c.amplitudes[k] + float(gaussian[2] * std::exp(-0.5 * z * z));
    }
    spectrum->setSamples(c.times.front() + shift, c.times[1] - c.times[0], amplitudes);
    spectrum->setRmsNoise(c.noise);
    auto line = fittedLine(gaussian[0] + shift, gaussian[1], gaussian[2], shift);
    spectrum->setLines({line});
    auto shape = line->lineShape();
    // The margin of 1e-12 s keeps the first and last sample inside: adding and removing the shift
    // rounds the times, and a sample lying exactly on the bound could otherwise drop out.
    shape->setRingingRange({c.times.front() - 1e-12, c.times.back() + 1e-12});
    shape->fitLineRinging(line.get(), spectrum.get(), nullptr, nullptr, false);
    ASSERT_TRUE(shape->isRingingFitted());
    const auto p = *shape->ringingFitParameters();
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(p[k], c.parameters[k], 1e-3 * c.sigmas[k]) << k;

    // Three samples in the range are too few.
    shape->setRingingRange({c.times.front() - 1e-12, c.times[2] + 1e-12});
    EXPECT_EQ(Testing::caughtLineShapeError(
                  [&] { shape->fitLineRinging(line.get(), spectrum.get(), nullptr, nullptr, false); }),
              LineShapeError::insufficientData("Not enough data points"));
    // The earlier success must not survive the refusal, or the old ringing would pass for a fit of
    // the new range.
    EXPECT_FALSE(shape->isRingingFitted());
}
