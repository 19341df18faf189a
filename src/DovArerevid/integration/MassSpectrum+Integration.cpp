/*
 * Integrates, denoises and peak-searches a spectrum's time-of-flight waveform on sample arrays
 * fetched from the spectrum, writing back only the waveform integral and the background fit.
 * integrateSpectrum is the longest path: it fetches a range, cuts artefacts, subtracts the
 * background, filters, clips at a level from noiseSpread and integrates. denoisedAmplitudes starts
 * from ADC-corrected samples when adcCorrectedAmplitudes yields some, otherwise from the
 * spectrum's own amplitudes. Where both happen, subtraction comes before filtering. Times and
 * amplitudes must stay parallel, because the background is subtracted at the given times.
 */
#include "DovArerevid/integration/MassSpectrum+Integration.hpp"

#include <algorithm>
#include <string>

#include "DovArerevid/lines/MassSpectrumError.hpp"
#include "NumericalMethods/Numerics.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace DovArerevid {

namespace {

std::shared_ptr<spdlog::logger> log() {
    static const auto shared = Support::namedLogger<"com.tarvik.DovArerevidInfo.MassSpectrum">();
    return shared;
}

// Accepts null, in which case the text ends after "model ", so a caller can build its message
// without checking the pointer first.
std::string undefinedBackground(const NumericalMethods::Background* background) {
    std::string text = "Undefined background model ";
    if (background) text += Support::text(background->model());
    return text;
}

// Subtracts the background in place; the message names the model.
template <typename Error>
void subtractBackground(const std::shared_ptr<NumericalMethods::Background>& background, std::vector<float>& amplitudes,
                        const std::vector<double>& times, Error (*error)(std::string)) {
    // A missing model means there is nothing to remove and is no failure. Any standard exception
    // from the subtraction becomes the error made by the passed function, so integration and
    // denoising each throw their own kind.
    if (!background) return;
    try {
        background->subtract(amplitudes, times);
    } catch (const std::exception&) {
        throw error(undefinedBackground(background.get()));
    }
}

} // namespace

namespace Integration {

// Both the integrated range and the noise window pass through these same settings, which keeps the
// clipping level comparable with the samples it clips. The last argument is a constant 1 here,
// where denoisedAmplitudes passes the spectrum's rms noise.
void filter(std::vector<float>& amplitudes, NumericalMethods::NoiseFilter filter, int filterDepth) {
    filter.apply(amplitudes, filterDepth, std::nullopt, false, 5, NumericalMethods::WlWaveletType::symlet, 8,
                 NumericalMethods::WlThresholding::mad, {}, 1.0f);
}

long bracketingIndex(double x, const std::vector<double>& times) {
    const long n = static_cast<long>(times.size());
    if (n == 0) return -1;
    // upper_bound would put the last time after all intervals; this makes it belong to the final
    // one. For times 1, 2, 3, 4 the value 4 gives 2, while 2.5 gives 1 and 5 gives 3.
    if (x == times.back()) return n - 2;
    return static_cast<long>(std::upper_bound(times.begin(), times.end(), x) - times.begin()) - 1;
}

double stepIntegral(const std::vector<double>& times, const std::vector<float>& amplitudes) {
    const std::size_t n = std::min(times.size(), amplitudes.size());
    if (n < 2) return 0;
    // The first sample has no step ending at it, so it borrows the step that follows. Times 0, 1,
    // 3 with amplitudes 2, 4, 6 give 1·2 + 1·4 + 2·6 = 18.
    double integral = (times[1] - times[0]) * static_cast<double>(amplitudes[0]);
    for (std::size_t i = 1; i < n; ++i)
        integral += (times[i] - times[i - 1]) * static_cast<double>(amplitudes[i]);
    return integral;
}

float sum(const std::vector<float>& amplitudes) {
    float total = 0;
    for (float a : amplitudes)
        total += a;
    return total;
}

std::optional<float> noiseSpread(const MassSpectrum& spectrum, NumericalMethods::NoiseFilter noiseFilter,
                                 int filterDepth, std::size_t fewest) {
    auto window = spectrum.waveformData(spectrum.timesOfFlight({3.25, 5.75}));
    if (!window || window->amplitudes.size() < fewest) return std::nullopt;
    // The window is treated like the integrated samples, background first and filter second, so
    // the spread describes what noise remains after denoising.
    if (const auto background = spectrum.background()) background->subtract(window->amplitudes, window->times);
    filter(window->amplitudes, noiseFilter, filterDepth);
    const auto moments = NumericalMethods::Numerics::moment(window->amplitudes);
    if (!moments || moments->size() < 2) return std::nullopt;
    return (*moments)[1];
}

} // namespace Integration

