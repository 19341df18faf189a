// The profiles of the built-in line-shape models, summed over the lines of a
// parameter vector.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "NumericalMethods/profiles/FraserSuzuki.hpp"
#include "NumericalMethods/profiles/Gaussian.hpp"
#include "NumericalMethods/profiles/HyperModifiedGaussians.hpp"
#include "NumericalMethods/profiles/ModifiedGaussian.hpp"
#include "NumericalMethods/profiles/Poisson.hpp"

namespace Chemistry {

namespace {

using Kind = LineShapeModel::Kind;
using NumericalMethods::FraserSuzuki;
using NumericalMethods::Gaussian;
using NumericalMethods::HyperModifiedGaussians;
using NumericalMethods::ModifiedGaussian;
using NumericalMethods::Poisson;

// The number of lines: the first private value truncated, 1 without one;
// never more than the complete blocks the vector holds.
size_t lineCount(std::span<const double> parameters, std::span<const double> privateData, int64_t blockSize) {
    double requested = privateData.empty() ? 1.0 : std::trunc(privateData.front());
    // NaN, infinite and negative requests count as no line, because converting such a number to
    // size_t would be undefined.
    if (!std::isfinite(requested) || requested < 0) requested = 0;
    const double complete = blockSize > 0 ? double(parameters.size() / size_t(blockSize)) : 0.0;
    // With 8 parameters in blocks of 4, a private value of 3.7 asks for 3 lines and gets 2. This
    // limit keeps the block pointers made by profile and value inside the vector.
    return size_t(std::min(requested, complete));
}

// Three weights divided by their sum; a group whose weights sum to 0 (or to
// no finite number) contributes nothing.
std::vector<double> normalised(double a, double b, double c) {
    // Only the ratios of the weights matter: 2, 1 and 1 become 0.5, 0.25 and 0.25.
    const double sum = a + b + c;
    if (sum == 0 || !std::isfinite(sum)) return {0, 0, 0};
    return {a / sum, b / sum, c / sum};
}

// The weighted sums of one line as a hyper-EMG: late (right) and early (left) tails.
struct HyperLine {
    std::vector<double> lateTaus, lateWeights, earlyTaus, earlyWeights;
    // theta is 0 for the kinds without early tails and is the block's mixing weight for the
    // others.
    double mu, sigma, theta, amplitude;
};

// The indices follow the row order of the parameter table, so a change there must be made here
// too. Kinds with two decays per tail store one weight and derive the other, 0.7 giving 0.3. The
// default branch reads 16 values, so p must point at a whole hemg33 block when it is taken.
HyperLine hyperLine(Kind kind, const double* p) {
    switch (kind) {
    case Kind::emg2: return {{p[2], p[3]}, {p[4], 1 - p[4]}, {}, {}, p[0], p[1], 0, p[5]};
    case Kind::emg3: return {{p[2], p[3], p[4]}, normalised(p[5], p[6], p[7]), {}, {}, p[0], p[1], 0, p[8]};
    case Kind::hemg11: return {{p[2]}, {1}, {p[3]}, {1}, p[0], p[1], p[4], p[5]};
    case Kind::hemg22:
        return {{p[2], p[3]}, {p[4], 1 - p[4]}, {p[5], p[6]}, {p[7], 1 - p[7]}, p[0], p[1], p[8], p[9]};
    default:
        return {{p[2], p[3], p[4]}, normalised(p[5], p[6], p[7]), {p[8], p[9], p[10]},
                normalised(p[11], p[12], p[13]), p[0], p[1], p[14], p[15]};
    }
}


// The value of one line at one time, p pointing at the line's block. Its cases must match those of
// lineProfile, or value and profile would disagree for the same parameters.
double lineValue(Kind kind, double x, const double* p) {
    switch (kind) {
    case Kind::gs:
    case Kind::gsRinging: return p[2] * Gaussian::value(x, p[0], p[1]);
    case Kind::fs: return FraserSuzuki::value(x, p[0], p[1], p[2], p[3]);
    // The time is shifted so that p[0] falls on the profile's own offset p[1]: with p[0] = 1e-6
    // and p[1] = 2e-8, the time 1.01e-6 is evaluated at 3e-8.
    case Kind::poisson: return Poisson::value(x - p[0] + p[1], p[1], p[2], p[3]);
    case Kind::lte: return ModifiedGaussian::lteValue(x, p[0], p[1], p[2]);
    case Kind::emg: return ModifiedGaussian::value(x, p[0], p[1], p[2], p[3]);
    case Kind::nsemg: return ModifiedGaussian::mirroredValue(x, p[0], p[1], p[2], p[3]);
    default: {
        const HyperLine h = hyperLine(kind, p);
        return HyperModifiedGaussians::value(x, h.lateTaus, h.lateWeights, h.earlyTaus, h.earlyWeights, h.mu, h.sigma,
                                             h.theta, h.amplitude);
    }
    }
}

// The same line over all times at once. gsRinging has no case here and would be read as a 16-value
// block by the default branch, so profile must send it to ringing first.
std::vector<double> lineProfile(Kind kind, const std::vector<double>& times, const double* p) {
    switch (kind) {
    case Kind::gs: {
        auto values = Gaussian::profile(times, p[0], p[1]);
        for (auto& v : values) v *= p[2];
        return values;
    }
    case Kind::fs: return FraserSuzuki::profile(times, p[0], p[1], p[2], p[3]);
    case Kind::poisson: {
        std::vector<double> values(times.size());
        for (size_t i = 0; i < times.size(); ++i) values[i] = Poisson::value(times[i] - p[0] + p[1], p[1], p[2], p[3]);
        return values;
    }
    case Kind::lte: return ModifiedGaussian::lteProfile(times, p[0], p[1], p[2]);
    case Kind::emg: return ModifiedGaussian::profile(times, p[0], p[1], p[2], p[3]);
    case Kind::nsemg: return ModifiedGaussian::mirroredProfile(times, p[0], p[1], p[2], p[3]);
    default: {
        const HyperLine h = hyperLine(kind, p);
        return HyperModifiedGaussians::profile(times, h.lateTaus, h.lateWeights, h.earlyTaus, h.earlyWeights, h.mu,
                                               h.sigma, h.theta, h.amplitude);
    }
    }
}

// The Gaussian filtered by a damped sine running forward in time; zeros when
// the times give no positive step or the kernel length is not a finite count.
std::vector<double> ringing(const std::vector<double>& times, const double* p) {
    const size_t n = times.size();
    std::vector<double> result(n, 0.0);
    if (n < 2) return result;
    // The first two times set the step for the whole vector, so the times are expected to be
    // evenly spaced.
    const double step = times[1] - times[0];
    // The kernel spans four damping times, after which the exponential has fallen to about 0.02. A
    // damping of 5e-8 and a step of 1e-9 give 200 points.
    const double length = std::round(4 * p[4] / step);
    if (!(step > 0) || !std::isfinite(length) || length <= 0) return result;
    // No longer than the time vector, because the kernel loop reads times[j].
    const size_t m = size_t(std::min(length, double(n)));
    // Twice the length, with zeros in the upper half: i + j reaches at most 2n - 2, so the sum
    // below needs no bounds check near the end of the times.
    std::vector<double> g(2 * n, 0.0);
    for (size_t i = 0; i < n; ++i) g[i] = p[2] * Gaussian::value(times[i], p[0], p[1]);
    std::vector<double> kernel(m);
    constexpr double pi = 3.141592653589793;
    for (size_t j = 0; j < m; ++j) {
        const double dt = times[j] - times[0];
        kernel[j] = std::sin(2 * pi * p[3] * dt) * std::exp(-dt / p[4]);
    }
    // Each output is a sum over the Gaussian samples from its own index onwards, the sample j
    // steps later being weighted by kernel[j].
    for (size_t i = 0; i < n; ++i) {
        double sum = 0;
        for (size_t j = 0; j < m; ++j) sum += g[i + j] * kernel[j];
        result[i] = sum;
    }
    return result;
}

} // namespace

std::vector<double> LineShapeModel::profile(std::span<const double> times, std::span<const double> parameters,
                                            std::span<const double> privateData) const {
    const int64_t block = parameterCount();
    // A model without parameters has no built-in curve; an empty vector is returned here, not a
    // row of zeros.
    if (block == 0) return {};
    const std::vector<double> at(times.begin(), times.end());
    // Ringing is computed for a single line only, whatever the private data ask for; an incomplete
    // block gives zeros.
    if (kind_ == Kind::gsRinging) {
        if (parameters.size() < size_t(block)) return std::vector<double>(times.size(), 0.0);
        return ringing(at, parameters.data());
    }
    const size_t lines = lineCount(parameters, privateData, block);
    std::vector<double> sum(times.size(), 0.0);
    for (size_t line = 0; line < lines; ++line) {
        const auto values = lineProfile(kind_, at, parameters.data() + line * size_t(block));
        // A single line needs no summing and is handed back directly. With no lines the loop is
        // skipped and the zeros in sum are returned.
        if (lines == 1) return values;
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += values[i];
    }
    return sum;
}

double LineShapeModel::value(double time, std::span<const double> parameters, std::span<const double> privateData) const {
    // The block size is a divisor below, so a count of 0 has to return first.
    const int64_t block = parameterCount();
    if (block == 0) return 0;
    // A single time gives the ringing no step: its Gaussian part.
    const size_t lines = kind_ == Kind::gsRinging ? std::min<size_t>(1, parameters.size() / size_t(block))
                                                  : lineCount(parameters, privateData, block);
    double sum = 0;
    for (size_t line = 0; line < lines; ++line) sum += lineValue(kind_, time, parameters.data() + line * size_t(block));
    return sum;
}

} // namespace Chemistry
