/*
 * Checks which markers, lines and texts WaveformsPlotModel lays over a waveform plot for a given
 * ProcessedEvent, and how WaveformsPlotData compares and answers look-ups. The helpers turn a list
 * of parameter values into an event, wrap it in a model and supply the stage, channel or waveform
 * the overlay methods are asked about. Expected results therefore rest on the processed values,
 * the waveform type passed in and, for peaks, the waveform's baseline. Stages and channels go
 * through overloads of meanLine and processedAnnotations, while peakMarkers is asked about stages
 * and sampleMarkers about channels. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Instruments/definitions/GainStageDefinition.hpp"
#include "ProcessedEvents.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "app/waveforms/WaveformsPlotModel.hpp"

using namespace Corvale;
using Events::ProcessedEvent;
using Events::ProcessedEventParameter;
using Events::ProcessedEventValue;
using Waveforms::WaveformType;
using ProcessedEvents::boolean;
using ProcessedEvents::integer;
using ProcessedEvents::P;
using ProcessedEvents::real;
using ProcessedEvents::Values;

namespace {

ProcessedEvent processedEvent(const Values& values) { return ProcessedEvents::make(values); }

// The first two constructor arguments are null, so the overlay methods called in these tests have
// to work from the processed event alone; an empty optional stands for a shot without one.
WaveformsPlotModel model(std::optional<ProcessedEvent> processed) {
    return WaveformsPlotModel(nullptr, nullptr, std::move(processed), DataPlot::PlotTheme::black,
                              WaveformsPlotModel::Settings{});
}

// Only the waveform type varies between tests. It decides whether the stage is the one the event
// was processed from.
Instruments::GainStageDefinition stage(WaveformType type) {
    return Instruments::GainStageDefinition(Support::UUID(), std::string("mid"), 1, 10, type, 1, 0, 0.0, 0.9f, true,
                                            false, false, true);
}

Instruments::WaveformDefinition channel(WaveformType type) {
    Instruments::WaveformDefinition definition;
    definition.waveformType = type;
    definition.name = "Target";
    return definition;
}

std::shared_ptr<Waveforms::Waveform> waveform(double baseLine) {
    auto w = Waveforms::Waveform::make();
    w->setBaseLine(baseLine);
    return w;
}

std::vector<std::string> labels(const std::vector<WaveformsPlotAnnotation>& annotations) {
    std::vector<std::string> result;
    for (const auto& a : annotations)
        result.push_back(a.label);
    return result;
}

// Peaks 1 and 3 of the processed mid-gain channel (peak 3 at sample 1523, 87.6 DN above a baseline of 10.4).
Values tofValues(int64_t peakCount) {
    // Peak 2 is left out on purpose, so that the markers have a gap to skip. Only peakCount
    // varies; the peak entries stay in the list even when the count is lower. The tests expect the
    // value 2 of processedTofWaveform to select the mid-gain stage.
    return {{P::processedTofWaveform, integer(2)}, {P::peakCount, integer(peakCount)},
            {P::tofPeak1Index, integer(700)},      {P::tofPeak1Time, real(1.5e-6)},
            {P::tofPeak1Amplitude, integer(60)},   {P::tofPeak3Index, integer(1523)},
            {P::tofPeak3Time, real(3.25e-6)},      {P::tofPeak3Amplitude, integer(98)},
            {P::category, integer(7)},             {P::tofMean, integer(11)},
            {P::tofDelta, integer(2)},             {P::tofS2N, integer(35)}};
}

} // namespace

// Every overlay method, for stages and channels alike, must answer with an empty list when the
// optional holds no event.
TEST(WaveformsPlotOverlays, NothingWithoutAProcessedEvent) {
    const auto m = model(std::nullopt);
    const auto w = waveform(10);
    EXPECT_TRUE(m.peakMarkers(stage(WaveformType::midGainWaveform), *w).empty());
    EXPECT_TRUE(m.meanLine(stage(WaveformType::midGainWaveform)).empty());
    EXPECT_TRUE(m.processedAnnotations(stage(WaveformType::midGainWaveform)).empty());
    EXPECT_TRUE(m.sampleMarkers(channel(WaveformType::targetWaveform)).empty());
    EXPECT_TRUE(m.meanLine(channel(WaveformType::targetWaveform)).empty());
    EXPECT_TRUE(m.processedAnnotations(channel(WaveformType::targetWaveform)).empty());
}

TEST(WaveformsPlotOverlays, PeaksOfTheProcessedStageAreNumberedAndPlacedAboveTheBaseline) {
    const auto m = model(processedEvent(tofValues(3)));
    const auto markers = m.peakMarkers(stage(WaveformType::midGainWaveform), *waveform(10.4));
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(markers.size(), 2u) << "peaks 1 and 3 have values, 2 has none";
    // The number in the label is the peak's own, not its position in the list, so the second
    // marker is #3. The height is cut, not rounded: 60 - 10.4 = 49.6 gives 49, and 98 - 10.4 =
    // 87.6 gives 87.
    EXPECT_EQ(markers[0].label, "#1 @(700, 49)");
    EXPECT_EQ(markers[1].label, "#3 @(1523, 87)");
    // Peak times are given in seconds and plotted in microseconds: 3.25e-6 becomes 3.25.
    EXPECT_DOUBLE_EQ(markers[1].x, 3.25e-6 * 1e6);
    // The baseline takes part in single precision. 10.4f differs from 10.4 by far more than
    // EXPECT_DOUBLE_EQ tolerates, so the expected value has to make the same detour through float.
    EXPECT_DOUBLE_EQ(markers[1].y, 98 - double(10.4f));
    EXPECT_EQ(markers[1].color, WaveformsPlotModel::fswProcessedColor);
    EXPECT_EQ(markers[1].type, WaveformsPlotMarker::Type::symbol);

    // A peak count of 1 leaves peak 3 out; no baseline gives the sample alone.
    EXPECT_EQ(model(processedEvent(tofValues(1))).peakMarkers(stage(WaveformType::midGainWaveform), *waveform(10)).size(),
              1u);
    // NaN plays the part of a missing baseline. Both markers must survive it; just the height in
    // the label is dropped.
    const auto noBaseline =
        m.peakMarkers(stage(WaveformType::midGainWaveform), *waveform(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_EQ(noBaseline.size(), 2u);
    EXPECT_EQ(noBaseline[1].label, "#3 @(1523)");
    // Another stage of the time-of-flight channel shows nothing of it.
    EXPECT_TRUE(m.peakMarkers(stage(WaveformType::lowGainWaveform), *waveform(10)).empty());
}

TEST(WaveformsPlotOverlays, TextsAndMeanLineOfTheProcessedStageOnly) {
    struct Case {
        int64_t peakCount;
        const char* lines;
    };
    // Zero takes the plural and one alone the singular. The count in the text is peakCount itself:
    // 3 gives "3 lines" although the list has values for just two peaks.
    for (const auto& c : {Case{0, "0 lines"}, Case{1, "1 line"}, Case{3, "3 lines"}}) {
        const auto m = model(processedEvent(tofValues(c.peakCount)));
        EXPECT_EQ(labels(m.processedAnnotations(stage(WaveformType::midGainWaveform))),
                  (std::vector<std::string>{"Category 7", c.lines, "S2N: 35", "Baseline: 11\u00B12"}));
    }
    const auto m = model(processedEvent(tofValues(3)));
    const auto annotations = m.processedAnnotations(stage(WaveformType::midGainWaveform));
    EXPECT_EQ(annotations[0].location, (std::array<double, 2>{0.02, 0.6}));
    EXPECT_EQ(annotations[0].alignment, WaveformsPlotAnnotation::Alignment::left);
    EXPECT_EQ(annotations[0].fontSize, 12);
    EXPECT_EQ(annotations[3].location, (std::array<double, 2>{0.98, 0.15}));
    EXPECT_EQ(annotations[3].alignment, WaveformsPlotAnnotation::Alignment::right);
    const auto line = m.meanLine(stage(WaveformType::midGainWaveform));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].type, WaveformsPlotMarker::Type::horizontalLine);
    // The line lies at tofMean itself. Unlike peakMarkers, meanLine is given no waveform and so
    // has no baseline to subtract.
    EXPECT_EQ(line[0].y, 11);
    EXPECT_EQ(line[0].xRange, (std::array<double, 2>{-8.0e7, 8.0e7}));
    // Field 0 is x, and the two indices give the two ends of xRange, so the marker can be drawn
    // like a data set of two points.
    EXPECT_EQ(line[0].number(0, 0), -8.0e7);
    EXPECT_EQ(line[0].number(0, 1), 8.0e7);

    // The processed waveform is another stage: nothing here.
    EXPECT_TRUE(m.processedAnnotations(stage(WaveformType::highGainWaveform)).empty());
    EXPECT_TRUE(m.meanLine(stage(WaveformType::highGainWaveform)).empty());
}

TEST(WaveformsPlotOverlays, ChargeChannelSamplesAndTexts) {
    // The impact sample (index 1000) and the maximum (index 1400) are the two ends of the rise;
    // the tests below expect them as the 0% and 100% markers.
    const Values target = {{P::qtMean, integer(100)},
                           {P::qtDelta, integer(5)},
                           {P::qtS2N, integer(70)},
                           {P::qtImpactIndex, integer(1000)},
                           {P::qtImpactTime, real(1e-6)},
                           {P::qtMaximumAmplitudeIndex, integer(1400)},
                           {P::qtMaximumAmplitudeTime, real(5e-6)},
                           {P::qtMaximumAmplitude, integer(350)}};
    const auto m = model(processedEvent(target));
    const auto markers = m.sampleMarkers(channel(WaveformType::targetWaveform));
    // Further markers may lie between the two ends, so the test asks for at least two and then
    // looks at the first and the last.
    ASSERT_GE(markers.size(), 2u);
    ASSERT_TRUE(markers.front().attributedLabel);
    EXPECT_EQ(markers.front().attributedLabel->subscript, "0%");
    // plainText() runs the base letter, the subscript and the suffix together: "t", "0%" and "@
    // 1000".
    EXPECT_EQ(markers.front().attributedLabel->plainText(), "t0%@ 1000");
    EXPECT_DOUBLE_EQ(markers.front().x, 1.0);
    EXPECT_EQ(markers.back().attributedLabel->subscript, "100%");
    EXPECT_EQ(markers.back().attributedLabel->suffix, "@ 1400");
    EXPECT_EQ(markers.back().attributedLabel->color, WaveformsPlotModel::fswProcessedColor);
    EXPECT_EQ(markers.back().attributedLabel->subscriptSize(), 8.0f);
    // The S2N text spells out the quotient from qtMaximumAmplitude, qtDelta and qtS2N: 350/5=70.
    EXPECT_EQ(labels(m.processedAnnotations(channel(WaveformType::targetWaveform))),
              (std::vector<std::string>{"Baseline: 100\u00B15", "S2N: 350/5=70"}));
    ASSERT_EQ(m.meanLine(channel(WaveformType::targetWaveform)).size(), 1u);

    // Works on a copy with one more parameter. The clipped flag puts "Clipped" in the place of the
    // S2N text and leaves the baseline text as it was.
    auto clipped = target;
    clipped.push_back({P::isQTClipped, boolean(true)});
    EXPECT_EQ(labels(model(processedEvent(clipped)).processedAnnotations(channel(WaveformType::targetWaveform))),
              (std::vector<std::string>{"Baseline: 100\u00B15", "Clipped"}));

    // A mean without delta: the line, but no baseline text (and no S2N text without delta).
    const auto meanOnly = model(processedEvent({{P::qiMean, integer(40)}, {P::qiS2N, integer(3)}}));
    EXPECT_TRUE(meanOnly.processedAnnotations(channel(WaveformType::ionGridWaveform)).empty());
    ASSERT_EQ(meanOnly.meanLine(channel(WaveformType::ionGridWaveform)).size(), 1u);
    EXPECT_EQ(meanOnly.meanLine(channel(WaveformType::ionGridWaveform))[0].y, 40);
}

TEST(WaveformsPlotData, EqualByBuildAndAnswersNothingOutsideItsArrays) {
    WaveformsPlotData a, b;
    // With the id shared, the three added entries are the difference that equality has to ignore.
    // Below, the copy c has the same content as a, and a new id alone makes it unequal.
    b.id = a.id;
    b.plotData.resize(3);
    EXPECT_EQ(a, b);
    WaveformsPlotData c = a;
    c.id = Support::UUID();
    EXPECT_NE(a, c);

    WaveformsPlotData::PlotData p;
    p.x = {1, 2};
    p.y = {3, 4};
    EXPECT_EQ(p.number(0, 1), 2.0);
    EXPECT_EQ(p.number(1, 0), 3.0);
    // Field 0 is x and 1 is y; any other field, negative ones included, must give no value.
    for (int field : {2, 3, -1})
        EXPECT_FALSE(p.number(field, 0));
    // Both arrays hold two values, so index 2 is the first one past the end.
    EXPECT_FALSE(p.number(0, 2));
    EXPECT_FALSE(p.number(1, 99));
}