void clipAmplitudes(std::vector<float>& amplitudes, float lower, float upper) {
    // The upper limit is applied last and wins if the limits are crossed. A NaN passes through
    // unchanged, since both comparisons with it are false.
    for (float& a : amplitudes)
        a = std::min(std::max(a, lower), upper);
}

void integrateSpectrum(MassSpectrum& spectrum, const std::vector<double>& range, NumericalMethods::NoiseFilter filter,
                       int filterDepth, const std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>& artefacts) {
    // Reset before any check, so that an early return or a throw leaves 0 rather than the integral
    // of a previous run.
    spectrum.setWfIntegral(0);
    if (range.size() != 2)
        throw MassSpectrumError::spectrumIntegrationFailed("The integration range needs a time and a mass");
    if (!spectrum.hasWaveformData()) return;
    // The two range values differ in kind: the first is a time offset from the shift parameter,
    // the second a mass converted to a time of flight.
    auto samples = spectrum.waveformData(
        std::vector<double>{spectrum.shiftParameter() + range[0], spectrum.timeOfFlight(range[1])});
    if (!samples || samples->times.empty() || samples->times.size() != samples->amplitudes.size()) return;
    auto& times = samples->times;
    auto& amplitudes = samples->amplitudes;

    for (const auto& artefact : artefacts) {
        if (!artefact) continue;
        const double start = artefact->start();
        const double end = artefact->end();
        // Written as a negation so that an artefact with a NaN limit is skipped as well as one
        // outside the samples. The limits are compared with the samples left by earlier cuts.
        if (!(start <= times.back() && end >= times.front())) continue;
        const long i0 = Integration::bracketingIndex(start, times);
        const long i1 = Integration::bracketingIndex(end, times);
        // Equal indices mean the artefact lies between two neighbouring samples and covers none.
        // Otherwise the cut starts at the sample at or before the start: for times 10, 20, 30, 40,
        // 50 and an artefact from 22 to 41 the indices are 1 and 3, so 20, 30 and 40 go and 10 and
        // 50 stay.
        if (i0 != i1) {
            const long count = static_cast<long>(times.size());
            // The last sample always stays.
            const long from = std::max(i0, 0L);
            const long to = std::min(i1 + 1, count - 1);
            if (to > from) {
                times.erase(times.begin() + from, times.begin() + to);
                amplitudes.erase(amplitudes.begin() + from, amplitudes.begin() + to);
            }
        }
        if (times.empty()) return;
    }
    // A single remaining sample spans no time, so the integral stays 0.
    if (times.size() < 2) return;

    const auto background = spectrum.background();
    subtractBackground(background, amplitudes, times, &MassSpectrumError::spectrumIntegrationFailed);
    Integration::filter(amplitudes, filter, filterDepth);

    std::optional<float> sigma;
    try {
        sigma = Integration::noiseSpread(spectrum, filter, filterDepth, 7);
    } catch (const std::exception&) {
        throw MassSpectrumError::spectrumIntegrationFailed(undefinedBackground(background.get()));
    }
    // Without a noise estimate there is no lower clipping level, and the integral stays 0.
    if (!sigma) return;
    // Dips below minus the spread are cut so they cannot cancel signal, while ordinary noise
    // around zero still averages out. The upper limit is effectively none.
    clipAmplitudes(amplitudes, -*sigma, 1.0e30f);

    const auto intervals = spectrum.dtValues();
    // With one sampling interval for the whole waveform the sum times dt suffices; with several,
    // each sample needs its own step from the times.
    const double integral = intervals.size() == 1 ? static_cast<double>(Integration::sum(amplitudes)) * spectrum.dt()
                                                  : Integration::stepIntegral(times, amplitudes);
    const double stored = std::max(integral, 0.0);
    if (stored != spectrum.wfIntegral()) spectrum.setWfIntegral(stored);
}

