/*
 * Denoises signals with a periodic orthogonal wavelet transform: build a filter, transform
 * forward, shrink the detail coefficients, transform back with the same filter and coarsest level
 * L. Coefficients share one array of power-of-two length n: the first 2^L entries hold the coarse
 * part, and level j occupies positions 2^j up to but excluding 2^(j+1). The transforms and the
 * thresholding step rely on that layout and check length and level first. The functions hold no
 * state between calls.
 */
#include "NumericalMethods/signal/WaveLab.hpp"

#include <algorithm>
#include <cmath>

#include "NumericalMethods/linear/ArrayOperations.hpp"
#include "NumericalMethods/NumericsError.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

namespace {

// Indexed by J − 1, where J is the rounded-up base-2 logarithm of the block length. The leading
// zeros leave blocks of up to 32 coefficients unshrunk.
constexpr float lamlist[16] = {0, 0, 0, 0, 0, 1.27f, 1.47f, 1.67f, 1.86f, 2.05f, 2.23f, 2.41f, 2.60f, 2.77f, 2.95f, 3.13f};

std::vector<float> lshift(const std::vector<float>& x) {
    std::vector<float> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[(i + 1) % x.size()];
    return y;
}

std::vector<float> rshift(const std::vector<float>& x) {
    std::vector<float> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[(i + x.size() - 1) % x.size()];
    return y;
}

std::vector<float> evenPositions(const std::vector<float>& x) {
    std::vector<float> y((x.size() + 1) / 2);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = x[2 * i];
    return y;
}

void checkLevel(std::size_t n, int level, const char* operation) {
    // Zero needs its own test because 0 & (0 − 1) is 0 and would pass as a power of two.
    if (n == 0 || (n & (n - 1)) != 0)
        throw NumericsError::invalidArgument(std::string(operation) + ": length " + std::to_string(n) +
                                             " is not a power of two");
    const int J = WaveLab::dyadLength(n);
    if (level < 0 || level > J)
        throw NumericsError::invalidArgument(std::string(operation) + ": coarsest level " + std::to_string(level) +
                                             " outside 0 ... " + std::to_string(J));
}

} // namespace

// Haar, Beylkin and Vaidyanathan ignore par; the other families replace an unsupported par with a
// default and log an error instead of throwing.
std::vector<float> WaveLab::makeONFilter(int par, WlWaveletType type) {
    auto logInvalid = [&](const char* family, int fallback) {
        Support::namedLogger<"NumericalMethods.Wavelab">()
            ->error("Invalid parameter value {} for {} wavelet. Will use default value {} instead.", par, family,
                    fallback);
    };
    std::string name;
    switch (type) {
    case WlWaveletType::haar: name = "Haar"; break;
    case WlWaveletType::beylkin: name = "Beylkin"; break;
    case WlWaveletType::vaidyanathan: name = "Vaidyanathan"; break;
    case WlWaveletType::coiflet:
        if (par < 1 || par > 5) {
            // Log before overwriting par: the lambda captures it by reference and must still see
            // the rejected value.
            logInvalid("Coiflet", 3);
            par = 3;
        }
        name = "Coiflet" + std::to_string(par);
        break;
    case WlWaveletType::daubechies:
        if (par < 4 || par > 20 || par % 2 != 0) {
            logInvalid("Daubechies", 8);
            par = 8;
        }
        name = "Daubechies" + std::to_string(par);
        break;
    case WlWaveletType::symlet:
        if (par < 4 || par > 10) {
            logInvalid("Symmlet", 8);
            par = 8;
        }
        name = "Symmlet" + std::to_string(par);
        break;
    case WlWaveletType::battle:
        if (par != 1 && par != 3 && par != 5) {
            logInvalid("Battle", 3);
            par = 3;
        }
        name = "Battle" + std::to_string(par);
        break;
    }
    std::vector<float> f = filterTable(name);
    float sum = 0.0f;
    for (float v : f) sum += v * v;
    // Scales the taps to unit Euclidean length. The inverse transform applies the forward steps
    // transposed, so another length would change the amplitude at each level.
    const float scale = std::sqrt(sum);
    for (float& v : f) v /= scale;
    return f;
}

