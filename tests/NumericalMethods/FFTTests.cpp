/*
 * Checks the FFT functions against numpy results held in the shared reference data and against
 * small inputs whose answers can be worked out by hand. The transforms overwrite the vector they
 * are given, so a round trip runs forward and backward on one vector and then compares it with a
 * fresh copy of the input. Convolution returns an optional result, which has to be tested before
 * it is dereferenced. Broken preconditions surface as NumericsError instead.
 */
#include "NumericalMethods/signal/FFT.hpp"

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "Reference.hpp"
#include "TestLog/LogCapture.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

TEST(FFT, TransformsMatchNumpy) {
    const auto& ref = reference();
    auto complexData = vec(ref["complexFFT"]["input"]);
    FFT::complexFFT(complexData, true);
    expectNear(complexData, vec(ref["complexFFT"]["forward"]), 1e-12);
    // The backward transform does not normalise. For this data the round trip returns 16 times the
    // input, so the division below has to come before the comparison.
    FFT::complexFFT(complexData, false);
    auto input = vec(ref["complexFFT"]["input"]);
    for (auto& v : complexData) v /= 16.0;
    expectNear(complexData, input, 1e-14);

    auto realData = vec(ref["realFFT"]["input"]);
    FFT::realFFT(realData, true);
    expectNear(realData, vec(ref["realFFT"]["forward"]), 1e-12);
    FFT::realFFT(realData, false);
    for (auto& v : realData) v /= 16.0;
    expectNear(realData, vec(ref["realFFT"]["input"]), 1e-14);

    // In single precision the same reference is met only to 1e-4, against 1e-12 for double.
    auto single = vec<float>(ref["realFFT"]["input"]);
    FFT::realFFT(single, true);
    expectNear(single, vec(ref["realFFT"]["forward"]), 1e-4);
}

TEST(FFT, ConvolutionMatchesNumpyAndDeconvolutionUndoesIt) {
    const auto& ref = reference()["convol"];
    const auto data = vec(ref["data"]);
    const auto response = vec(ref["response"]);
    const auto convolved = FFT::convol(data, response, true);
    ASSERT_TRUE(convolved);
    expectNear(*convolved, vec(ref["convolved"]), 1e-12);
    // Deconvolution divides by the response's spectrum, which can amplify rounding, hence a looser
    // tolerance than for the forward direction.
    const auto restored = FFT::convol(*convolved, response, false);
    ASSERT_TRUE(restored);
    expectNear(*restored, data, 1e-11);

    const std::vector<float> four{1, 2, 3, 4};
    // A response of one element leaves the data as they are both ways.
    expectNear(*FFT::convol(four, {1.0f}, true), four, 1e-6);
    expectNear(*FFT::convol(four, {1.0f}, false), four, 1e-6);
    // For an even response length the middle element is not used.
    expectNear(*FFT::convol(four, {1.0f, 5.0f}, true), four, 1e-6);
}

TEST(FFT, DeconvolutionAtResponseZeroGivesNoResult) {
    const std::vector<double> data{1, 2, 3, 4};
    // The response is stored in wrap-around order, so its last element acts at lag -1. At the
    // highest frequency of four points the signs alternate with the lag, giving 1 - 0.5 - 0.5 = 0,
    // and deconvolution would divide by that.
    const std::vector<double> response{1, 0.5, 0.5}; // zero at the highest frequency
    TestLog::LogCapture log("NumericalMethods", spdlog::level::info);
    // Standard output is captured as well, because the warning must reach the logger only.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(FFT::convol(data, response, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.text(), "warning|convol: Deconvolving at response zero\n");
    // The same response is valid for convolution, which multiplies by the zero instead of dividing
    // by it.
    EXPECT_TRUE(FFT::convol(data, response, true));
}

TEST(FFT, PreconditionsAreReportedAsErrors) {
    // Six is not a power of two, and two is a power of two but too short for the real transform.
    // The response must have at least one element and no more than the data, so nine against eight
    // is refused.
    std::vector<double> six(6, 1.0), two(2, 1.0), eight(8, 1.0);
    EXPECT_THROW(FFT::complexFFT(six, true), NumericsError);
    EXPECT_THROW(FFT::realFFT(two, true), NumericsError);
    EXPECT_THROW(FFT::realFFT(six, true), NumericsError);
    EXPECT_THROW(FFT::convol(six, {1.0}, true), NumericsError);
    EXPECT_THROW(FFT::convol(eight, std::vector<double>(9, 1.0), true), NumericsError);
    EXPECT_THROW(FFT::convol(eight, std::vector<double>{}, true), NumericsError);
    // EXPECT_THROW checks only the type, so the call is repeated here to read the error's case.
    try {
        FFT::realFFT(six, true);
    } catch (const NumericsError& error) {
        EXPECT_EQ(error.errorCase(), NumericsError::Case::invalidArgument);
    }
}

TEST(FFT, PaddingToPowerOfTwo) {
    // Pairs of length and the zeros needed to reach the next power of two: 5 needs 3 to make 8,
    // and 100000 needs 31072 to make 131072. Lengths 0 and 1 need none.
    const std::pair<long, long> cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {5, 3}, {8, 0}, {9, 7},
                                           {1024, 0}, {1025, 1023}, {65536, 0}, {100000, 31072}};
    for (auto [n, zeros] : cases) EXPECT_EQ(FFT::paddingToPowerOfTwo(n), zeros) << n;
}

TEST(FFT, DirectConvolutionIsCentredCorrelation) {
    const auto& ref = reference()["convolve"];
    expectNear(FFT::convolve(vec(ref["signal"]), vec(ref["kernel"])), vec(ref["result"]), 1e-12);
    const std::vector<float> x{1, 2, 3, 4};
    EXPECT_EQ(FFT::convolve(x, {0, 1, 0}), x);
    // The kernel is not flipped: its first element weights the sample before the current one, its
    // last the sample after. Samples beyond either end count as zero, so this kernel shifts the
    // data right and brings in a 0.
    EXPECT_EQ(FFT::convolve(x, {1, 0, 0}), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(FFT::convolve(x, {0, 0, 1}), (std::vector<float>{2, 3, 4, 0}));
    EXPECT_EQ(FFT::convolve(x, {2}), (std::vector<float>{2, 4, 6, 8}));
    EXPECT_TRUE(FFT::convolve(std::vector<float>{}, {1, 2, 3}).empty());
}