std::optional<std::vector<float>> removeAdcNoise(const MassSpectrum& spectrum, const std::vector<float>& adcNoise,
                                                 const std::shared_ptr<Waveforms::ConversionTable>& dn2v) {
    if (!spectrum.hasAdcNoise() || adcNoise.empty()) return std::nullopt;
    const auto waveform = spectrum.waveform();
    if (!waveform || waveform->rawDataSource() != Waveforms::RawDataSource::dnSignal) return std::nullopt;
    const auto shrinking = waveform->preProcessingShrinking();
    // An unknown shrinking factor is refused like a factor of 2 or more, because the pattern can
    // only be matched to samples still at their original positions.
    if (!shrinking || *shrinking >= 2) return std::nullopt;
    const auto dn = waveform->amplitudeDN();
    if (!dn) return std::nullopt;
    std::vector<float> result(dn->size());
    const std::size_t m = adcNoise.size();
    // The pattern starts at the first sample and wraps around: with 4 entries, sample 6 is reduced
    // by entry 2.
    for (std::size_t i = 0; i < dn->size(); ++i)
        result[i] = static_cast<float>((*dn)[i]) - adcNoise[i % m];
    if (dn2v) return dn2v->voltage(result);
    return result;
}

std::optional<std::vector<float>> adcCorrectedAmplitudes(const MassSpectrum& spectrum,
                                                         const std::vector<float>& adcNoise,
                                                         const std::shared_ptr<Waveforms::ConversionTable>& dn2v) {
    const auto waveform = spectrum.waveform();
    if (!waveform || waveform->rawDataSource() != Waveforms::RawDataSource::dnSignal) return std::nullopt;
    try {
        // Conversion errors end here, which lets denoisedAmplitudes fall back to the uncorrected
        // amplitudes.
        return removeAdcNoise(spectrum, adcNoise, dn2v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<float> denoisedAmplitudes(const MassSpectrum& spectrum, const Waveforms::DenoisingParameters& parameters) {
    std::optional<std::vector<float>> corrected;
    if (parameters.removeADCNoise && spectrum.hasAdcNoise()) {
        const auto waveform = spectrum.waveform();
        const auto shrinking = waveform ? waveform->preProcessingShrinking() : std::nullopt;
        // An unknown factor passes this test, but removeAdcNoise then returns none, so the result
        // is still the uncorrected amplitudes.
        if (!shrinking || *shrinking < 2)
            corrected = adcCorrectedAmplitudes(spectrum, parameters.adcNoise, parameters.dn2v);
    }
    std::vector<float> amplitudes = corrected ? std::move(*corrected) : spectrum.amplitudes();
    if (parameters.removeBackground) {
        // A background given in the parameters takes precedence over the spectrum's own. The times
        // are those of the whole spectrum, so the amplitudes must cover it sample for sample.
        const auto background = parameters.background ? parameters.background : spectrum.background();
        subtractBackground(background, amplitudes, spectrum.times(), &MassSpectrumError::spectrumDenoisingFailed);
    }
    parameters.filter.apply(amplitudes, static_cast<int>(parameters.filterDepth), std::nullopt, false,
                            static_cast<int>(parameters.waveletFrequencyCutoff), parameters.waveletType,
                            static_cast<int>(parameters.waveletPar), parameters.waveletThreshold, {},
                            static_cast<float>(spectrum.rmsNoise()));
    return amplitudes;
}

void fitBackground(MassSpectrum& spectrum, NumericalMethods::WlWaveletType waveletType, int waveletPar,
                   NumericalMethods::WlThresholding threshold, int level, float tau, float lambda) {
    const auto background = spectrum.background();
    if (!background) return;
    // The fit changes the background object itself and returns nothing; a spectrum without one is
    // left alone.
    background->fitConstrainedSplines(spectrum.amplitudes(), waveletType, waveletPar, threshold, level,
                                      static_cast<float>(spectrum.rmsNoise()), tau, lambda);
}

std::optional<std::vector<double>> findPeaks(const MassSpectrum& spectrum, NumericalMethods::PeaksFinderMethod method,
                                             const std::vector<double>& interval,
                                             const NumericalMethods::PeaksFinder& finder) {
    auto samples = spectrum.waveformData(interval);
    if (!samples) return std::nullopt;
    // Only the subtraction is guarded: an exception from fetching the samples or from the finder
    // reaches the caller.
    try {
        if (const auto background = spectrum.background()) background->subtract(samples->amplitudes, samples->times);
    } catch (const std::exception& error) {
        log()->error("Failed to remove background: {}", error.what());
        return std::nullopt;
    }
    return finder.findPeaks(method, samples->times, samples->amplitudes, static_cast<float>(spectrum.rmsNoise()),
                            spectrum.dt());
}

} // namespace DovArerevid
