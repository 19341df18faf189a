#include <gtest/gtest.h>

#include <cmath>

#include "CorrelationSupport.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/correlation/MassSpectrum+Alignment.hpp"
#include "DovArerevid/correlation/SpectrumTemplate+Correlation.hpp"
#include "DovArerevid/lines/Line.hpp"

using namespace DovArerevid;
using namespace DovArerevid::Testing;

namespace {

// One template line of mass 16 (4 µs) and lines at 4.5 µs and 5.5 µs: two
// correlation peaks of equal correlation and score, near 0.5 µs and 1.5 µs.
// The range of 2^-19 s makes the grid step 2^-29 s, so every peak shift and
// the point halfway between two of them are exact.
struct TwoPeaks {
    std::shared_ptr<Chemistry::SpectrumTemplate> spectrumTemplate = makeTemplate({templateType(16)});
    TestSpectrum spectrum{0.1e-6, 1e-6};
    std::vector<double> peaks;
    const std::vector<double> range{0, std::ldexp(1.0, -19)};

    TwoPeaks() {
        spectrum.setSamples(0, 1e-9, std::vector<float>(10000, 0.0f));
        LineList lines;
        for (double t : {4.5e-6, 5.5e-6}) {
            auto line = Line::make();
            line->setTimeAtPeakValue(t);
            lines.push_back(line);
        }
        spectrum.setLines(lines);
        peaks = *correlate(*spectrumTemplate, spectrum, range, {0, 9e-6}, 10e-9, 0.1, false, 0).peakShift;
    }

    bool align(std::optional<double> target, bool useCorrelation) {
        return alignShift(spectrum, spectrumTemplate.get(), range, {0, 9e-6}, 10e-9, 0.1, target, useCorrelation);
    }
};

} // namespace

TEST(AlignShift, ChoosesTheCandidate) {
    TwoPeaks fixture;
    ASSERT_EQ(fixture.peaks.size(), 2u);
    struct Case {
        const char* name;
        std::optional<double> target;
        bool useCorrelation;
        std::size_t expected;
    };
    const double halfway = (fixture.peaks[0] + fixture.peaks[1]) / 2;
    ASSERT_EQ(halfway - fixture.peaks[0], fixture.peaks[1] - halfway);
    const Case cases[] = {
        {"nearest the target", 1.4e-6, false, 1},
        {"halfway: the earlier", halfway, false, 0},
        {"equal best scores: the first", std::nullopt, false, 0},
        {"equal best correlations: the first", std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.spectrum.setShiftParameter(0.1e-6);
        EXPECT_TRUE(fixture.align(c.target, c.useCorrelation));
        EXPECT_DOUBLE_EQ(fixture.spectrum.shiftParameter(), fixture.peaks[c.expected]);
    }
}

TEST(AlignShift, WithoutCandidatesTheShiftStays) {
    TwoPeaks fixture;
    EXPECT_FALSE(alignShift(fixture.spectrum, nullptr, fixture.range, {0, 9e-6}, 10e-9, 0.1, std::nullopt, false));
    // A window without lines gives the early result, which has no peaks.
    for (auto target : {std::optional<double>(1e-6), std::optional<double>()}) {
        for (bool useCorrelation : {false, true}) {
            EXPECT_FALSE(alignShift(fixture.spectrum, fixture.spectrumTemplate.get(), fixture.range, {6e-6, 9e-6},
                                    10e-9, 0.1, target, useCorrelation));
            // A grid of no points has empty peak lists.
            EXPECT_FALSE(alignShift(fixture.spectrum, fixture.spectrumTemplate.get(), {1.0e-9, 1.2e-9}, {0, 9e-6},
                                    10e-9, 0.1, target, useCorrelation));
        }
    }
    EXPECT_DOUBLE_EQ(fixture.spectrum.shiftParameter(), 0.1e-6);
}
