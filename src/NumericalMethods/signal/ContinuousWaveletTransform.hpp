#pragma once
// The FFT-based continuous wavelet transform (Morlet and derivative-of-Gaussian
// mothers, energy-normalised daughters) at a geometric series of scales. The
// ridge-line peak finder reads its coefficient rows, scales and periods.

#include <cstdint>
#include <optional>
#include <vector>

namespace NumericalMethods {

// Mother wavelets: 1 Morlet (wavenumber k0, default 6), 2 and 3 derivative of
// Gaussian (order m, defaults 4 and 2).
enum class WaveletType { morlet = 1, dogOrder4 = 2, dog = 3 };
// The mother of a raw value 1 … 3; nothing for any other value.
std::optional<WaveletType> waveletTypeFromRaw(int64_t raw);

// Split complex data of one scale over all input samples.
struct Complex {
    std::vector<double> realp;
    std::vector<double> imagp;
};

struct ContinuousWaveletResult {
    std::vector<Complex> wave;   // one row per scale, smallest scale first
    std::vector<double> scale;   // s_j = s0·2^(j·dj)
    std::vector<double> period;  // equivalent Fourier periods
};

// The transform of y (mean removed, padded with zeros to a power of two when pad
// is set) at scales j = 0 … j1. s0 absent: 2·dt; j1 absent: ⌊log₂(n·dt/s0)/dj⌋;
// param absent: the mother's default. lag1 has no effect on the result. Fewer
// than 3 values after padding give no rows; without padding a length that is
// not a power of two, and a derivative-of-Gaussian order below 1, throw
// NumericsError.invalidArgument.
ContinuousWaveletResult continuousWaveletTransform(const std::vector<double>& y, double dt, bool pad, double dj,
                                                   std::optional<double> s0, std::optional<int> j1,
                                                   WaveletType mother, std::optional<int> param, double lag1);

} // namespace NumericalMethods