int WaveLab::dyadLength(std::size_t n) {
    // 0.30103 is log10(2), so this is the base-2 logarithm rounded up: 8 gives 3, 9 gives 4.
    return static_cast<int>(std::ceil(std::log10(static_cast<float>(n)) / 0.30103f));
}

// Half-open, 0-based range of level j in the coefficient array; j = 3 gives {8, 16}.
std::pair<std::size_t, std::size_t> WaveLab::dyad(int j) {
    const std::size_t first = std::size_t{1} << j;
    return {first, 2 * first};
}

// The namespace qualifier is needed: an unqualified call would find this member and recurse
// without end.
std::vector<float> WaveLab::cumulativeSum(const std::vector<float>& x) { return NumericalMethods::cumulativeSum(x); }

// Negates the odd taps but does not reverse their order. The reversal comes from the callers,
// which use iconv where the low-pass side uses aconv, and the other way round.
std::vector<float> WaveLab::mirrorFilter(const std::vector<float>& h) {
    std::vector<float> g(h.size());
    for (std::size_t k = 0; k < h.size(); ++k) g[k] = k % 2 == 0 ? h[k] : -h[k];
    return g;
}

std::vector<float> WaveLab::upSample(const std::vector<float>& x, int by) {
    std::vector<float> y(x.size() * static_cast<std::size_t>(by), 0.0f);
    for (std::size_t i = 0; i < x.size(); ++i) y[static_cast<std::size_t>(by) * i] = x[i];
    return y;
}

// y[m] = Σ_k f[k]·x[(m − k) mod n], summed from the last tap down as the causal filter does.
std::vector<float> WaveLab::iconv(const std::vector<float>& x, const std::vector<float>& f) {
    const std::size_t n = x.size(), p = f.size();
    std::vector<float> y(n, 0.0f);
    if (n == 0) return y;
    for (std::size_t m = 0; m < n; ++m) {
        float sum = 0.0f;
        // The added multiple of n keeps the unsigned index from wrapping below zero even when the
        // filter is longer than the signal: n = 2, m = 0, k = 5 gives (0 + 6 − 5) % 2 = 1.
        for (std::size_t k = p; k-- > 0;) sum += f[k] * x[(m + n * (k / n + 1) - k) % n];
        y[m] = sum;
    }
    return y;
}

// y[m] = Σ_k f[k]·x[(m + k) mod n].
std::vector<float> WaveLab::aconv(const std::vector<float>& x, const std::vector<float>& f) {
    const std::size_t n = x.size(), p = f.size();
    std::vector<float> y(n, 0.0f);
    if (n == 0) return y;
    for (std::size_t m = 0; m < n; ++m) {
        float sum = 0.0f;
        for (std::size_t k = 0; k < p; ++k) sum += f[k] * x[(m + k) % n];
        y[m] = sum;
    }
    return y;
}

std::vector<float> WaveLab::downDyadLo(const std::vector<float>& x, const std::vector<float>& qmf) {
    return evenPositions(aconv(x, qmf));
}

std::vector<float> WaveLab::downDyadHi(const std::vector<float>& x, const std::vector<float>& qmf) {
    // The shift by one before filtering is undone by rshift in inverseWaveletTransform; change
    // both together.
    return evenPositions(iconv(lshift(x), mirrorFilter(qmf)));
}

