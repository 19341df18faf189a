// The flows that tie one line of a spectrum to the fits of its shape: the
// window check, the cleaned samples, the profile or ringing fit, and the
// line's measures afterwards; and the window conversions with a spectrum's
// shift and stretch.

#include <algorithm>
#include <cmath>
#include <thread>

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace DovArerevid {

namespace {

// True only for a window whose first two values are finite and strictly rising, so a missing
// window, a NaN or infinite end, or two equal ends all fail. The size is tested before the
// elements are read.
bool validWindow(const std::optional<std::vector<double>>& window) {
    return window && window->size() >= 2 && std::isfinite((*window)[0]) && std::isfinite((*window)[1]) &&
           (*window)[0] < (*window)[1];
}

// Narrows the baselines for the profile fit. getAmplitudes keeps them in double because it
// subtracts them before rounding to float.
std::vector<float> floats(const std::vector<double>& values) { return {values.begin(), values.end()}; }

} // namespace

// Shared first step of fitAndMeasure and fitShape. Each of its failures is recorded with
// finishFailedFit before the exception leaves, so callers need not record it again. On return
// there are at least four samples.
LineShapeAmplitudes LineShape::fitSamples(const Line& line, const MassSpectrum* spectrum,
                                          std::array<double, 2> includeLinesWithin, bool removeRinging) {
    // The window is asked for in the spectrum's own times, shift included, because getAmplitudes
    // hands it straight to waveformData.
    const auto window = timeRange(shiftOf(spectrum));
    if (!validWindow(window)) {
        finishFailedFit(std::nullopt, "Invalid time range");
        throw LineShapeError::insufficientData("Invalid time range");
    }
    LineShapeAmplitudes samples;
    // Any failure to read or clean the samples is reduced to an empty set, which the count check
    // below then reports as too few points.
    try {
        samples = getAmplitudes(*window, &line, spectrum, includeLinesWithin, std::nullopt, removeRinging);
    } catch (const std::exception&) {
        samples = {};
    }
    // Four samples are the least accepted: three are refused and four go on to the fit.
    if (samples.times.size() < 4) {
        finishFailedFit(std::nullopt, "Not enough data points");
        throw LineShapeError::insufficientData("Not enough data points");
    }
    return samples;
}

// Runs the fit and all measures in one blocking call. The order matters: updateAreaMeasures stores
// the area that updateAbundances later reads from the shapes of the group.
void LineShape::fitAndMeasure(Line& line, MassSpectrum* spectrum, Chemistry::LineShapeNoiseModel noiseModel,
                              std::array<double, 2> includeLinesWithin, bool removeRinging, double countsPerUnit,
                              double voltage) {
    const LineShapeAmplitudes samples = fitSamples(line, spectrum, includeLinesWithin, removeRinging);
    const auto noise = spectrum ? std::optional(spectrum->rmsNoise()) : std::nullopt;
    // The callback holds the line by reference and writes the fitted baseline into it, so the
    // caller's line must stay alive for the whole fit.
    fitProfileBlocking(samples.times, samples.amplitudes, floats(samples.baselines), noiseModel, noise,
                       shiftOf(spectrum), countsPerUnit, [&line](float baseline) { line.setBaseline(baseline); });
    updateAreaMeasures(line, spectrum, voltage);
    // A failed integral marks the whole fit as failed and passes the error on. The abundances are
    // then not recomputed, although the area measures have already been written.
    try {
        computeLineIntegral(line, spectrum, false);
    } catch (const std::exception&) {
        finishFailedFit(std::nullopt, "Failed to compute line integral");
        throw;
    }
    updateAbundances(line, spectrum);
}

// Takes the same samples and starts the same kind of fit as fitAndMeasure, but does not go on to
// the area, integral or abundances. updateMeasures does that part. The stop token is handed to the
// fit.
void LineShape::fitShape(Line& line, MassSpectrum* spectrum, Chemistry::LineShapeNoiseModel noiseModel,
                         std::array<double, 2> includeLinesWithin, bool removeRinging, double countsPerUnit, double,
                         std::stop_token stop) {
    const LineShapeAmplitudes samples = fitSamples(line, spectrum, includeLinesWithin, removeRinging);
    const auto noise = spectrum ? std::optional(spectrum->rmsNoise()) : std::nullopt;
    fitProfile(
        samples.times, samples.amplitudes, floats(samples.baselines), noiseModel, noise, shiftOf(spectrum),
        countsPerUnit, [&line](float baseline) { line.setBaseline(baseline); }, stop);
}

// Returns the stream at once while a detached thread runs fitShape. Errors of the fit therefore go
// to reportCaughtError and are not thrown to the caller, and the measures still have to be brought
// up to date with updateMeasures.
Support::AsyncStream<double> LineShape::fitShapeWithProgress(std::shared_ptr<Line> line,
                                                             std::shared_ptr<MassSpectrum> spectrum,
                                                             Chemistry::LineShapeNoiseModel noiseModel,
                                                             std::array<double, 2> includeLinesWithin,
                                                             bool removeRinging, double countsPerUnit, double voltage) {
    Support::AsyncStream<double> stream;
    auto continuation = stream.continuation();
    // Each launch watches a progress of its own: one left complete by an
    // earlier fit would end the new stream at once.
    setProgress(Support::Progress::make());
    // Connected after the new progress is in place and before the thread starts, so that the
    // stream follows this fit from its first step.
    progressFractions(continuation);
    // The closure shares ownership of the shape, line and spectrum, because the detached thread
    // may outlast the caller's own references. shared_from_this needs a shape that is already held
    // by a shared_ptr and throws otherwise.
    std::thread([shape = shared_from_this(), line = std::move(line), spectrum = std::move(spectrum), noiseModel,
                 includeLinesWithin, removeRinging, countsPerUnit, voltage, continuation] {
        try {
            // Checked inside the try block, so a missing line is reported like any other failed
            // fit and the stream still ends.
            if (!line) throw LineShapeError::insufficientData("Invalid time range");
            shape->fitShape(*line, spectrum.get(), noiseModel, includeLinesWithin, removeRinging, countsPerUnit,
                            voltage);
        } catch (...) {
            // Nothing may escape from the thread function, since an uncaught exception there would
            // terminate the program.
            shape->reportCaughtError(std::current_exception());
        }
        // Reached after success and failure alike. Without it a reader of the stream would go on
        // waiting after a fit that failed.
        continuation.finish();
    }).detach();
    return stream;
}

// The second half of fitAndMeasure without the fit, for use once fitShape has finished. Areas come
// first and abundances last, for the same reason as there.
void LineShape::updateMeasures(Line& line, MassSpectrum* spectrum, double voltage) {
    updateAreaMeasures(line, spectrum, voltage);
    try {
        computeLineIntegral(line, spectrum, false);
    } catch (const std::exception&) {
        finishFailedFit(std::nullopt, "Failed to compute line integral");
        throw;
    }
    updateAbundances(line, spectrum);
}

// Fits the ringing to what remains of the signal in the ringing range once the background, the
// neighbours and this shape's own fitted profile are taken away. A missing line, spectrum or
// usable range ends it quietly.
void LineShape::fitLineRinging(Line* line, MassSpectrum* spectrum,
                               const std::shared_ptr<NumericalMethods::ParameterInfo>& decay,
                               const std::shared_ptr<NumericalMethods::ParameterInfo>& period, bool verbose,
                               std::stop_token stop) {
    // Cleared before any check, so that an early return or an exception leaves the shape without
    // fitted ringing instead of with the result of an earlier fit.
    setIsRingingFitted(false);
    const auto range = ringingRange();
    if (range.size() != 2 || !(range[0] < range[1]) || !line || !spectrum) return;
    // The same range again, now moved by the shift into spectrum times, as getAmplitudes needs
    // them.
    const auto window = ringingRange(std::optional(spectrum->shiftParameter()));
    if (!window || window->size() != 2) return;
    // Ringing is left in the samples, since it is the very signal to be fitted. Neighbours within
    // 5 mass units on either side are subtracted.
    auto samples = getAmplitudes(*window, line, spectrum, {5.0, 5.0}, std::nullopt, false);
    if (samples.times.size() < 4) throw LineShapeError::insufficientData("Not enough data points");
    const double shift = spectrum->shiftParameter();
    // Back to times of flight, the scale on which the ringing range is kept and ringing is
    // evaluated. With a shift of 0.5 µs, a sample at 10.5 µs becomes 10.0 µs.
    for (auto& t : samples.times)
        t -= shift;
    // Taking off the fitted profile leaves the residual. Without a fit, or without amplitudes from
    // it, the samples are used as they are.
    if (isFitted())
        if (const auto fitted = fittedAmplitudes(samples.times))
            for (size_t k = 0; k < samples.amplitudes.size() && k < fitted->size(); ++k)
                samples.amplitudes[k] -= (*fitted)[k];
    fitRinging(samples.amplitudes, samples.times, decay, period, spectrum->rmsNoise(), verbose, stop);
}

// Builds a shape from a mass window, with the spectrum's lines, shift and stretch where there is a
// spectrum. The integral is optional, and lacking data for it does not prevent the shape from
// being returned.
std::shared_ptr<LineShape> LineShape::makeShape(Line& line, Chemistry::LineShapeModel model,
                                                const std::vector<double>& deltaMassRange, const MassSpectrum* spectrum,
                                                bool computeIntegral) {
    auto shape = make(line, model, deltaMassRange, spectrum ? spectrum->lines() : Lines{}, shiftOf(spectrum),
                      stretchOf(spectrum));
    if (!computeIntegral) return shape;
    try {
        shape->computeLineIntegral(line, spectrum, false);
    } catch (const LineShapeError& error) {
        // computeLineIntegral reports both an ill-defined window and unreadable samples as
        // insufficientData, so those are only logged here. Other errors still reach the caller.
        if (error.errorCase() != LineShapeError::Case::insufficientData) throw;
        DovArerevidLogger::logger()->error("Failed to compute line area for {} due to insufficent data",
                                           line.description());
    }
    return shape;
}

// Unlike the mass-window overload, this one computes the integral every time and lets its errors
// through. A null spectrum therefore ends in an insufficientData exception.
std::shared_ptr<LineShape> LineShape::makeShape(Line& line, Chemistry::LineShapeModel model,
                                                std::vector<double> tauRange, const MassSpectrum* spectrum) {
    auto shape = make(line, model, std::move(tauRange), shiftOf(spectrum));
    shape->computeLineIntegral(line, spectrum, false);
    return shape;
}

// Splits the height of the fitted peak into the neighbours' share, stored as baseline, and the
// line's own. With 120 at the peak and neighbours adding up to 20, the line gets amplitude 100 and
// baseline 20.
void LineShape::updateLineAmplitude(Line* line, MassSpectrum* spectrum) {
    if (!spectrum) return;
    const std::vector<double> peak{timeOfFlightAtPeak() + spectrum->shiftParameter()};
    const auto neighbours = neighbourProfile(line, spectrum, peak, {5.0, 5.0}, false);
    if (!line || neighbours.empty()) return;
    const float baseline = float(neighbours.front());
    line->setAmplitude(amplitudeAtPeak() - baseline, baseline, spectrum);
    line->updateLineShape(spectrum);
}

// Moves the peak but keeps the window at the same spectrum times. The window is stored as
// multiples of the peak's time of flight, so it has to be expressed anew once the peak has moved.
void LineShape::reanchorWindow(Line* line, double time, MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter,
                               int filterDepth, const std::map<int, float>& qualityThresholds) {
    if (!spectrum) return;
    const double shift = spectrum->shiftParameter();
    // Taken before the peak moves, because the same stored multiples would give different times
    // afterwards.
    auto window = *timeRange(std::optional(shift));
    // Without a line the peak stays, and so does the window.
    if (!line) return;
    // The old fit belongs to the old peak. Once its flag is cleared, updateSpectrumArea also stops
    // before it could write the fitted peak time back to the line.
    clearFitAndUpdateAbundances(*line, spectrum);
    try {
        line->setTimeAtPeak(time, spectrum, filter, filterDepth, qualityThresholds);
    } catch (const std::exception&) {
        // Every failure to place the peak becomes this one error. By then the fit is already
        // cleared, while the stored window has not been replaced.
        throw LineShapeError::shapeDataAssignmentFailed();
    }
    const double tof = timeOfFlightAtPeak();
    // With no shift, a window of 9 to 11 µs around a peak moved from 10 to 12.5 µs changes from
    // 0.9...1.1 to 0.72...0.88.
    for (double& t : window)
        t = (t - shift) / tof;
    setTauRangeValue(std::move(window));
}

// ---- window conversions ----

std::optional<double> LineShape::timeAtTimeOfFlight(double timeOfFlight, const MassSpectrum* spectrum) const {
    if (!spectrum) return std::nullopt;
    // Spectrum times are times of flight plus the shift, so without a spectrum there is no answer.
    return timeOfFlight + spectrum->shiftParameter();
}
std::optional<double> LineShape::timeAtTau(double tau, const MassSpectrum* spectrum) const {
    return time(tau, shiftOf(spectrum));
}
std::optional<std::vector<double>> LineShape::timesAtTaus(const std::vector<double>& taus,
                                                          const MassSpectrum* spectrum) const {
    return times(std::optional(taus), shiftOf(spectrum));
}
std::optional<double> LineShape::massAtTau(double tau, const MassSpectrum* spectrum) const {
    // Only the stretch is needed, because tau is relative to a time of flight from which the shift
    // is already gone.
    return massAtTau(tau, stretchOf(spectrum));
}
std::optional<std::vector<double>> LineShape::massesAtTaus(const std::vector<double>& taus,
                                                           const MassSpectrum* spectrum) const {
    return massesAtTaus(std::optional(taus), stretchOf(spectrum));
}
std::optional<std::vector<double>> LineShape::massRange(const MassSpectrum* spectrum) const {
    return massesAtTaus(tauRange(), spectrum);
}
std::optional<double> LineShape::tauAtTime(double time, const MassSpectrum* spectrum) const {
    return tau(time, shiftOf(spectrum));
}
std::optional<std::vector<double>> LineShape::tausAtTimes(const std::vector<double>& times,
                                                          const MassSpectrum* spectrum) const {
    return taus(times, shiftOf(spectrum));
}
std::optional<double> LineShape::tauAtMass(double mass, const MassSpectrum* spectrum) const {
    return tauAtMass(mass, stretchOf(spectrum));
}
std::optional<std::vector<double>> LineShape::tausAtMasses(const std::vector<double>& masses,
                                                           const MassSpectrum* spectrum) const {
    if (!spectrum) return std::nullopt;
    // Called without a shift, so these are times of flight and can be divided by the peak's. Time
    // grows with the square root of mass: for a peak at mass 100, mass 121 lies at tau 1.1.
    auto result = TimeOfFlight::times(masses, spectrum->stretchParameter());
    const double tof = timeOfFlightAtPeak();
    for (auto& t : result)
        t /= tof;
    return result;
}
std::optional<std::vector<double>> LineShape::timesOfFlightAtTimes(const std::vector<double>& times,
                                                                   const MassSpectrum* spectrum) const {
    if (!spectrum) return std::nullopt;
    auto result = times;
    for (auto& t : result)
        t -= spectrum->shiftParameter();
    return result;
}
std::optional<std::vector<double>> LineShape::timeRange(const MassSpectrum* spectrum) const {
    return timeRange(shiftOf(spectrum));
}
std::optional<std::vector<double>> LineShape::ringingTimeRange(const MassSpectrum* spectrum) const {
    return ringingRange(shiftOf(spectrum));
}
std::optional<std::vector<double>> LineShape::tausAtFWHM(const Line& line, const MassSpectrum* spectrum) const {
    const auto times = line.timesAtFWHM();
    // Half-maximum times that were reset to 0 and 0 fail the strict comparison, so a line without
    // a measured width gives no result.
    if (!spectrum || times.size() < 2 || !(times[0] < times[1])) return std::nullopt;
    return taus(times, shiftOf(spectrum));
}
double LineShape::tauWidthAtFWHM(const Line& line, const MassSpectrum* spectrum) const {
    const auto factors = tausAtFWHM(line, spectrum);
    // A width of 0 means that no half-maximum times are known, not that the line is infinitely
    // narrow.
    return factors ? (*factors)[1] - (*factors)[0] : 0;
}
std::optional<std::vector<double>> LineShape::timesOfFlightAtFWHM(const Line& line,
                                                                  const MassSpectrum* spectrum) const {
    const auto factors = tausAtFWHM(line, spectrum);
    if (!factors) return std::nullopt;
    // No shift is passed here, which keeps the result in times of flight instead of spectrum
    // times.
    return times(*factors);
}

// Takes spectrum times, not times of flight; the shift goes along so that the conversion can
// remove it. Anything but two times, or no spectrum, throws.
void LineShape::setTauRange(const std::vector<double>& times, const MassSpectrum* spectrum) {
    if (times.size() != 2 || !spectrum) throw LineShapeError::failedToSetTauRange();
    setTauRange(std::optional(times), std::optional(spectrum->shiftParameter()));
}

void LineShape::setTauRangeFromMasses(const std::vector<double>& masses, const MassSpectrum* spectrum) {
    if (masses.size() != 2 || !spectrum) throw LineShapeError::failedToSetTauRange();
    // The shift is included because setTauRange expects spectrum times.
    const auto times = TimeOfFlight::times(masses, spectrum->shiftParameter(), spectrum->stretchParameter());
    setTauRange(times, spectrum);
}

// Sets the window by offsets from the mass at the line's peak. A missing line is ignored, while
// wrong offsets or a missing spectrum throw.
void LineShape::setTauRangeFromMassOffsets(const std::vector<double>& massOffsets, const Line* line,
                                           const MassSpectrum* spectrum) {
    if (!line) return;
    if (massOffsets.size() != 2 || !spectrum) throw LineShapeError::failedToSetTauRange();
    // Clamped at zero before squaring, as a peak earlier than the shift would otherwise turn into
    // a positive mass. A ratio of 10 gives mass 100, and offsets of -0.5 and 0.5 then give 99.5 to
    // 100.5.
    const double x = std::max(line->timeAtPeak() - spectrum->shiftParameter(), 0.0) / spectrum->stretchParameter();
    const double mass = x * x;
    setTauRangeFromMasses({std::max(mass + massOffsets[0], 0.0), mass + massOffsets[1]}, spectrum);
}

void LineShape::setTimeOfFlightLimitsAround(const std::vector<double>& massOffsets, std::optional<double> mass,
                                            const MassSpectrum* spectrum) {
    // The offsets must lie on either side of zero. The negated comparisons also refuse NaN. Unlike
    // the setters above, this one returns quietly when its input does not fit.
    if (massOffsets.size() != 2 || !(massOffsets[0] < 0) || !(massOffsets[1] > 0) || !mass) return;
    // The lower end stops at mass 0: mass 0.3 with offsets of -0.5 and 0.5 gives 0 to 0.8. A
    // negative mass can leave the upper end below that, which the next check catches.
    const std::vector<double> window{std::max(*mass + massOffsets[0], 0.0), *mass + massOffsets[1]};
    if (!(window[1] > window[0]) || !spectrum) return;
    setTimeOfFlightLimits(TimeOfFlight::times(window, spectrum->shiftParameter(), spectrum->stretchParameter()),
                          std::optional(spectrum->shiftParameter()));
}

} // namespace DovArerevid
