#pragma once
// One complete noise-filter setting: the filter together with its own
// parameters (window width, Lee half-width, median width, or wavelet family and
// order), stored in settings and records and applied as one value.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "NumericalMethods/signal/WlThresholding.hpp"
#include "NumericalMethods/signal/WlWaveletType.hpp"
#include "Support/core/coding/Coding.hpp"

namespace NumericalMethods {

class DenoisingFilter {
public:
    enum class Case { none, smooth, lee, median, wavelet };

    static DenoisingFilter none() { return {Case::none, 0, WlWaveletType::haar}; }
    static DenoisingFilter smooth(int width) { return {Case::smooth, width, WlWaveletType::haar}; }
    static DenoisingFilter lee(int halfWidth) { return {Case::lee, halfWidth, WlWaveletType::haar}; }
    static DenoisingFilter median(int width) { return {Case::median, width, WlWaveletType::haar}; }
    static DenoisingFilter wavelet(WlWaveletType type, int par) { return {Case::wavelet, par, type}; }

    // none, smooth(2), lee(2), median(2), wavelet(Symlet, 8).
    static std::vector<DenoisingFilter> allCases();

    Case kind() const { return case_; }
    // The integer payload (the wavelet's order for wavelet); absent for none.
    std::optional<int> parameter() const;
    std::optional<WlWaveletType> waveletType() const;
    // "None", "Smooth", "Lee Filter", "Median Filter", "Wavelet Filter".
    std::string description() const;
    const DenoisingFilter& id() const { return *this; }
    bool operator==(const DenoisingFilter& other) const;
    std::size_t hashValue() const;

    // {"lee":{"_0":3}}, {"none":{}}, {"wavelet":{"_0":4,"_1":8}}.
    void encode(Support::Encoder& encoder) const;
    static DenoisingFilter decode(const Support::Decoder& decoder);

    // The filtered copy (fewer than 4 samples unchanged): smooth and lee as the
    // noise filters run them, median as a running median of its width, wavelet
    // as cycle spinning with the given coarsest level, rule and scale.
    std::vector<float> applied(const std::vector<float>& data, std::optional<float> offset, bool replicateEdges,
                               int level, WlThresholding threshold, float scale) const;

private:
    DenoisingFilter(Case c, int parameter, WlWaveletType type) : case_(c), parameter_(parameter), type_(type) {}
    Case case_;
    int parameter_;
    WlWaveletType type_;
};

} // namespace NumericalMethods

template <>
struct std::hash<NumericalMethods::DenoisingFilter> {
    std::size_t operator()(const NumericalMethods::DenoisingFilter& f) const noexcept { return f.hashValue(); }
};
