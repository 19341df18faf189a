/*
 * Smooths samples by averaging, local statistics, running median or wavelet shrinkage; apply picks
 * the method from value_, and applied does the same on a copy. average is the shared core:
 * movingAverage wraps it, and leeFilter calls it twice, for the local means and then the local
 * variances. Filters that can be stopped work in separate buffers and replace data as their last
 * step, so a cancelled run leaves it untouched. Level shifts are removed and restored by the
 * callers, apply and offsetLeeFilter.
 */
#include "NumericalMethods/signal/NoiseFilter.hpp"

#include <algorithm>
#include <cmath>

#include "NumericalMethods/signal/FFT.hpp"
#include "NumericalMethods/signal/WaveLab.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

namespace {

// The first test matters because calling an empty std::function throws; an empty check means that
// the filter cannot be stopped.
bool cancelled(const CancellationCheck& isCancelled) { return isCancelled && isCancelled(); }

// Centred mean over w = 2h + 1 samples with both ends repeated, accumulated sample by sample.
float replicatedMean(const std::vector<float>& x, long i, long h) {
    const long last = static_cast<long>(x.size()) - 1;
    float sum = 0.0f;
    // Clamping the index repeats the end samples: i = 0 with h = 2 averages x0, x0, x0, x1 and x2.
    for (long d = -h; d <= h; ++d) sum += x[static_cast<std::size_t>(std::clamp(i + d, 0L, last))];
    return sum / static_cast<float>(2 * h + 1);
}

// The moving average into out (same length as x); false when cancelled.
bool average(const std::vector<float>& x, std::vector<float>& out, int width, bool replicateEdges,
             const CancellationCheck& isCancelled) {
    // Starting from a copy leaves the h samples at each end at their input values unless the edge
    // pass below overwrites them.
    out = x;
    if (width < 2) return true;
    const long count = static_cast<long>(x.size());
    // An even width grows to the next odd one so that the window has a centre: 4 and 5 both give w
    // = 5 and h = 2.
    const long w = width | 1;
    const long h = width / 2;
    if (count >= w) {
        // Sliding-window sums; sum s belongs to position s + h.
        double sum = 0.0;
        for (long i = 0; i < w; ++i) sum += x[static_cast<std::size_t>(i)];
        const float divisor = static_cast<float>(w);
        for (long s = 0; s + w <= count; ++s) {
            // Each step adds the entering sample and removes the leaving one, so the cost does not
            // depend on w. The sum is kept in double to limit the rounding error that such updates
            // accumulate.
            if (s > 0) sum += double(x[static_cast<std::size_t>(s + w - 1)]) - double(x[static_cast<std::size_t>(s - 1)]);
            out[static_cast<std::size_t>(s + h)] = static_cast<float>(sum) / divisor;
        }
        if (cancelled(isCancelled)) return false;
        if (replicateEdges) {
            for (long i = 0; i <= std::min(h, count - 1); ++i) out[static_cast<std::size_t>(i)] = replicatedMean(x, i, h);
            for (long i = std::max(0L, count - h); i < count; ++i)
                out[static_cast<std::size_t>(i)] = replicatedMean(x, i, h);
        }
    } else if (replicateEdges) {
        // Shorter than the window: every sample is an edge sample.
        for (long i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = replicatedMean(x, i, h);
    }
    return !cancelled(isCancelled);
}

// Needs at least one element, since the end iterator of an empty vector must not be dereferenced;
// callers return early on empty data.
float minimum(const std::vector<float>& data) { return *std::min_element(data.begin(), data.end()); }

} // namespace

std::optional<NoiseFilter> NoiseFilter::fromRaw(int64_t raw) {
    // The range test comes before the cast, so only the raw values 0 to 4 become a Case.
    if (raw < 0 || raw > 4) return std::nullopt;
    return NoiseFilter(static_cast<Case>(raw));
}

std::vector<NoiseFilter> NoiseFilter::allCases() { return {none, smooth, lee, median, wavelet}; }

std::string NoiseFilter::description() const {
    switch (value_) {
    case none: return "None";
    case smooth: return "Smooth";
    case lee: return "Lee Filter";
    case median: return "Median Filter";
    case wavelet: return "Wavelet Filter";
    }
    return "None";
}

void NoiseFilter::encode(Support::Encoder& encoder) const { encoder.encode(rawValue()); }

NoiseFilter NoiseFilter::decode(const Support::Decoder& decoder) {
    const auto raw = decoder.decode<int64_t>();
    const auto filter = fromRaw(raw);
    if (!filter)
        decoder.throwDataCorrupted("Cannot initialize NoiseFilter from invalid Int value " + std::to_string(raw));
    // Dereferencing relies on throwDataCorrupted not returning for an unknown raw value.
    return *filter;
}

bool NoiseFilter::movingAverage(std::vector<float>& data, int width, bool replicateEdges,
                                const CancellationCheck& isCancelled) {
    std::vector<float> out;
    if (!average(data, out, width, replicateEdges, isCancelled)) return false;
    data = std::move(out);
    return true;
}

bool NoiseFilter::leeFilter(std::vector<float>& data, int n, const CancellationCheck& isCancelled,
                            const char* logCategory) {
    if (data.empty()) return true;
    const long count = static_cast<long>(data.size());
    // With 10 samples, n may be 1 to 4; anything else is logged and replaced.
    if (n < 1 || n >= count / 2) {
        Support::logger(logCategory)
            ->error("Filter width 2n+1 must be > 2 and smaller than array dimensions. Will use n = 2");
        n = 2;
    }
    const int window = 2 * n + 1;
    std::vector<float> m;
    if (!average(data, m, window, true, isCancelled)) return false;
    // Local means that are all 0 end the filter with data unchanged.
    if (std::all_of(m.begin(), m.end(), [](float v) { return v == 0.0f; })) return true;
    std::vector<float> squares(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The deviation is taken from the sample's own local mean, so averaging the squares gives
        // s, an estimate of the local variance.
        const float d = data[i] - m[i];
        squares[i] = d * d;
    }
    if (cancelled(isCancelled)) return false;
    std::vector<float> s;
    if (!average(squares, s, window, true, isCancelled)) return false;
    constexpr float c = 1.0f / 26.0f;
    std::vector<float> y(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const float m2 = m[i] * m[i];
        // v is above 0 only where s exceeds 25·m2; elsewhere the gain is 0 and the output is the
        // local mean. With m = 1 and s = 51, v = 52/26 - 1 = 1 and the gain is 1/26.
        const float v = std::max(0.0f, (s[i] + m2) * c - m2);
        const float denominator = 25.0f * m2 + v;
        // Where mean and variance both vanish the gain is taken as 0: the local mean.
        const float k = denominator != 0.0f ? v / denominator : 0.0f;
        y[i] = m[i] + k * (data[i] - m[i]);
    }
    if (cancelled(isCancelled)) return false;
    data = std::move(y);
    return true;
}

bool NoiseFilter::offsetLeeFilter(std::vector<float>& data, int n, std::optional<float> offset,
                                  const CancellationCheck& isCancelled, const char* logCategory) {
    if (data.empty()) return true;
    // The minimum is computed even when an offset is given, because value_or evaluates its
    // argument; the empty check above must therefore come first. The shift affects the result,
    // since the gain depends on the squared local mean.
    const float shift = offset.value_or(minimum(data));
    std::vector<float> work = data;
    if (shift != 0.0f)
        for (float& v : work) v -= shift;
    if (!leeFilter(work, n, isCancelled, logCategory)) return false;
    if (shift != 0.0f)
        for (float& v : work) v += shift;
    data = std::move(work);
    return true;
}

void NoiseFilter::medianFilter(std::vector<float>& data, int width) {
    if (width < 2 || data.empty()) return;
    const long h = width / 2;
    const long last = static_cast<long>(data.size()) - 1;
    std::vector<float> window(static_cast<std::size_t>(2 * h + 1));
    std::vector<float> out(data.size());
    for (long i = 0; i <= last; ++i) {
        // The window is refilled for each sample because nth_element reorders it, and it reads
        // data rather than out so that earlier medians do not feed into later ones.
        for (long d = -h; d <= h; ++d)
            window[static_cast<std::size_t>(d + h)] = data[static_cast<std::size_t>(std::clamp(i + d, 0L, last))];
        auto middle = window.begin() + h;
        // Only the middle element has to be in its sorted place, which avoids a full sort; the odd
        // window size makes it the exact median.
        std::nth_element(window.begin(), middle, window.end());
        out[static_cast<std::size_t>(i)] = *middle;
    }
    data = std::move(out);
}

std::optional<std::vector<float>> NoiseFilter::waveletFilter(const std::vector<float>& data, int level,
                                                             WlWaveletType waveletType, int waveletPar,
                                                             WlThresholding threshold, float scale,
                                                             const CancellationCheck& isCancelled) {
    if (data.empty()) return data;
    std::vector<float> x = data;
    if (scale != 1.0f)
        for (float& v : x) v /= scale;
    // The padded length N is a power of two: 1000 samples get 24 zeros, which are cut off again at
    // the end.
    const long padding = FFT::paddingToPowerOfTwo(static_cast<long>(x.size()));
    if (padding >= 1) x.resize(x.size() + static_cast<std::size_t>(padding), 0.0f);
    const std::size_t N = x.size();
    const auto qmf = WaveLab::makeONFilter(waveletPar, waveletType);
    // A level beyond the padded length's depth leaves nothing to shrink.
    const int L = std::clamp(level, 0, WaveLab::dyadLength(N));
    std::vector<float> accumulator(N, 0.0f), shifted(N);
    for (std::size_t k = 0; k < 16; ++k) {
        // Short signals reuse shifts: with N = 8, k = 0 to 7 give their own shift and k = 8 to 15
        // give 0.
        const std::size_t shift = k > N ? 0 : k % N;
        for (std::size_t i = 0; i < N; ++i) shifted[(i + shift) % N] = x[i];
        auto wc = WaveLab::forwardWaveletTransform(shifted, qmf, L);
        wc = WaveLab::thresholdWaveletCoefficients(std::move(wc), L, threshold);
        const auto back = WaveLab::inverseWaveletTransform(wc, qmf, L);
        // Undoes the rotation made before the transform, so that every pass adds to the same
        // sample positions; the sum is later divided by the 16 passes.
        for (std::size_t i = 0; i < N; ++i) accumulator[i] += back[(i + shift) % N];
        if (cancelled(isCancelled)) return std::nullopt;
    }
    for (float& v : accumulator) v /= 16.0f;
    if (scale != 1.0f)
        for (float& v : accumulator) v *= scale;
    accumulator.resize(data.size());
    return accumulator;
}

bool NoiseFilter::apply(std::vector<float>& data, int depth, std::optional<float> offset, bool replicateEdges,
                        int level, WlWaveletType waveletType, int waveletPar, WlThresholding threshold,
                        const CancellationCheck& isCancelled, float scale) const {
    if (data.empty()) return true;
    switch (value_) {
    case none: return true;
    // The median filter takes no cancellation check, so this case always reports completion.
    case median: medianFilter(data, depth); return true;
    case smooth: {
        const float shift = minimum(data);
        std::vector<float> work = data;
        if (shift != 0.0f)
            for (float& v : work) v -= shift;
        if (!movingAverage(work, depth, replicateEdges, isCancelled)) return false;
        if (shift != 0.0f)
            for (float& v : work) v += shift;
        data = std::move(work);
        return true;
    }
    case lee: return offsetLeeFilter(data, depth, offset, isCancelled);
    case wavelet: {
        auto filtered = waveletFilter(data, level, waveletType, waveletPar, threshold, scale, isCancelled);
        if (!filtered) return false;
        data = std::move(*filtered);
        return true;
    }
    }
    return true;
}

std::vector<float> NoiseFilter::applied(const std::vector<float>& data, int depth, std::optional<float> offset,
                                        bool replicateEdges, int level, WlWaveletType waveletType, int waveletPar,
                                        WlThresholding threshold, const CancellationCheck& isCancelled,
                                        float scale) const {
    std::vector<float> copy = data;
    // Fewer than 4 samples are returned before any method is chosen.
    if (copy.size() < 4) return copy;
    // The result flag can be ignored because a stopped filter leaves copy equal to the input.
    apply(copy, depth, offset, replicateEdges, level, waveletType, waveletPar, threshold, isCancelled, scale);
    return copy;
}

} // namespace NumericalMethods
