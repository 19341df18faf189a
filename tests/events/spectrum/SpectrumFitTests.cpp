/*
 * Checks the curve that a spectrum computes from its fitted line shapes, and the division of
 * amplitudes from a threshold upwards. The expected fit is built from each shape's own timeRange
 * and fittedAmplitudes, so the test covers the choice of lines and samples and the summing, not
 * the shape formula. The rescaling test compares amplitudes with numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DovArerevid/shapes/LineShape.hpp"
#include "SpectrumOperationsSupport.hpp"

using Events::Spectrum;
using Events::Testing::lineAt;

namespace {

// Used both to place the lines and as the spectrum's shift parameter. The two must agree, or the
// intervals move away from the peaks.
constexpr double shift = 1e-7;

// A line whose Gaussian shape peaks `timeOfFlight` after the shift and covers
// `tauRange` times it.
std::shared_ptr<DovArerevid::Line>
shapedLine(double timeOfFlight, std::vector<double> tauRange, bool fitted = true,
           Chemistry::LineShapeModel::Kind kind = Chemistry::LineShapeModel::Kind::gs) {
    // The line holds the absolute time and the shape the time without the shift: a time of flight
    // of 3e-7 gives a line at 4e-7.
    auto line = lineAt(shift + timeOfFlight);
    const auto shape = line->lineShape();
    shape->setShapeModelValue(Chemistry::LineShapeModel(kind));
    shape->setTimeOfFlightAtPeakValue(timeOfFlight);
    shape->setTauRangeValue(std::move(tauRange));
    shape->setShapeFitParameter(std::vector<double>{timeOfFlight, 1e-8, 2.0});
    shape->setIsFitted(fitted);
    return line;
}

// One hundred times 10 ns apart, from 0 to 9.9e-7.
std::vector<double> sampleTimes() {
    std::vector<double> times(100);
    for (size_t i = 0; i < times.size(); ++i)
        times[i] = double(i) * 1e-8;
    return times;
}

} // namespace

TEST(SpectrumFit, SumsTheFittedShapesInsideTheirIntervals) {
    const auto times = sampleTimes();
    const auto spectrum = Spectrum::make();
    spectrum->setShiftParameter(shift);
    // The intervals run from 3.7e-7 to 4.3e-7 and from 3.88e-7 to 4.52e-7. In the overlap both
    // shapes must add up; neither may overwrite the other.
    const auto a = shapedLine(3e-7, {0.9, 1.1}), b = shapedLine(3.2e-7, {0.9, 1.1});
    const auto early = shapedLine(4e-8, {-5.0, 1.5});
    // Of the six lines only the first three enter the expected curve. The others are not fitted,
    // have no shape model, or peak at 1.05e-6, after the last sample.
    spectrum->setLines({a, b, early, shapedLine(5e-7, {0.9, 1.1}, false),
                        shapedLine(6e-7, {0.9, 1.1}, true, Chemistry::LineShapeModel::Kind::none),
                        shapedLine(9.5e-7, {0.9, 1.1})});
    // What each contributing shape adds, from its first time at or after the
    // interval's start up to the last time inside it.
    std::vector<float> expected(times.size(), 0.5f);
    for (const auto& line : {a, b, early}) {
        const auto interval = *line->lineShape()->timeRange(shift);
        std::vector<double> relative;
        std::vector<size_t> positions;
        for (size_t i = 0; i < times.size(); ++i)
            if (times[i] >= interval[0] && times[i] <= interval[1]) {
                // The shape is evaluated at times relative to the shift, while the interval test
                // above uses absolute times.
                relative.push_back(times[i] - shift);
                positions.push_back(i);
            }
        // An interval without samples would let the line pass unchecked.
        ASSERT_FALSE(positions.empty());
        const auto values = *line->lineShape()->fittedAmplitudes(relative);
        for (size_t k = 0; k < positions.size(); ++k)
            expected[positions[k]] += values[k];
    }
    const auto fit = spectrum->computeFit(times, 0.5f);
    ASSERT_EQ(fit.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_FLOAT_EQ(fit[i], expected[i]) << i;
    // The early line's interval starts before the first time: it still adds at its peak.
    EXPECT_GT(fit[14], 1.0f);
    // No times give an empty curve, and a spectrum without lines gives the flat offset at each
    // time.
    EXPECT_TRUE(spectrum->computeFit({}, 0.5f).empty());
    EXPECT_EQ(Spectrum::make()->computeFit(times, 0.25f), std::vector<float>(times.size(), 0.25f));
}

TEST(SpectrumFit, RescalingDividesWhatReachesTheThreshold) {
    struct Case {
        Waveforms::RawDataConversionMethod method;
        std::vector<float> amplitudes;
        float threshold;
        std::vector<float> expected;
    };
    using Method = Waveforms::RawDataConversionMethod;
    // With a divisor of 5 and a threshold of 20, 20 becomes 4 and 40 becomes 8, while 1 and 5
    // stay. The threshold itself is included. At 50 no value reaches it and nothing changes.
    const Case cases[] = {
        {Method::none, {1, 5, 20, 40}, 20, {1, 5, 4, 8}},
        {Method::none, {1, 5}, 50, {1, 5}},
    };
    for (const auto& c : cases) {
        const auto spectrum = Spectrum::make();
        spectrum->waveform()->setRawDataConversionMethod(c.method);
        spectrum->waveform()->setRawAmplitudes(c.amplitudes);
        spectrum->waveform()->setT0({0.0});
        spectrum->waveform()->setDt({1.0});
        spectrum->rescaleAmplitude(c.threshold, 5.0f);
        EXPECT_EQ(spectrum->amplitude(), c.expected) << c.threshold;
    }
    // A NaN stays NaN and does not keep the next value from being divided: 10 / 2 = 5.
    const auto withNaN = Spectrum::make();
    withNaN->waveform()->setRawAmplitudes({NAN, 10});
    withNaN->rescaleAmplitude(1, 2);
    const auto after = withNaN->amplitude();
    EXPECT_TRUE(std::isnan(after[0]));
    EXPECT_EQ(after[1], 5.0f);
    // Without samples the call only has to return.
    Spectrum::make()->rescaleAmplitude(0, 2);
}
