#pragma once
// One-dimensional orthogonal wavelet analysis of single-precision series:
// orthonormal quadrature mirror filters of seven families, the periodised
// forward and inverse wavelet transforms and five shrinkage rules for the
// detail coefficients. The wavelet noise filter runs them per cycle-spinning shift.

#include <string>
#include <utility>
#include <vector>

#include "NumericalMethods/signal/WlThresholding.hpp"
#include "NumericalMethods/signal/WlWaveletType.hpp"

namespace NumericalMethods {

struct WaveLab {
    // The unit-norm low-pass filter of the family; a parameter the family does
    // not offer is logged (category "Wavelab") and replaced by the family's default.
    static std::vector<float> makeONFilter(int par, WlWaveletType type);

    // Coefficients of a series of n = 2^J values down to the coarsest level L
    // (0 ≤ L ≤ J): smooth block first, then the details level by level. Throws
    // NumericsError.invalidArgument for a length that is not a power of two or L
    // outside 0 … J.
    static std::vector<float> forwardWaveletTransform(const std::vector<float>& x, const std::vector<float>& qmf,
                                                      int coarsestLevel);
    static std::vector<float> inverseWaveletTransform(const std::vector<float>& wc, const std::vector<float>& qmf,
                                                      int coarsestLevel);
    // Shrinks the detail coefficients 2^L … n − 1 by the rule.
    static std::vector<float> thresholdWaveletCoefficients(std::vector<float> wc, int coarsestLevel,
                                                           WlThresholding rule);

    // Building blocks.
    static int dyadLength(std::size_t n);
    // The positions 2^j … 2^(j+1) − 1 of level j, as the half-open range [first, last).
    static std::pair<std::size_t, std::size_t> dyad(int j);
    static std::vector<float> cumulativeSum(const std::vector<float>& x);
    static std::vector<float> mirrorFilter(const std::vector<float>& h);
    static std::vector<float> upSample(const std::vector<float>& x, int by);
    static std::vector<float> iconv(const std::vector<float>& x, const std::vector<float>& filter);
    static std::vector<float> aconv(const std::vector<float>& x, const std::vector<float>& filter);
    static std::vector<float> downDyadLo(const std::vector<float>& x, const std::vector<float>& qmf);
    static std::vector<float> downDyadHi(const std::vector<float>& x, const std::vector<float>& qmf);
    static std::vector<float> softThreshold(std::vector<float> y, float threshold);
    static std::vector<float> hardThreshold(std::vector<float> y, float threshold);
    static float valSUREThreshold(const std::vector<float>& x);
    static std::vector<float> hybridThreshold(const std::vector<float>& y);
    static std::vector<float> minMaxThreshold(const std::vector<float>& y);

private:
    static const std::vector<float>& filterTable(const std::string& name);
};

} // namespace NumericalMethods
