#pragma once
// Prepares one channel's amplitudes for measurement: physical amplitudes (for
// DN channels optionally after subtracting the converter's fixed noise pattern
// and converting through a DN-to-volt table), a background model removed or a
// constant offset added, then the configured noise filter scaled by the
// channel's noise level. A cancelled task (the `isCancelled` check) ends an
// operation with Support::CancellationError between its steps.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "NumericalMethods/signal/Background.hpp"
#include "NumericalMethods/signal/NoiseFilter.hpp"
#include "Waveforms/processing/ConversionTable.hpp"

namespace Waveforms {

class Waveform;

struct DenoisingParameters {
    NumericalMethods::NoiseFilter filter;
    int64_t filterDepth = 0;
    int64_t waveletFrequencyCutoff = 0;
    NumericalMethods::WlWaveletType waveletType = NumericalMethods::WlWaveletType::haar;
    int64_t waveletPar = 0;
    NumericalMethods::WlThresholding waveletThreshold{};
    bool removeADCNoise = false;
    std::vector<float> adcNoise;
    std::shared_ptr<ConversionTable> dn2v;
    bool removeBackground = false;
    std::shared_ptr<NumericalMethods::Background> background;
    float offset = 0;
    bool enforce = false;
};

class Denoising {
public:
    using CancellationCheck = std::function<bool()>;

    explicit Denoising(DenoisingParameters parameters, CancellationCheck isCancelled = {})
        : parameters(std::move(parameters)), isCancelled_(std::move(isCancelled)) {}

    DenoisingParameters parameters;

    // The waveform's physical amplitudes, denoised; the converter-noise path
    // when requested, a table is given and the waveform holds unshrunk DN.
    std::vector<float> denoise(const Waveform& waveform,
                               const std::shared_ptr<NumericalMethods::Background>& background) const;
    // DN minus the repeating converter-noise pattern (an empty pattern
    // subtracts nothing), through the table's first row, then as below.
    std::vector<float> denoiseDN(const std::vector<uint16_t>& dn, const std::vector<double>& times,
                                 const std::shared_ptr<NumericalMethods::Background>& background, float noise) const;
    // Background or offset, then the filter (4 or more amplitudes).
    std::vector<float> denoise(std::vector<float> amplitudes, const std::vector<double>& times,
                               const std::shared_ptr<NumericalMethods::Background>& background, float noise) const;

private:
    void checkCancellation() const;
    void backgroundOrOffset(std::vector<float>& amplitudes, const std::vector<double>& times,
                            const std::shared_ptr<NumericalMethods::Background>& background) const;
    void filter(std::vector<float>& amplitudes, float noise) const;
    CancellationCheck isCancelled_;
};

} // namespace Waveforms
