/*
 * Checks an edge detector that filters a waveform with Gaussian derivative kernels at several
 * scales and then reports edge positions and statistics of the segments between them. The kernels
 * and single stages are tested first, then the whole path on a rectangular pulse with known edges.
 * Progress must reach its total even when a run ends early or is cancelled.
 */
#include "NumericalMethods/signal/CunningEdge.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "NumericalMethods/Numerics.hpp"

using namespace NumericalMethods;

namespace {
// A rectangular pulse: rises at 60, falls at 140.
std::vector<float> pulse() {
    std::vector<float> x(200, 1.0f);
    for (int i = 60; i < 140; ++i) x[i] = 5.0f;
    return x;
}
} // namespace

TEST(CunningEdge, DerivativeKernels) {
    // The length is 2 * 1 * 3 + 1 = 7. The centre is stored at index 0, the offsets on one side at
    // 1 to 3 and those on the other at 4 to 6, so index i mirrors 7 - i.
    const auto k = CunningEdge::derivativeKernel(1, 1, 3);
    ASSERT_EQ(k.size(), 7u);
    EXPECT_EQ(k[0], 0.0f);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_LT(k[i], 0.0f);
        EXPECT_GT(k[i + 3], 0.0f);
        EXPECT_FLOAT_EQ(k[i], -k[7 - i]);
    }
    const auto g = CunningEdge::derivativeKernel(0, 2, 3);
    ASSERT_EQ(g.size(), 13u);
    EXPECT_EQ(*std::max_element(g.begin(), g.end()), g[0]);
    // The peak of a Gaussian of width 2 is 1 / (2 * sqrt(2 * pi)).
    EXPECT_FLOAT_EQ(g[0], 1.0f / (2.0f * 2.5066283f));
}

TEST(CunningEdge, ScaleSpaceAndEdges) {
    CunningEdge detector;
    const auto rows = detector.scaleSpace(pulse(), 1, {});
    ASSERT_TRUE(rows);
    // An empty list of scales selects the default set of 20.
    EXPECT_EQ(rows->size(), 20u);
    EXPECT_FALSE(detector.scaleSpace({}, 1, {2}));
    // The normative correlation with the end samples repeated.
    const std::vector<float> x{1, 2, 4, 8, 16};
    const auto one = detector.scaleSpace(x, 1, {1});
    const auto k = CunningEdge::derivativeKernel(1, 1, 3); // h = 3
    for (int i = 0; i < 5; ++i) {
        float expected = 0;
        // The clamp repeats the end samples: for i = 0 the positions -3 to -1 all read x[0].
        for (int p = 0; p < 7; ++p) expected += x[std::clamp(i + p - 3, 0, 4)] * k[p];
        EXPECT_FLOAT_EQ((*one)[0][i], expected);
    }
    // No full window inside the response: no edges at the coarsest scale.
    auto childProgress = Support::Progress::make();
    Support::Progress& child = *childProgress;
    EXPECT_FALSE(detector.edges(std::vector<float>{0, 1, 0, -1, 0}, 3, std::nullopt, child, 0.1f));
    // Finding nothing must still complete the child's share, or a progress that waits for it would
    // never finish.
    EXPECT_EQ(child.completedUnitCount(), child.totalUnitCount());
    // A flat response has no edges and no NaN.
    EXPECT_FALSE(detector.edges(std::vector<float>(50, 0.0f), 2, std::nullopt, child, 0.1f));
}

TEST(CunningEdge, DetectsThePulseEdgesAndStatistics) {
    CunningEdge detector;
    const auto result = detector.detectEdges(pulse(), {2, 4, 8}, {0.1f, 0.2f, 0.3f}, std::nullopt, std::nullopt, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->responses.size(), 3u);
    ASSERT_EQ(result->edges.size(), 2u);
    EXPECT_NEAR(result->edges[0], 60, 1);
    EXPECT_NEAR(result->edges[1], 140, 1);
    // Two edges split the waveform into three segments: the level before, the pulse and the level
    // after.
    ASSERT_EQ(result->statistics.size(), 3u);
    EXPECT_NEAR(result->statistics[1][0], 5.0f, 1e-5);
    EXPECT_NEAR(result->statistics[0][0], 1.0f, 1e-5);
    for (const auto& s : result->statistics)
        for (float v : s) EXPECT_TRUE(std::isfinite(v));
    const auto progress = detector.progress();
    EXPECT_EQ(progress->totalUnitCount(), 37);
    EXPECT_EQ(progress->completedUnitCount(), 37);

    // A time range: edges and statistics both refer to the samples searched.
    const auto ranged = detector.detectEdges(pulse(), {2, 4}, {0.1f, 0.2f}, 0.5f, std::vector<float>{10.0f, 90.0f}, 2);
    ASSERT_TRUE(ranged);
    ASSERT_EQ(ranged->edges.size(), 2u);
    // With a step of 0.5 the range 10 to 90 covers samples 20 to 180, which is 161 samples. Edges
    // count from the start of that range, so 60 becomes 40.
    EXPECT_NEAR(ranged->edges[0], 40, 1);
    EXPECT_NEAR(ranged->statistics[1][0], 5.0f, 1e-5);
    EXPECT_NEAR(ranged->statistics[2][0], 1.0f, 1e-5);
    EXPECT_EQ(ranged->responses[0].size(), 161u);

    // A constant waveform has no edges.
    EXPECT_FALSE(detector.detectEdges(std::vector<float>(100, 3.0f), {2}, {0.1f}, std::nullopt, std::nullopt, 1));
}

TEST(CunningEdge, ThinningStatisticsAndCancellation) {
    std::vector<float> y(200);
    for (int i = 0; i < 200; ++i) y[i] = float(i % 7);
    const auto stats = CunningEdge::segmentStatistics(y, {50, 120}, 2);
    ASSERT_EQ(stats.size(), 3u);
    // Both ends are inclusive, hence the + 1. Of the moments only entries 0 and 2 are kept in a
    // segment's statistics.
    auto expected = [&](int from, int to) {
        const auto m = *Numerics::moment(std::vector<float>(y.begin() + from, y.begin() + to + 1));
        return std::vector<float>{m[0], m[2]};
    };
    // The margin of 2 keeps samples near an edge out: the segments end at 50 - 2 = 48 and resume
    // at 50 + 2 = 52.
    EXPECT_EQ(stats[0], expected(0, 48));
    EXPECT_EQ(stats[1], expected(52, 118));
    EXPECT_EQ(stats[2], expected(122, 199));
    EXPECT_TRUE(CunningEdge::segmentStatistics(y, {}, 2).empty());
    // A segment of fewer than four samples after an edge stays empty.
    EXPECT_TRUE(CunningEdge::segmentStatistics(y, {50, 54}, 1)[1].empty());
    EXPECT_FALSE(CunningEdge::segmentStatistics(y, {50, 55}, 1)[1].empty());

    CunningEdge detector;
    std::stop_source stop;
    // The stop is requested before the call, so the run is cancelled from the outset and returns
    // nothing.
    stop.request_stop();
    EXPECT_FALSE(detector.detectEdges(pulse(), {2, 4}, {0.1f, 0.2f}, std::nullopt, std::nullopt, 2, stop.get_token()));
    EXPECT_EQ(detector.progress()->completedUnitCount(), detector.progress()->totalUnitCount());
}
