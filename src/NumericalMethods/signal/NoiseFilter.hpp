#pragma once
// The five noise filters for single-precision samples (none, centred moving
// average, Lee's local-statistics filter, median filter and wavelet
// thresholding with cycle spinning), chosen by the user and stored by raw
// value. The waveform denoising, the mass-spectrum operations and the spectrum
// processing apply them; the filter parameters come as arguments.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NumericalMethods/signal/WlThresholding.hpp"
#include "NumericalMethods/signal/WlWaveletType.hpp"
#include "Support/core/coding/Coding.hpp"

namespace NumericalMethods {

// Polled between the steps of a filter; true stops it.
using CancellationCheck = std::function<bool()>;

class NoiseFilter {
public:
    enum Case { none = 0, smooth = 1, lee = 2, median = 3, wavelet = 4 };

    constexpr NoiseFilter(Case value = none) : value_(value) {}
    static std::optional<NoiseFilter> fromRaw(int64_t raw);
    static std::vector<NoiseFilter> allCases();

    constexpr Case value() const { return value_; }
    int64_t rawValue() const { return value_; }
    // "None", "Smooth", "Lee Filter", "Median Filter", "Wavelet Filter".
    std::string description() const;
    NoiseFilter id() const { return *this; }
    bool operator==(const NoiseFilter&) const = default;

    // Coded as the bare raw value; other integers fail with dataCorrupted.
    void encode(Support::Encoder& encoder) const;
    static NoiseFilter decode(const Support::Decoder& decoder);

    // Filters data in place (an empty array stays as it is). Returns false when
    // isCancelled stopped the filter; the data are then left as they were.
    // smooth: moving average of width depth over the data shifted to minimum 0;
    // lee: Lee filter of half-width depth after subtracting offset (absent: the
    // minimum); median: median filter of width depth; wavelet: cycle spinning
    // with the given family, parameter, rule and coarsest level, the data divided
    // by scale before and multiplied by it after.
    bool apply(std::vector<float>& data, int depth, std::optional<float> offset, bool replicateEdges, int level,
               WlWaveletType waveletType, int waveletPar, WlThresholding threshold,
               const CancellationCheck& isCancelled = {}, float scale = 1.0f) const;
    // The filtered copy; fewer than 4 samples, and a cancelled run, give the data unchanged.
    std::vector<float> applied(const std::vector<float>& data, int depth, std::optional<float> offset,
                               bool replicateEdges, int level, WlWaveletType waveletType, int waveletPar,
                               WlThresholding threshold, const CancellationCheck& isCancelled = {},
                               float scale = 1.0f) const;

    // Centred moving average over w = width | 1 samples (width < 2: nothing).
    // Edges either average with the end samples repeated or keep their values;
    // data shorter than the window are averaged the same way with both ends
    // repeated. Returns false when cancelled (data unchanged).
    static bool movingAverage(std::vector<float>& data, int width, bool replicateEdges,
                              const CancellationCheck& isCancelled = {});
    // Lee's filter for multiplicative noise (variance 25) over the window 2n + 1;
    // an invalid n is logged under the caller's category and replaced by 2.
    // Returns false when cancelled.
    static bool leeFilter(std::vector<float>& data, int n, const CancellationCheck& isCancelled = {},
                          const char* logCategory = "NumericalMethods.NoiseFilter");
    // The Lee filter of the data moved down by offset (absent: their minimum) and back up.
    static bool offsetLeeFilter(std::vector<float>& data, int n, std::optional<float> offset,
                                const CancellationCheck& isCancelled = {},
                                const char* logCategory = "NumericalMethods.NoiseFilter");
    // Running median over w = width | 1 samples with the end samples repeated (width < 2: nothing).
    static void medianFilter(std::vector<float>& data, int width);
    // Translation-invariant wavelet thresholding over 16 circular shifts; no result when cancelled.
    static std::optional<std::vector<float>> waveletFilter(const std::vector<float>& data, int level,
                                                           WlWaveletType waveletType, int waveletPar,
                                                           WlThresholding threshold, float scale,
                                                           const CancellationCheck& isCancelled = {});

private:
    Case value_;
};

} // namespace NumericalMethods

template <>
struct std::hash<NumericalMethods::NoiseFilter> {
    std::size_t operator()(const NumericalMethods::NoiseFilter& f) const noexcept {
        return std::hash<int64_t>()(f.rawValue());
    }
};
