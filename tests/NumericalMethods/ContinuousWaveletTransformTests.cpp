/*
 * Checks the continuous wavelet transform: how many scales it makes, how scale relates to period,
 * the shape of the rows and their values. Known constants and edge cases come first, then a
 * comparison with a stored reference for a real and a complex wavelet.
 */
#include "NumericalMethods/signal/ContinuousWaveletTransform.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "Reference.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

TEST(ContinuousWaveletTransform, ScalesPeriodsAndShapes) {
    std::vector<double> y(64);
    for (int i = 0; i < 64; ++i) y[i] = std::sin(0.4 * i);
    const auto r = continuousWaveletTransform(y, 0.5, true, 0.25, std::nullopt, std::nullopt, WaveletType::dog,
                                              std::nullopt, 0);
    // The defaults start at twice the sampling step, 2 * 0.5 = 1, and go up to the record length
    // 64 * 0.5 = 32. That is 5 octaves at 4 scales each, plus the first: 21.
    ASSERT_EQ(r.scale.size(), 21u);
    EXPECT_DOUBLE_EQ(r.scale.back(), 2 * 0.5 * 32);
    // For the default order 2 the ratio is 2 * pi / sqrt(2.5).
    EXPECT_NEAR(r.period[0] / r.scale[0], 3.97384, 1e-5);
    EXPECT_EQ(r.wave[0].realp.size(), 64u);
    const auto morlet = continuousWaveletTransform(y, 1, true, 0.5, std::nullopt, 3, WaveletType::morlet,
                                                   std::nullopt, 0);
    EXPECT_NEAR(morlet.period[0] / morlet.scale[0], 1.03304, 1e-5);
    // The last scale index is inclusive, so 3 gives four rows, 0 to 3.
    EXPECT_EQ(morlet.wave.size(), 4u);

    const auto five = continuousWaveletTransform({1, 2, 3, 2, 1}, 1, true, 0.5, std::nullopt, 2, WaveletType::dog, 2, 0);
    ASSERT_EQ(five.wave.size(), 3u);
    // A length that is not a power of two still gives rows as long as the input.
    EXPECT_EQ(five.wave[2].imagp.size(), 5u);
    const auto constant = continuousWaveletTransform(std::vector<double>(16, 3.0), 1, true, 0.5, std::nullopt, 4,
                                                     WaveletType::dog, 2, 0);
    // A constant has no variation at any scale, and the result is exactly zero, not just small.
    for (const auto& row : constant.wave)
        for (double v : row.realp) EXPECT_EQ(v, 0.0);
    // A negative last index and a single sample both give an empty result without an error, unlike
    // the order 0 below, which throws.
    EXPECT_TRUE(continuousWaveletTransform(y, 1, true, 0.5, std::nullopt, -1, WaveletType::dog, 2, 0).wave.empty());
    EXPECT_TRUE(continuousWaveletTransform({1}, 1, true, 0.5, std::nullopt, 2, WaveletType::dog, 2, 0).wave.empty());
    const auto order4 = continuousWaveletTransform(y, 1, true, 0.5, std::nullopt, 3, WaveletType::dogOrder4, 2, 0);
    const auto dog2 = continuousWaveletTransform(y, 1, true, 0.5, std::nullopt, 3, WaveletType::dog, 2, 0);
    // An explicit order of 2 overrides the order in the type's name, so both types agree.
    EXPECT_EQ(order4.wave[3].realp, dog2.wave[3].realp);
    EXPECT_THROW(continuousWaveletTransform(y, 1, true, 0.5, std::nullopt, 3, WaveletType::dog, 0, 0), NumericsError);
    EXPECT_EQ(waveletTypeFromRaw(3), WaveletType::dog);
    EXPECT_FALSE(waveletTypeFromRaw(0));
    EXPECT_FALSE(waveletTypeFromRaw(4));
}

TEST(ContinuousWaveletTransform, MatchesTheReferenceTransform) {
    const auto& ref = reference()["cwt"];
    const auto r = continuousWaveletTransform(vec(ref["y"]), ref["dt"], true, ref["dj"], std::nullopt, ref["j1"],
                                              WaveletType::dog, 2, 0);
    ASSERT_EQ(r.wave.size(), ref["real"].size());
    expectNear(r.scale, vec(ref["scale"]), 1e-12);
    expectNear(r.period, vec(ref["period"]), 1e-12);
    for (std::size_t j = 0; j < r.wave.size(); ++j) expectNear(r.wave[j].realp, vec(ref["real"][j]), 1e-10);
    const auto m = continuousWaveletTransform(vec(ref["y"]), ref["dt"], true, ref["dj"], std::nullopt, ref["j1"],
                                              WaveletType::morlet, 6, 0);
    // The Morlet wavelet is complex, so both parts are compared.
    for (std::size_t j = 0; j < m.wave.size(); ++j) {
        expectNear(m.wave[j].realp, vec(ref["morletReal"][j]), 1e-10);
        expectNear(m.wave[j].imagp, vec(ref["morletImag"][j]), 1e-10);
    }
}
