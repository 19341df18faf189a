/*
 * Tests the search for the time shift at which the lines of a spectrum best fit a template.
 * correlate lays a grid over the shift range, compares binned and smoothed line times with the
 * template times, and reports peaks with scores and, on request, trigger candidates;
 * shiftCorrelation and bestShift are checked beside it. With the usual stretch of 1e-6 a mass m
 * lies at √m µs, so mass 16 is at 4 µs and a line at 4.5 µs means a shift of 0.5 µs. Grid shifts
 * are in microseconds, peak shifts in seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorrelationSupport.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/correlation/SpectrumTemplate+Correlation.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "NumericalMethods/profiles/SpecialFunctions.hpp"
#include "TestLog/LogCapture.hpp"

using namespace DovArerevid;
using namespace DovArerevid::Testing;

namespace {

// Sets nothing but the peak time, the one property of a line these tests vary.
std::shared_ptr<Line> lineAt(double time) {
    auto line = Line::make();
    line->setTimeAtPeakValue(time);
    return line;
}

// A 10 µs spectrum sampled every ns with lines at the given times.
std::unique_ptr<TestSpectrum> spectrumWithLines(const std::vector<double>& times, double stretch = 1e-6) {
    auto spectrum = std::make_unique<TestSpectrum>(0, stretch);
    // The samples are zero throughout, because the tests work on the line list; what counts is the
    // sampling interval of 1 ns.
    spectrum->setSamples(0, 1e-9, std::vector<float>(10000, 0.0f));
    LineList lines;
    for (double t : times)
        lines.push_back(lineAt(t));
    spectrum->setLines(lines);
    return spectrum;
}

// Checks the result given when no grid can be built: the shift range as passed in but in
// microseconds, the fixed correlation {0, 1}, and no peak or trigger fields at all.
void expectEarlyResult(const TemplateCorrelation& r, const std::vector<double>& shiftRange) {
    ASSERT_EQ(r.shift.size(), shiftRange.size());
    for (std::size_t i = 0; i < shiftRange.size(); ++i) {
        // NaN never compares equal to itself, so the non-finite case needs its own check.
        if (std::isnan(shiftRange[i])) {
            EXPECT_TRUE(std::isnan(r.shift[i]));
        } else {
            EXPECT_DOUBLE_EQ(r.shift[i], shiftRange[i] * 1e6);
        }
    }
    EXPECT_EQ(r.correlation, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_FALSE(r.peakShift);
    EXPECT_FALSE(r.peakCorrelation);
    EXPECT_FALSE(r.peakProbability);
    EXPECT_FALSE(r.triggerLine);
    EXPECT_FALSE(r.triggerIndex);
}

} // namespace

TEST(TemplateCorrelation, MatchesTheNumpyReference) {
    const auto ref = fixture("correlation-reference.json");
    const auto masses = numbers(ref, "masses");
    const auto detection = numbers(ref, "detectionProbability");
    std::vector<Chemistry::TemplateType> items;
    // The two lists from the file run in parallel: entry j of both describes the same template
    // line.
    for (std::size_t j = 0; j < masses.size(); ++j)
        items.push_back(templateType(masses[j], detection[j]));
    const auto spectrumTemplate = makeTemplate(items);
    const auto spectrum = spectrumWithLines(numbers(ref, "lines"), number(ref, "stretch"));

    const auto r = correlate(*spectrumTemplate, *spectrum, numbers(ref, "shiftRange"), numbers(ref, "timeWindow"),
                             number(ref, "kernelWidth"), number(ref, "minimumProbability"), false, 0);

    const auto correlation = numbers(ref, "correlation");
    ASSERT_EQ(r.shift.size(), std::size_t(number(ref, "count")));
    EXPECT_NEAR(r.shift.front(), number(ref, "firstShift"), 1e-9);
    EXPECT_NEAR(r.shift.back(), number(ref, "lastShift"), 1e-9);
    ASSERT_EQ(r.correlation.size(), correlation.size());
    for (std::size_t k = 0; k < correlation.size(); ++k)
        ASSERT_NEAR(r.correlation[k], correlation[k], 2e-6) << "grid point " << k;

    // Here peaks holds positions on the grid, while the other three lists are indexed by the
    // number of the peak.
    const auto peaks = numbers(ref, "peaks");
    const auto peakShift = numbers(ref, "peakShift");
    const auto peakCorrelation = numbers(ref, "peakCorrelation");
    const auto peakProbability = numbers(ref, "peakProbability");
    // The lists are optional and are dereferenced below, so the test has to stop here if one is
    // missing.
    ASSERT_TRUE(r.peakShift && r.peakCorrelation && r.peakProbability);
    ASSERT_EQ(r.peakShift->size(), peaks.size());
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        EXPECT_DOUBLE_EQ((*r.peakShift)[i], peakShift[i]);
        EXPECT_NEAR((*r.peakCorrelation)[i], peakCorrelation[i], 2e-6);
        EXPECT_NEAR((*r.peakProbability)[i], peakProbability[i], 1e-5);
        // The grid is in µs, the peaks in seconds.
        EXPECT_DOUBLE_EQ((*r.peakShift)[i] * 1e6, r.shift[std::size_t(peaks[i])]);
    }
    EXPECT_FALSE(r.triggerLine);
}

// Starting from a line at 4.5 µs, shifts of 0 to 2 µs, a window of 0 to 8 µs and a kernel of 10
// ns, the cases spoil mostly one input at a time. Triggers are asked for in the table, which shows
// that the early result leaves their fields unset even then.
TEST(TemplateCorrelation, InputsWithoutAGridGiveTheEarlyResultInMicroseconds) {
    const auto cation = makeTemplate({templateType(16)});
    const auto anionOnly = makeTemplate({templateType(16, 1, Support::IonType::anion)});
    const auto unlikely = makeTemplate({templateType(16, 0.05)});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> lines;
        // Borrowed from the three templates above, which have to outlive the table.
        const Chemistry::SpectrumTemplate* spectrumTemplate;
        std::vector<double> shiftRange;
        std::vector<double> timeWindow;
        double kernelWidth;
    };
    const std::vector<Case> cases = {
        {"no lines", {}, cation.get(), {0, 2e-6}, {0, 8e-6}, 10e-9},
        {"no template type of the ion type", {4.5e-6}, anionOnly.get(), {0, 2e-6}, {0, 8e-6}, 10e-9},
        {"types below the minimum probability", {4.5e-6}, unlikely.get(), {0, 2e-6}, {0, 8e-6}, 10e-9},
        {"no line in the window", {9e-6}, cation.get(), {0, 2e-6}, {0, 8e-6}, 10e-9},
        {"one-value shift range", {4.5e-6}, cation.get(), {0}, {0, 8e-6}, 10e-9},
        {"one-value window", {4.5e-6}, cation.get(), {0, 2e-6}, {8e-6}, 10e-9},
        {"reversed shift range", {4.5e-6}, cation.get(), {2e-6, 0}, {0, 8e-6}, 10e-9},
        {"non-finite shift", {4.5e-6}, cation.get(), {0, nan}, {0, 8e-6}, 10e-9},
        {"window ending before time zero", {-1e-6}, cation.get(), {0, 2e-6}, {-2e-6, -0.5e-6}, 10e-9},
        {"kernel below one bin", {4.5e-6}, cation.get(), {0, 2e-6}, {0, 8e-6}, 0.5e-9},
        {"non-finite kernel", {4.5e-6}, cation.get(), {0, 2e-6}, {0, 8e-6}, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spectrum = spectrumWithLines(c.lines);
        expectEarlyResult(
            correlate(*c.spectrumTemplate, *spectrum, c.shiftRange, c.timeWindow, c.kernelWidth, 0.1, true, 1e-8),
            c.shiftRange);
    }
    // A zero step: no sampling interval and an empty range.
    auto unsampled = spectrumWithLines({4.5e-6});
    unsampled->setSamples(0, 0, {});
    expectEarlyResult(correlate(*cation, *unsampled, {1e-6, 1e-6}, {0, 8e-6}, 10e-9, 0.1, false, 0), {1e-6, 1e-6});
}

TEST(TemplateCorrelation, RangeWithinOneGridPointGivesEmptyLists) {
    const auto spectrumTemplate = makeTemplate({templateType(16)});
    const auto spectrum = spectrumWithLines({4.5e-6});
    // The range is 0.2 ns wide against a sampling interval of 1 ns. Unlike the early result, this
    // one has peak lists, though empty ones, and an empty correlation instead of {0, 1}; the
    // probabilities stay unset as there is no peak to score.
    const auto r = correlate(*spectrumTemplate, *spectrum, {1.0e-9, 1.2e-9}, {0, 8e-6}, 10e-9, 0.1, true, 1e-6);
    EXPECT_TRUE(r.shift.empty());
    EXPECT_TRUE(r.correlation.empty());
    ASSERT_TRUE(r.peakShift && r.peakCorrelation);
    EXPECT_TRUE(r.peakShift->empty());
    EXPECT_TRUE(r.peakCorrelation->empty());
    EXPECT_FALSE(r.peakProbability);
    EXPECT_FALSE(r.triggerLine);
    EXPECT_FALSE(r.triggerIndex);
}

TEST(TemplateCorrelation, FindsTheShiftOfTheTemplateLines) {
    // Lines of masses 16 and 36 at shift 0.5 µs; grid step 2e-6 / 1024.
    const auto spectrumTemplate = makeTemplate({templateType(16), templateType(36), templateType(49, 0.5)});
    const auto spectrum = spectrumWithLines({4.5e-6, 6.5e-6});
    const auto r = correlate(*spectrumTemplate, *spectrum, {0, 2e-6}, {0, 9e-6}, 10e-9, 0.1, false, 0);
    ASSERT_EQ(r.shift.size(), 1024u);
    // Grid point 256 is the shift 256 · 2 µs / 1024 = 0.5 µs, where masses 16 and 36 both meet a
    // line. The largest correlation is scaled to 1.
    EXPECT_FLOAT_EQ(r.correlation[256], 1.0f);
    ASSERT_TRUE(r.peakProbability);
    const auto best = std::max_element(r.peakProbability->begin(), r.peakProbability->end());
    EXPECT_DOUBLE_EQ((*r.peakShift)[std::size_t(best - r.peakProbability->begin())], 0.5e-6);
    // Mass 49 would need a line at 7.5 µs and has none, which lowers the raw probability. The best
    // peak still scores 1 because scores are relative to the best.
    EXPECT_DOUBLE_EQ(*best, 1.0);
}

TEST(TemplateCorrelation, TwoLinesInOneBinWeighAsOne) {
    const auto spectrumTemplate = makeTemplate({templateType(16), templateType(36)});
    const auto single = spectrumWithLines({4.5e-6, 6.5e-6});
    const auto twin = spectrumWithLines({4.5e-6, 4.5e-6 + 0.3e-9, 6.5e-6});
    const auto a = correlate(*spectrumTemplate, *single, {0, 2e-6}, {0, 9e-6}, 10e-9, 0.1, false, 0);
    const auto b = correlate(*spectrumTemplate, *twin, {0, 2e-6}, {0, 9e-6}, 10e-9, 0.1, false, 0);
    EXPECT_EQ(a.correlation, b.correlation);
    EXPECT_EQ(a.peakShift, b.peakShift);
}

TEST(TemplateCorrelation, IonTypeOfTheSpectrumChoosesTheTemplateTypes) {
    // Cation lines of masses 16 and 36 at shift 0.5 µs, anion lines of masses
    // 25 and 49 at shift 1.5 µs; a type of undefined ion type never counts.
    const auto spectrumTemplate =
        makeTemplate({templateType(16), templateType(36), templateType(25, 1, Support::IonType::anion),
                      templateType(49, 1, Support::IonType::anion), templateType(25, 1, Support::IonType::undefined)});
    // For cations 4.5 − 4 and 6.5 − 6 give 0.5 µs; for anions 6.5 − 5 and 8.5 − 7 give 1.5 µs.
    // Other pairings fall outside the range of 0 to 2 µs. If the undefined type of mass 25
    // counted, the positive run would gain a peak at 1.5 µs.
    const auto spectrum = spectrumWithLines({4.5e-6, 6.5e-6, 8.5e-6});
    const auto peaksOf = [&](Support::Polarity polarity) {
        spectrum->setPolarity(polarity);
        return *correlate(*spectrumTemplate, *spectrum, {0, 2e-6}, {0, 9e-6}, 10e-9, 0.1, false, 0).peakShift;
    };
    EXPECT_EQ(peaksOf(Support::Polarity::positive), std::vector<double>{0.5e-6});
    EXPECT_EQ(peaksOf(Support::Polarity::negative), std::vector<double>{1.5e-6});
    // A dual spectrum is treated like a negative one: the anion types are used.
    EXPECT_EQ(peaksOf(Support::Polarity::dual), std::vector<double>{1.5e-6});
}

TEST(TemplateCorrelation, UnlikelyTypesScoreButNeitherShapeNorTrigger) {
    // A line of mass 16 at shift −0.5 µs. A trigger type of mass 0.25 (0.5 µs)
    // would arrive at time zero there; below the minimum probability it does
    // not shape the correlation and is no candidate, though its missing line
    // still multiplies every peak by 1 − 0.05.
    const auto lineType16 = templateType(16, 1, Support::IonType::cation, true);
    auto trigger = templateType(0.25, 0.05, Support::IonType::cation, true);
    // Mass 16 may trigger as well, but at the shift of −0.5 µs it arrives at 3.5 µs, far outside
    // the 30 ns allowed around time zero, so it is no candidate.
    const auto spectrum = spectrumWithLines({3.5e-6});
    const auto correlateWith = [&](std::vector<Chemistry::TemplateType> items) {
        return correlate(*makeTemplate(items), *spectrum, {-2e-6, 1e-6}, {0, 9e-6}, 30e-9, 0.1, true, 3e-8);
    };
    const auto alone = correlateWith({lineType16});
    const auto unlikely = correlateWith({lineType16, trigger});
    EXPECT_EQ(alone.correlation, unlikely.correlation);
    EXPECT_EQ(alone.peakShift, unlikely.peakShift);
    EXPECT_EQ(alone.peakProbability, unlikely.peakProbability); // the common factor cancels
    EXPECT_FALSE(unlikely.triggerLine);
    EXPECT_FALSE(unlikely.triggerIndex);
    // Raising the probability above the minimum of 0.1 is the single change, and the type keeps
    // its UUID, so the candidate that now appears is due to the probability alone.
    trigger.detectionProbability = 1;
    const auto likely = correlateWith({lineType16, trigger});
    ASSERT_TRUE(likely.triggerLine);
    EXPECT_EQ(*likely.triggerLine, std::vector<Support::UUID>{trigger.lineTypeUUID});
}

TEST(TemplateCorrelation, TriggerCandidatesArriveAtTimeZero) {
    // Lines of mass 16 (4 µs) at shifts 0.5 µs and −0.5 µs; the trigger type
    // of mass 0.25 (0.5 µs) arrives at time zero only at the second peak.
    const auto trigger = templateType(0.25, 1, Support::IonType::cation, true);
    const auto spectrumTemplate = makeTemplate({templateType(16), trigger});
    const auto spectrum = spectrumWithLines({4.5e-6, 3.5e-6});
    const auto r = correlate(*spectrumTemplate, *spectrum, {-1e-6, 1e-6}, {0, 9e-6}, 10e-9, 0.1, true, 3e-8);
    // The peaks come in order of shift, so the one at −0.5 µs is entry 0 although its line is
    // listed second.
    ASSERT_EQ(r.peakShift->size(), 2u);
    ASSERT_TRUE(r.triggerLine && r.triggerIndex);
    EXPECT_EQ(*r.triggerLine, std::vector<Support::UUID>{trigger.lineTypeUUID});
    EXPECT_EQ(*r.triggerIndex, std::vector<int>{0});
    EXPECT_NEAR((*r.peakShift)[0], -0.5e-6, 2e-9);
    // shiftCorrelation gives the same peaks and trigger indices as correlate but keeps its list of
    // trigger lines present and empty.
    const auto s = shiftCorrelation(*spectrumTemplate, *spectrum, {-1e-6, 1e-6}, {0, 9e-6}, 10e-9, 0.1, true, 3e-8);
    ASSERT_TRUE(s.triggerLine);
    EXPECT_TRUE(s.triggerLine->empty());
    EXPECT_EQ(s.triggerIndex, r.triggerIndex);
    EXPECT_EQ(s.peakShift, r.peakShift);
    // With triggers switched off that list is still present, where correlate leaves it unset; the
    // missing triggerIndex is what tells the two situations apart.
    const auto none = shiftCorrelation(*spectrumTemplate, *spectrum, {-1e-6, 1e-6}, {0, 9e-6}, 10e-9, 0.1, false, 0);
    ASSERT_TRUE(none.triggerLine);
    EXPECT_TRUE(none.triggerLine->empty());
    EXPECT_FALSE(none.triggerIndex);
}

TEST(TemplateCorrelation, LinesOutsideTheSignalAreSkipped) {
    // The window's end is 4096 grid steps, a power of two: a line exactly at
    // the end has the bin 4096, one past the signal. With it alone the
    // correlation is zero everywhere and has no peak.
    const auto spectrumTemplate = makeTemplate({templateType(16)});
    // 1024 grid points over the 2.5 µs from −1 to 1.5 µs make a step of about 2.44 ns, and 4096 of
    // them end the window at 10 µs.
    const double step = 2.5e-6 / 1024;
    const auto spectrum = spectrumWithLines({4096 * step});
    const auto r = correlate(*spectrumTemplate, *spectrum, {-1e-6, 1.5e-6}, {0, 4096 * step}, 15e-9, 0.1, true, 1);
    ASSERT_EQ(r.correlation.size(), 1024u);
    // The zeros must be exact: scaling by a maximum of 0 would turn them into NaN.
    for (float c : r.correlation)
        ASSERT_EQ(c, 0.0f);
    ASSERT_TRUE(r.peakShift);
    EXPECT_TRUE(r.peakShift->empty());
    EXPECT_FALSE(r.peakProbability);
    // A line before time zero inside the window is skipped as well.
    const auto early = spectrumWithLines({-0.5e-6, 4.5e-6});
    // The window opens at −1 µs, so the line at −0.5 µs passes the window test but would need a
    // negative bin. The other line still gives its full peak at grid point 256, a shift of 0.5 µs.
    const auto e = correlate(*spectrumTemplate, *early, {0, 2e-6}, {-1e-6, 9e-6}, 10e-9, 0.1, false, 0);
    EXPECT_FLOAT_EQ(e.correlation[256], 1.0f);
}

TEST(TemplateCorrelation, CertainMissingLineZeroesThePeaksAndLogsNone) {
    // A template type of probability 1 that finds no line anywhere makes every
    // probability 0: the scores are 0 (not a division by zero) and unlogged.
    const auto spectrumTemplate = makeTemplate({templateType(16), templateType(81, 1.0)});
    const auto spectrum = spectrumWithLines({4.5e-6});
    TestLog::LogCapture capture("com.tarvik.DovArerevidInfo.SpectrumTemplate+Spectrum");
    const auto r = correlate(*spectrumTemplate, *spectrum, {0, 2e-6}, {0, 8e-6}, 10e-9, 0.1, false, 0);
    ASSERT_TRUE(r.peakProbability);
    // Without this check an empty list would pass the loop below unseen.
    ASSERT_FALSE(r.peakProbability->empty());
    for (double s : *r.peakProbability)
        EXPECT_EQ(s, 0.0);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(TemplateCorrelation, LogsEachScoredPeak) {
    const auto spectrumTemplate = makeTemplate({templateType(16, 0.8)});
    const auto spectrum = spectrumWithLines({4.5e-6});
    // The capture has to exist before correlate runs, or the message would be missed.
    TestLog::LogCapture capture("com.tarvik.DovArerevidInfo.SpectrumTemplate+Spectrum");
    const auto r = correlate(*spectrumTemplate, *spectrum, {0, 2e-6}, {0, 8e-6}, 10e-9, 0.1, false, 0);
    ASSERT_EQ(r.peakShift->size(), 1u);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    // p is the score relative to the best peak and so 100 for a lone peak, although the type is
    // detected with probability 0.8. That probability appears as 80 behind the short name of the
    // matched type, and # counts the matches.
    EXPECT_EQ(lines[0], " shift: 0.50µs   c: 100.0  p: 100  p*c: 100  #: 1 -> m16(80)");
}

TEST(TemplateCorrelation, BestShiftMatchesLineTimesToTheTemplate) {
    const auto spectrumTemplate = makeTemplate({templateType(16), templateType(36), templateType(64)});
    // The spectrum has no lines of its own: bestShift takes the times as an argument, here
    // unsorted, and the spectrum provides the calibration and sampling.
    const auto spectrum = spectrumWithLines({});
    // Lines of masses 16 and 64 at shift 0.3 µs and a stray one.
    const auto shift = bestShift(*spectrumTemplate, {4.3e-6, 2.0e-6, 8.3e-6}, *spectrum, 10e-9, 0.1);
    ASSERT_TRUE(shift);
    EXPECT_NEAR(*shift, 0.3e-6, 1e-9);
    // No shift comes from an empty list of times, from a template whose types are below the
    // minimum probability, or from a kernel that rounds to no bins: 0.4 of a 1 ns sample gives 0,
    // while the 0.5 used further down gives 1.
    EXPECT_FALSE(bestShift(*spectrumTemplate, {}, *spectrum, 10e-9, 0.1));
    EXPECT_FALSE(bestShift(*makeTemplate({templateType(16, 0.05)}), {4.3e-6}, *spectrum, 10e-9, 0.1));
    EXPECT_FALSE(bestShift(*spectrumTemplate, {4.3e-6}, *spectrum, 0.4e-9, 0.1)); // kernel of no width
    // Half a sample interval rounds up to a kernel of one bin, which still matches.
    const auto narrow = bestShift(*spectrumTemplate, {4.3e-6, 2.0e-6, 8.3e-6}, *spectrum, 0.5e-9, 0.1);
    ASSERT_TRUE(narrow);
    EXPECT_NEAR(*narrow, 0.3e-6, 1e-9);
}

TEST(TemplateCorrelation, KernelWiderThanTheSignalStillSmooths) {
    // Template lines at 0.5 and 0.7 µs, spectrum lines at 0.6 and 0.8 µs; a
    // grid step of 2 µs / 1024, a signal of 512 bins and a kernel of 1024
    // bins. Reference: the plain centred convolution of the whole signal.
    const auto spectrumTemplate = makeTemplate({templateType(0.25), templateType(0.49)});
    const auto spectrum = spectrumWithLines({0.6e-6, 0.8e-6});
    const auto r = correlate(*spectrumTemplate, *spectrum, {0, 2e-6}, {0, 1e-6}, 2e-6, 0.1, false, 0);
    const double step = 2e-6 / 1024;
    const long nSignal = 512;
    std::vector<float> signal(nSignal, 0.0f);
    // Line times are rounded to the nearest bin: 0.6 µs is 307.2 steps and marks bin 307, 0.8 µs
    // is 409.6 steps and marks bin 410.
    for (double t : {0.6e-6, 0.8e-6})
        signal[std::size_t(std::lround(t / step))] = 1.0f;
    const auto kernel = NumericalMethods::SpecialFunctions::gaussianKernel(1024, true, false);
    const long h = long(kernel.size()) / 2;
    std::vector<float> smoothed(nSignal, 0.0f);
    // Bin i collects the signal from h bins before it onwards, weighted by the kernel. Positions
    // outside the 512 bins are left out, which amounts to padding with zeros; wrapping around the
    // ends would give other values.
    for (long i = 0; i < nSignal; ++i)
        for (long j = 0; j < long(kernel.size()); ++j)
            if (const long at = i + j - h; at >= 0 && at < nSignal)
                smoothed[std::size_t(i)] += signal[std::size_t(at)] * kernel[std::size_t(j)];
    std::vector<float> c(1024, 0.0f);
    for (long b : {std::lround(0.5e-6 / step), std::lround(0.7e-6 / step)})
        for (long k = 0; k < 1024; ++k)
            if (b + k < nSignal) c[std::size_t(k)] += smoothed[std::size_t(b + k)];
    // The correlation returned has its maximum scaled to 1, so the reference is divided by its own
    // maximum before comparing.
    const float cMax = *std::max_element(c.begin(), c.end());
    ASSERT_EQ(r.correlation.size(), c.size());
    for (std::size_t k = 0; k < c.size(); ++k)
        ASSERT_NEAR(r.correlation[k], c[k] / cMax, 1e-5) << k;
    ASSERT_TRUE(r.peakShift);
    EXPECT_TRUE(r.peakShift->empty()); // the peak window is wider than the grid
}

TEST(TemplateCorrelation, LinesWithoutATimeNeverScore) {
    // Lines whose peak time is not a number neither match a template line
    // nor disturb the count of the others.
    const auto spectrumTemplate = makeTemplate({templateType(16), templateType(36), templateType(49, 0.5)});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto clean = spectrumWithLines({4.5e-6, 6.5e-6, 7.5e-6});
    // The NaN entries stand at the front, in the middle, in a pair and at the end, so that a sort
    // or search upset by comparisons with NaN would show wherever it happens.
    const auto mixed = spectrumWithLines({nan, 4.5e-6, nan, nan, 6.5e-6, nan, 7.5e-6, nan});
    const auto a = correlate(*spectrumTemplate, *clean, {0, 2e-6}, {0, 9e-6}, 10e-9, 0.1, false, 0);
    const auto b = correlate(*spectrumTemplate, *mixed, {0, 2e-6}, {0, 9e-6}, 10e-9, 0.1, false, 0);
    // Exact equality is intended: dropping the NaN lines must leave the same bins and the same
    // line count, so not even the rounding may differ.
    EXPECT_EQ(a.correlation, b.correlation);
    EXPECT_EQ(a.peakShift, b.peakShift);
    EXPECT_EQ(a.peakProbability, b.peakProbability);
}
