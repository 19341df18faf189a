// Work on the spectrum's time-of-flight signal: its raw data, amplitudes and
// extremes, gain stages by name, denoising, the background fit, the peak
// search, baseline and noise, and the waveform integral.

#include "events/spectrum/Spectrum.hpp"

#include <algorithm>
#include <cmath>

#include "DovArerevid/integration/MassSpectrum+Integration.hpp"
#include "NumericalMethods/Numerics.hpp"
#include "Support/core/concurrency/NotificationCenter.hpp"

namespace Events {

namespace {

// Masses whose flight times bound the noise window.
constexpr double noiseWindowMasses[] = {3.25, 5.75};

// Accepts exactly two finite bounds in rising order. {2, 5} passes, while {5, 2}, {3, 3} and a
// range holding NaN or infinity fail.
bool isValidRange(const std::vector<double>& range) {
    return range.size() == 2 && std::isfinite(range[0]) && std::isfinite(range[1]) && range[0] < range[1];
}

void subtractBackground(const std::shared_ptr<NumericalMethods::Background>& background, std::vector<float>& amplitudes,
                        const std::vector<double>& times) {
    // A missing background is allowed and leaves the amplitudes as they are. The times must belong
    // to the same samples, one for each amplitude.
    if (background) background->subtract(amplitudes, times);
}

// The samples of a whole-waveform list that lie in the spectrum's time
// window, the same samples the spectrum's own amplitudes take.
std::vector<float> withinWindow(const Waveforms::Waveform& channel, const std::vector<double>& window,
                                std::vector<float> all) {
    // An empty window means no limit and keeps the whole list, while a malformed one keeps
    // nothing.
    if (window.empty()) return all;
    if (!isValidRange(window)) return {};
    const auto range = channel.indexRange(window);
    // The signed checks come before the casts to size_t, because a negative index would turn into
    // a huge unsigned one. A start beyond the list gives an empty result.
    if (!range || range->first < 0 || range->second < range->first || size_t(range->first) >= all.size()) return {};
    // The second index is inclusive, hence the + 1, and the end is capped at the list's length.
    // Indices 2 to 5 on a list of 5 give last = min(6, 5) = 5, so samples 2, 3 and 4 are kept.
    const size_t last = std::min(size_t(range->second) + 1, all.size());
    return std::vector<float>(all.begin() + range->first, all.begin() + long(last));
}

// The filter settings of every integration: Symmlet 8, five levels, rule 4, unit noise.
void integrationFilter(std::vector<float>& amplitudes, NumericalMethods::NoiseFilter filter, int filterDepth) {
    DovArerevid::Integration::filter(amplitudes, filter, filterDepth);
}

} // namespace

void Spectrum::updateTofWaveform(const std::optional<std::vector<float>>& amplitudes,
                                 const std::optional<std::vector<float>>& /*amplitudeDenoised*/,
                                 const std::optional<std::vector<double>>& startTime,
                                 const std::optional<std::vector<double>>& samplingTime,
                                 std::optional<Waveforms::RawDataSource> rawDataSource,
                                 std::optional<Waveforms::RawDataConversionMethod> rawDataConversionMethod) {
    // Only the values that are present are written; the others keep their state. A waveform must
    // exist when one of them is given. The denoised amplitudes are accepted but not used.
    if (amplitudes) waveform()->setRawAmplitudes(*amplitudes);
    if (startTime) waveform()->setT0(*startTime);
    if (samplingTime) waveform()->setDt(*samplingTime);
    if (rawDataSource) waveform()->setRawDataSource(*rawDataSource);
    if (rawDataConversionMethod) waveform()->setRawDataConversionMethod(*rawDataConversionMethod);
}

std::optional<std::vector<float>> Spectrum::getAmplitudes(const std::vector<double>& range) const {
    // A malformed range is refused here, before the waveform is asked, so a valid range needs a
    // waveform to be present.
    if (!isValidRange(range)) return std::nullopt;
    return waveform()->physicalAmplitudesBetween(range);
}

// Returns two lists: the lowest and highest amplitude, then their indices. Amplitudes 3, -1, 4, 4
// give {-1, 4} and {1, 2}, as the first of equal values counts. Without amplitudes both lists are
// empty, so check before reading an element.
std::pair<std::vector<float>, std::vector<int64_t>> Spectrum::getAmplitudeRange() const {
    const auto forMinimum = amplitude();
    const auto forMaximum = amplitude();
    if (forMinimum.empty() || forMaximum.empty()) return {};
    const auto lowest = std::min_element(forMinimum.begin(), forMinimum.end());
    const auto highest = std::max_element(forMaximum.begin(), forMaximum.end());
    return {{*lowest, *highest}, {int64_t(lowest - forMinimum.begin()), int64_t(highest - forMaximum.begin())}};
}

int64_t Spectrum::getGainStageWaveformIndex(const std::string& name) {
    // Search and append share one lock. Two threads asking for the same new name therefore get the
    // same index instead of adding two stages.
    return gainStageWaveforms_.withLock([&](std::vector<WaveformPtr>& stages) {
        for (size_t i = 0; i < stages.size(); ++i)
            if (stages[i] && stages[i]->name() == name) return int64_t(i);
        // An unknown name is not an error: a new stage is appended under it with a fresh UUID, and
        // its index is returned. Asking for an index can therefore lengthen the list.
        stages.push_back(Waveforms::Waveform::make(Support::UUID(), name, Waveforms::RawDataSource::waveform,
                                                   Waveforms::RawDataConversionMethod::factor, 1.0f, ""));
        return int64_t(stages.size()) - 1;
    });
}

// Works on a copy of the amplitudes and leaves the waveform unchanged. The order is ADC noise,
// then background or offset, then the filter, so the filter sees the corrected signal. A waveform
// must be present.
std::vector<float> Spectrum::denoised(const Waveforms::DenoisingParameters& parameters) const {
    std::optional<std::vector<float>> amplitudes;
    const auto channel = waveform();
    const auto shrinking = channel->preProcessingShrinking();
    // ADC noise is subtracted only from raw digital numbers that have been shrunk by less than a
    // factor of 2, and only with both a noise pattern and a conversion table at hand. If one of
    // these is missing, the ordinary amplitudes are used further down.
    if (parameters.removeADCNoise && hasAdcNoise() && (!shrinking || *shrinking < 2) &&
        channel->rawDataSource() == Waveforms::RawDataSource::dnSignal && !parameters.adcNoise.empty() &&
        parameters.dn2v) {
        if (const auto dn = channel->amplitudeDN(); dn && !dn->empty()) {
            std::vector<float> corrected(dn->size());
            const size_t period = parameters.adcNoise.size();
            for (size_t i = 0; i < dn->size(); ++i)
                corrected[i] = float((*dn)[i]) - parameters.adcNoise[i % period];
            try {
                // The digital numbers cover the whole waveform, so the converted voltages are cut
                // to the instrument window. Without the cut they would not line up with the times
                // used for the background below.
                amplitudes = withinWindow(*channel, instrumentTimeRange(), parameters.dn2v->voltage(corrected));
            } catch (const std::exception&) {
                // A failed conversion is not reported. The reset makes the next step fall back to
                // the ordinary amplitudes.
                amplitudes.reset();
            }
        }
    }
    if (!amplitudes) amplitudes = amplitude();
    if (parameters.removeBackground) {
        // A background given in the parameters takes precedence over the spectrum's own. The
        // offset is applied only when background removal is switched off, so the two are not
        // combined.
        subtractBackground(parameters.background ? parameters.background : background(), *amplitudes, time());
    } else if (parameters.offset != 0) {
        for (float& a : *amplitudes)
            a += parameters.offset;
    }
    parameters.filter.apply(*amplitudes, int(parameters.filterDepth), std::nullopt, false,
                            int(parameters.waveletFrequencyCutoff), parameters.waveletType, int(parameters.waveletPar),
                            parameters.waveletThreshold, {}, float(rmsNoise()));
    return std::move(*amplitudes);
}

void Spectrum::process(NumericalMethods::WlWaveletType waveletType, int waveletPar,
                       NumericalMethods::WlThresholding waveletThreshold, int waveletFrequencyCutoff,
                       float regressionTau, float regressionLambda) {
    // The fit works on an existing background model and does not create one. Without a model the
    // call does nothing.
    const auto model = background();
    if (!model) return;
    model->fitConstrainedSplines(amplitude(), waveletType, waveletPar, waveletThreshold, waveletFrequencyCutoff,
                                 float(rmsNoise()), regressionTau, regressionLambda);
}

std::optional<std::vector<double>> Spectrum::findMassLines(NumericalMethods::PeaksFinderMethod method,
                                                           const std::optional<std::vector<double>>& timeInterval,
                                                           double peakWidth,
                                                           const std::optional<std::vector<double>>& peakWidthRange,
                                                           int numberOfScales, int minRidgeLength, int maxNumberOfGaps,
                                                           double noiseWindow, double minSignalToNoise) const {
    // The samples are a copy, so the background can be subtracted from them in place without
    // touching the waveform.
    auto samples = getTimeOfFlightData(timeInterval);
    if (!samples) return std::nullopt;
    try {
        subtractBackground(background(), samples->amplitudes, samples->times);
    } catch (const std::exception& error) {
        // A background that cannot be removed ends the search with an empty optional instead of
        // searching the uncorrected signal, where the background could be taken for peaks.
        log()->error("Failed to remove background: {}", error.what());
        return std::nullopt;
    }
    const NumericalMethods::PeaksFinder finder(peakWidth, peakWidthRange.value_or(std::vector<double>{}),
                                               numberOfScales, maxNumberOfGaps, minRidgeLength, noiseWindow,
                                               minSignalToNoise);
    const auto dt = waveform()->dt();
    // The finder takes a single sampling interval, so the first one is passed, or 0.0 when the
    // waveform has none.
    return finder.findPeaks(method, samples->times, samples->amplitudes, float(rmsNoise()),
                            dt.empty() ? 0.0 : dt.front());
}

// Has two modes. With a flat background model the range sets the model's level, and otherwise it
// sets the stored noise. A waveform must be present.
void Spectrum::estimateNoiseAmplitude(const std::vector<double>& range) {
    const auto model = background();
    const auto channel = waveform();
    if (model && model->model() == BackgroundModel::flat) {
        // The statistics over the range are taken before baseLine() is read for the flat level, so
        // keep these two calls in this order.
        channel->statistics(range);
        // The level in the units of the amplitudes it is taken from: the
        // physical baseline of a table-converted waveform.
        model->setFlatModel(float(baseLine()));
    } else {
        auto samples = getTimeOfFlightData(range);
        if (!samples) return;
        // The background goes first, so that its slope does not count as noise. With no model the
        // spread of the raw samples is used.
        subtractBackground(model, samples->amplitudes, samples->times);
        if (const auto moments = NumericalMethods::Numerics::moment(samples->amplitudes)) {
            // The spread of physical amplitudes: a table-converted waveform
            // keeps it as its physical noise, beside its raw one.
            const double noise = std::max(double((*moments)[1]), 2.220446049250313e-16);
            if (channel->rawDataConversionMethod() == Waveforms::RawDataConversionMethod::table)
                channel->setPhysicalRmsNoise(float(noise));
            else
                channel->setRmsNoise(noise);
        }
    }
    // Both values are sent in either mode, after the new state is stored. The early return for
    // missing samples skips them.
    rmsNoiseSubject_.send(rmsNoiseMeasurement());
    baselineSubject_.send(baseLine());
}

void Spectrum::estimateBaseline() {
    // The noise window is defined in masses, so its place in time follows the current shift and
    // stretch. Calibrate first, or the noise is taken from the wrong part of the signal.
    estimateNoiseAmplitude(
        convertToTime(std::vector<double>(std::begin(noiseWindowMasses), std::end(noiseWindowMasses))));
}

void Spectrum::integrateSpectrumWafeform(const std::vector<double>& range, NumericalMethods::NoiseFilter noiseFilter,
                                         int filterDepth,
                                         const std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>& artefacts) {
    auto& center = Support::NotificationCenter::defaultCenter();
    // Locking the weak pointer gives a null sender when no shared_ptr owns the spectrum, where
    // shared_from_this would throw.
    const std::shared_ptr<const void> sender = weak_from_this().lock();
    center.post({integralWillChange(), sender, {}});
    // The destructor posts the did-change notice on each way out, early returns and exceptions
    // included, so observers of the will-change notice get its counterpart. By then the new
    // integral is stored.
    struct DidChange {
        Support::NotificationCenter& center;
        const std::shared_ptr<const void>& sender;
        ~DidChange() { center.post({integralDidChange(), sender, {}}); }
    } didChange{center, sender};

    // The integral is zeroed first, so the early returns below leave 0 and not the result of an
    // earlier run.
    setWfIntegral(0);
    if (range.size() < 2 || isEmpty()) return;
    auto samples = getTimeOfFlightData(
        std::vector<double>{shiftParameter_ + range[0], shiftParameter_ + stretchParameter_ * std::sqrt(range[1])});
    if (!samples || samples->times.empty()) return;
    auto& times = samples->times;
    auto& amplitudes = samples->amplitudes;
    if (amplitudes.size() != times.size()) return;

    for (const auto& artefact : artefacts) {
        if (!artefact) continue;
        const double start = artefact->start(), end = artefact->end();
        // Artefacts that are reversed or lie wholly outside the remaining samples are skipped. The
        // bounds are read from the current list, which earlier artefacts may have shortened.
        if (end < start || start > times.back() || end < times.front()) continue;
        const long from = DovArerevid::Integration::bracketingIndex(start, times);
        const long to = DovArerevid::Integration::bracketingIndex(end, times);
        if (from == to) continue;
        const long count = long(times.size());
        // Turns the two indices into a half-open span, capped so that the final sample stays. With
        // 10 samples, indices 3 and 6 give 3 to 7 and remove samples 3, 4, 5 and 6. Indices 7 and
        // 9 give 7 to min(10, 9) = 9 and remove only 7 and 8.
        const long first = std::max(from, 0L), last = std::min(to + 1, count - 1);
        if (last > first) {
            // Times and amplitudes are cut by the same span, which keeps them paired for the
            // background subtraction and the integral.
            times.erase(times.begin() + first, times.begin() + last);
            amplitudes.erase(amplitudes.begin() + first, amplitudes.begin() + last);
        }
        if (times.empty()) return;
    }
    if (times.size() < 2) return;

    const auto model = background();
    // Subtract, then filter. The noise samples below go through the same two steps with the same
    // settings, so their spread is comparable with the signal it is used to clip.
    subtractBackground(model, amplitudes, times);
    integrationFilter(amplitudes, noiseFilter, filterDepth);

    auto noise = getTimeOfFlightData(
        convertToTime(std::vector<double>(std::begin(noiseWindowMasses), std::end(noiseWindowMasses))));
    // Fewer than 7 samples in the noise window are too few for a spread, and the integral stays 0.
    if (!noise || noise->amplitudes.size() < 7) return;
    subtractBackground(model, noise->amplitudes, noise->times);
    integrationFilter(noise->amplitudes, noiseFilter, filterDepth);
    const auto moments = NumericalMethods::Numerics::moment(noise->amplitudes);
    if (!moments || moments->size() < 2) return;
    // A spread that is not a number clips nothing. Samples that are not
    // numbers leave the variance so; the moments then report a spread of 0.
    const float sigma = std::isnan((*moments)[2]) ? NAN : (*moments)[1];
    // Limits dips below the baseline to one noise spread. With a sigma of 0.5, an amplitude of -2
    // becomes -0.5, while -0.3 and 3 stay as they are.
    if (!std::isnan(sigma))
        for (float& a : amplitudes)
            a = std::min(std::max(a, -sigma), 1.0e30f);

    const auto dt = waveform()->dt();
    double integral = 0;
    // A single sampling interval means evenly spaced samples, so the integral is the sum times
    // that interval: amplitudes 1 and 3 at an interval of 2 give 8. Removed artefact samples add
    // nothing to it. Otherwise the spacing is taken from the times themselves.
    if (dt.size() == 1) {
        double sum = 0;
        for (const float a : amplitudes)
            sum += double(a);
        integral = dt.front() * sum;
    } else {
        integral = DovArerevid::Integration::stepIntegral(times, amplitudes);
    }
    const double stored = std::max(integral, 0.0);
    // A negative integral is stored as 0. Since 0 was already set at the start, the setter runs a
    // second time only when the result differs from that.
    if (stored != wfIntegral()) setWfIntegral(stored);
}

} // namespace Events