std::vector<float> WaveLab::forwardWaveletTransform(const std::vector<float>& x, const std::vector<float>& qmf,
                                                    int L) {
    checkLevel(x.size(), L, "forwardWaveletTransform");
    const int J = dyadLength(x.size());
    std::vector<float> wc(x.size(), 0.0f);
    std::vector<float> beta = x;
    // With n = 8 and L = 1, level 2 fills positions 4 to 7, level 1 fills 2 and 3, and the
    // remaining two coarse values go to 0 and 1. The detail must be taken before beta is replaced
    // by its half-length version. When L equals J the loop is skipped and the input is returned as
    // it is.
    for (int j = J - 1; j >= L; --j) {
        const auto detail = downDyadHi(beta, qmf);
        std::copy(detail.begin(), detail.end(), wc.begin() + (1L << j));
        beta = downDyadLo(beta, qmf);
    }
    std::copy(beta.begin(), beta.end(), wc.begin());
    return wc;
}

std::vector<float> WaveLab::inverseWaveletTransform(const std::vector<float>& wc, const std::vector<float>& qmf,
                                                    int L) {
    checkLevel(wc.size(), L, "inverseWaveletTransform");
    const int J = dyadLength(wc.size());
    std::vector<float> x(wc.begin(), wc.begin() + (1L << L));
    const auto g = mirrorFilter(qmf);
    // Runs from coarse to fine, doubling x each pass. Zeros are inserted between the values and
    // the transposed filters applied, which undoes the forward step for an orthonormal filter.
    for (int j = L; j < J; ++j) {
        const std::vector<float> d(wc.begin() + (1L << j), wc.begin() + (2L << j));
        const auto lo = iconv(upSample(x, 2), qmf);
        const auto hi = aconv(rshift(upSample(d, 2)), g);
        x.resize(lo.size());
        for (std::size_t i = 0; i < lo.size(); ++i) x[i] = lo[i] + hi[i];
    }
    return x;
}

std::vector<float> WaveLab::softThreshold(std::vector<float> y, float t) {
    for (float& v : y) {
        if (v >= 0) {
            const float r = v - t;
            // (r + |r|) / 2 is r when positive and 0 otherwise, so with t = 1 the value 2.5
            // becomes 1.5 and 0.4 becomes 0.
            v = (r + std::abs(r)) / 2;
        } else {
            const float r = -v - t;
            v = -(r + std::abs(r)) / 2;
        }
    }
    return y;
}

std::vector<float> WaveLab::hardThreshold(std::vector<float> y, float t) {
    for (float& v : y)
        if (std::abs(v) <= t) v = 0.0f;
    return y;
}

// Picks the magnitude in x that minimises Stein's unbiased risk estimate for noise of standard
// deviation 1. For {3, 0.5} the sorted squares are 0.25 and 9, the risks 0.5 and 7.25, so the
// threshold is 0.5.
float WaveLab::valSUREThreshold(const std::vector<float>& x) {
    const std::size_t m = x.size();
    if (m == 0) return 0.0f;
    std::vector<float> a(m);
    for (std::size_t i = 0; i < m; ++i) a[i] = std::abs(x[i]);
    std::sort(a.begin(), a.end());
    for (float& v : a) v *= v;
    const auto b = cumulativeSum(a);
    float best = 1.0e33f;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const float c = static_cast<float>(m - 1 - i);
        // b[i] sums the squares up to the candidate, and the c larger ones each count as the
        // candidate's own square; this needs the ascending sort above.
        const float risk = static_cast<float>(m) - 2.0f * static_cast<float>(i + 1) + b[i] + c * a[i];
        // The strict comparison keeps the smaller threshold on a tie.
        if (risk < best) {
            best = risk;
            bestIndex = i;
        }
    }
    return std::sqrt(a[bestIndex]);
}

