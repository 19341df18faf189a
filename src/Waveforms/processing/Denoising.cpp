/*
 * Runs a channel's samples through conversion, background or offset correction and noise
 * filtering, in that order. The waveform overload picks the noise level and the starting samples,
 * then hands over to the raw DN path or the physical-amplitude path. Both end in the same
 * correction and filter steps and work on their own vector, so a cancellation or a table error
 * leaves the caller's data untouched.
 */
#include "Waveforms/processing/Denoising.hpp"

#include "NumericalMethods/linear/Interpolation.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

void Denoising::checkCancellation() const {
    // An empty std::function throws when called, so the check is tested first; without one, work
    // is never cancelled.
    if (isCancelled_ && isCancelled_()) throw Support::CancellationError();
}

void Denoising::backgroundOrOffset(std::vector<float>& amplitudes, const std::vector<double>& times,
                                   const std::shared_ptr<NumericalMethods::Background>& background) const {
    // Background removal and offset exclude each other: with removeBackground set, the offset is
    // ignored even if no background was passed, and the amplitudes stay as they are.
    if (parameters.removeBackground) {
        if (background) background->subtract(amplitudes, times);
    } else if (parameters.offset != 0) {
        for (float& a : amplitudes) a += parameters.offset;
    }
}

void Denoising::filter(std::vector<float>& amplitudes, float noise) const {
    // Fewer than four values come back unfiltered, which also covers an empty vector.
    if (amplitudes.size() < 4) return;
    parameters.filter.apply(amplitudes, int(parameters.filterDepth), std::nullopt, false,
                            int(parameters.waveletFrequencyCutoff), parameters.waveletType,
                            int(parameters.waveletPar), parameters.waveletThreshold, {}, noise);
}

std::vector<float> Denoising::denoise(const Waveform& waveform,
                                      const std::shared_ptr<NumericalMethods::Background>& background) const {
    // Chosen once for both paths, because each passes it on to the filter.
    const float noise = waveform.rawDataConversionMethod() == RawDataConversionMethod::table
                            ? waveform.physicalRmsNoise()
                            : float(waveform.rmsNoise());
    if (parameters.removeADCNoise && parameters.dn2v && waveform.canUseDNSamples())
        return denoiseDN(waveform.amplitudeDN().value_or(std::vector<uint16_t>{}), waveform.allSampleTimes(),
                         background, noise);
    auto amplitudes = waveform.physicalAmplitudes().value_or(std::vector<float>{});
    return denoise(std::move(amplitudes), waveform.allSampleTimes(), background, noise);
}

std::vector<float> Denoising::denoiseDN(const std::vector<uint16_t>& dn, const std::vector<double>& times,
                                        const std::shared_ptr<NumericalMethods::Background>& background,
                                        float noise) const {
    std::vector<float> samples(dn.begin(), dn.end());
    const auto& pattern = parameters.adcNoise;
    // The pattern repeats from the first sample: with 3 entries, sample 4 uses entry 1. An empty
    // pattern must be skipped, as the modulo would divide by zero.
    if (!pattern.empty())
        for (size_t k = 0; k < samples.size(); ++k) samples[k] -= pattern[k % pattern.size()];
    // Repeated here because this method can be called directly, without the waveform overload's
    // test of the table.
    if (!parameters.dn2v) throw ConversionTableError::invalidRange();
    const auto rows = parameters.dn2v->dn2v();
    // The first row is paired entry by entry with the DN ramp, so their lengths must match; the
    // emptiness test comes first to keep rows[0] valid.
    if (rows.empty() || rows[0].size() != ConversionTable::dnRamp().size()) throw ConversionTableError::invalidRange();
    auto amplitudes = NumericalMethods::Interpolation::quadratic(rows[0], ConversionTable::dnRamp(), samples);
    checkCancellation();
    backgroundOrOffset(amplitudes, times, background);
    checkCancellation();
    filter(amplitudes, noise);
    return amplitudes;
}

std::vector<float> Denoising::denoise(std::vector<float> amplitudes, const std::vector<double>& times,
                                      const std::shared_ptr<NumericalMethods::Background>& background,
                                      float noise) const {
    checkCancellation();
    backgroundOrOffset(amplitudes, times, background);
    checkCancellation();
    filter(amplitudes, noise);
    return amplitudes;
}

} // namespace Waveforms