std::vector<float> WaveLab::hybridThreshold(const std::vector<float>& y) {
    const std::size_t m = y.size();
    if (m == 0) return y;
    const float J = static_cast<float>(dyadLength(m));
    const float magic = std::sqrt(2.0f * std::log(static_cast<float>(m)));
    float energy = 0.0f;
    for (float v : y) energy += v * v;
    const float eta = (energy - static_cast<float>(m)) / static_cast<float>(m);
    const float crit = std::pow(J, 1.5f) / std::sqrt(static_cast<float>(m));
    // When the mean square exceeds 1 by less than crit, the block is too sparse for the risk
    // estimate and the universal threshold is used. For m = 64, crit is about 1.84 and magic about
    // 2.88. A single coefficient gets threshold 0 and passes unchanged.
    const float t = eta < crit ? magic : std::min(valSUREThreshold(y), magic);
    return softThreshold(y, t);
}

std::vector<float> WaveLab::minMaxThreshold(const std::vector<float>& y) {
    const std::size_t m = y.size();
    // Also protects the table lookup: one element gives J = 0 and would index lamlist at −1.
    if (m <= 1) return y; // no detail section to shrink
    const int J = dyadLength(m);
    if (J >= 16)
        throw NumericsError::invalidArgument("j(" + std::to_string(J) + ") >= lengths of lamlist");
    return hardThreshold(y, lamlist[J - 1]);
}

// Shrinks the detail part and leaves the first 2^L coarse entries untouched. The mad rule
// estimates the noise size itself; the others assume coefficients already scaled to unit noise.
std::vector<float> WaveLab::thresholdWaveletCoefficients(std::vector<float> wc, int L, WlThresholding rule) {
    checkLevel(wc.size(), L, "thresholdWaveletCoefficients");
    const int J = dyadLength(wc.size());
    if (L >= J) return wc;
    const auto begin = wc.begin() + (1L << L);
    auto replace = [](std::vector<float>::iterator at, const std::vector<float>& values) {
        std::copy(values.begin(), values.end(), at);
    };
    switch (rule) {
    case WlThresholding::visuallyAdaptive: {
        // All detail levels form one block here, so the threshold depends on their total count: n
        // = 1024 with L = 3 gives 1016 values and about 3.72.
        const std::vector<float> d(begin, wc.end());
        replace(begin, softThreshold(d, std::sqrt(2.0f * std::log(static_cast<float>(d.size())))));
        break;
    }
    case WlThresholding::minMax: {
        const std::vector<float> d(begin, wc.end());
        replace(begin, minMaxThreshold(d));
        break;
    }
    case WlThresholding::sure:
    case WlThresholding::hybrid:
    case WlThresholding::mad:
        // These rules treat each level as its own block, with a threshold from that level's values
        // and size. The blocks do not overlap, so the order of levels does not matter.
        for (int j = J - 1; j >= L; --j) {
            const auto at = wc.begin() + (1L << j);
            const std::vector<float> d(at, at + (1L << j));
            if (rule == WlThresholding::sure) {
                replace(at, hardThreshold(d, valSUREThreshold(d)));
            } else if (rule == WlThresholding::hybrid) {
                replace(at, hybridThreshold(d));
            } else {
                std::vector<float> magnitudes(d.size());
                for (std::size_t i = 0; i < d.size(); ++i) magnitudes[i] = std::abs(d[i]);
                // For normally distributed noise the median magnitude is 0.6745 standard
                // deviations, so a median of 1.349 gives sigma = 2. The median is barely moved by
                // a few large signal coefficients.
                const float sigma = median(magnitudes) / 0.6745f;
                // A level whose median magnitude is 0 has no noise to remove.
                if (sigma == 0.0f) continue;
                std::vector<float> z(d.size());
                for (std::size_t i = 0; i < d.size(); ++i) z[i] = d[i] / sigma;
                z = softThreshold(z, std::sqrt(2.0f * std::log(static_cast<float>(z.size()))));
                // Returns to the input's units after thresholding at unit noise; with 64
                // coefficients and sigma = 2 the effective threshold is about 5.77.
                for (float& v : z) v *= sigma;
                replace(at, z);
            }
        }
        break;
    }
    return wc;
}

} // namespace NumericalMethods
