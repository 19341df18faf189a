// The profile fit of a line shape (an asynchronous form stopped by its task's
// stop token, a blocking form stopped by cancelling the progress object),
// the evaluation of the fitted profile, the progress stream, and the ringing
// fitted after the line.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/fitting/AsyncMPFit.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "NumericalMethods/linear/Interpolation.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/concurrency/Progress+Stream.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace DovArerevid {

namespace {

using Kind = Chemistry::LineShapeModel::Kind;
using NumericalMethods::ParameterInfo;

// How a caught error of a fit is reported: the error to throw and, for
// fitter and unexpected errors, the reason of the failure reset.
struct CaughtFitError {
    bool cancelled = false;
    // When set, the caller runs finishFailedFit with it, which zeroes the stored fit. When empty,
    // the stored fit is left alone.
    std::optional<std::string> resetReason;
    std::exception_ptr error;
};

// Rethrows the caught exception so that the handlers can sort it by type, the specific types ahead
// of std::exception. Something not derived from std::exception matches no handler and leaves this
// function as it came.
CaughtFitError classify(const std::exception_ptr& caught) {
    try {
        std::rethrow_exception(caught);
    } catch (const Support::CancellationError&) {
        return {true, std::nullopt, std::make_exception_ptr(LineShapeError::cancellationError())};
    } catch (const NumericalMethods::AsyncMPFit::MPFitError& error) {
        // The asynchronous fitter's error is rebuilt as the blocking fitter's type, so both forms
        // report a failure with the same text.
        const auto text = mpFitFailureText(NumericalMethods::MPFitError(error.errorCase(), error.message()));
        return {false, text, std::make_exception_ptr(LineShapeError::fitFailed(text))};
    } catch (const NumericalMethods::MPFitError& error) {
        const auto text = mpFitFailureText(error);
        return {false, text, std::make_exception_ptr(LineShapeError::fitFailed(text))};
    } catch (const Chemistry::LineShapeModelError& error) {
        // No reset reason: an error from the model is passed on in converted form and the stored
        // parameters are kept.
        return {false, std::nullopt, std::make_exception_ptr(LineShapeError::converting(error))};
    } catch (const LineShapeError& error) {
        // The stop checks inside the try block of fitProfile throw this type, so a stop noticed
        // there arrives here and causes no reset.
        return {error.errorCase() == LineShapeError::Case::cancellationError, std::nullopt,
                std::make_exception_ptr(error)};
    } catch (const std::exception& error) {
        const auto text = std::string("Caught error - ") + error.what();
        return {false, text, std::make_exception_ptr(LineShapeError::fitFailed(text))};
    }
}

// Evenly spaced samples from first to last inclusive; one sample is the start.
std::vector<double> ramp(double first, double last, int64_t points) {
    if (points < 1) return {};
    // Filling with the start value settles the one-point case before the step is computed, which
    // would otherwise divide by 0. From 0 to 1 in 5 points the step is 0.25.
    std::vector<double> values(size_t(points), first);
    if (points == 1) return values;
    const double step = (last - first) / double(points - 1);
    for (int64_t k = 0; k < points; ++k)
        values[size_t(k)] = first + double(k) * step;
    // Adding up multiples of a rounded step can miss the end slightly, so the last sample is set
    // exactly.
    values.back() = last;
    return values;
}

} // namespace

void LineShape::startProcessing(int64_t totalUnitCount) {
    const auto current = progress();
    // The total is set before the message goes out, so a receiver that reads the progress at once
    // finds the new total.
    current->setTotalUnitCount(totalUnitCount);
    processingStatusSubject_->send(LineShapeProcessingStatus::startedProcessing(current));
}

void LineShape::finishFailedFit(const std::optional<std::string>& reason, const std::optional<std::string>& detail) {
    const auto log = DovArerevidLogger::logger();
    if (reason) log->error("Failed fit: {}", *reason);
    if (detail) log->error("Failed fit: {}", *detail);
    box_.modifyAll([](Fields& f) {
        // The arrays get the model's parameter count, filled with zeros, so their size alone does
        // not show that a fit is missing; readers must look at isFitted, which is cleared in the
        // same modification.
        const auto count = size_t(parameterCount(f.values.shapeModel));
        f.values.shapeFitParameter = std::vector<double>(count, 0.0);
        f.values.shapeFitParameterSigma = std::vector<double>(count, 0.0);
        f.values.shapeFitChi2 = 0;
        f.values.isFitted = false;
    });
    log->info("  Finish because of failed fit");
    const auto current = progress();
    // Progress runs to its end on failure too, so that whoever waits for completion is released.
    current->setCompletedUnitCount(current->totalUnitCount());
}

void LineShape::finishFit(std::stop_token stop) {
    const auto current = progress();
    DovArerevidLogger::logger()->info("  Cleaning up and finish, progress: {}/{}", current->completedUnitCount(),
                                      current->totalUnitCount());
    current->setCompletedUnitCount(current->totalUnitCount());
    // A requested stop suppresses the finished message, though progress has been completed. After
    // a failed fit without a stop the message is still sent, so it means the end of processing and
    // not success.
    if (!stop.stop_requested())
        processingStatusSubject_->send(LineShapeProcessingStatus::finishedProcessing(shared_from_this()));
}

void LineShape::fitProfile(const std::vector<double>& times, const std::vector<float>& amplitudes,
                           const std::vector<float>& baselines, Chemistry::LineShapeNoiseModel noiseModel,
                           std::optional<double> noiseLevel, std::optional<double> shift, double countsPerUnit,
                           const BaselineHandler& baselineHandler, std::stop_token stop) {
    const auto log = DovArerevidLogger::logger();
    if (!noiseLevel || !shift) {
        // Missing noise level or shift wipes the previous fit before the throw. No start message
        // has been sent at this point.
        finishFailedFit(std::nullopt, "Undefined parameters");
        throw LineShapeError::insufficientData("Undefined parameters");
    }
    // Taken before the fit, because the tau range is relative to the peak and the fit moves the
    // peak. These absolute times of flight are turned back into taus afterwards.
    const auto window = this->times(tauRange());
    const auto model = shapeModel();
    const std::string label(model.abbreviation());
    log->info("--- Attempt fit to model {} to line amplitudes ---", label);
    if (model.kind() == Kind::none) return;
    // Stopping here throws before the start message and before progress is touched, so no
    // finishing step is needed.
    if (stop.stop_requested()) throw LineShapeError::cancellationError();
    const auto current = progress();
    // A reused progress object starts again from nothing, so that a stream
    // watching this fit does not see the last fit's end.
    current->setCompletedUnitCount(0);
    // The steps in this method advance 7 and 3 units, and the fit is given the same progress
    // object. finishFit then sets the full count, whatever was reached.
    startProcessing(110);
    log->info("  Extracting line shape to fit, progress: {}/{}", current->completedUnitCount(),
              current->totalUnitCount());
    processingStatusSubject_->send(LineShapeProcessingStatus::willPerform("Extracting line amplitudes for fitting..."));
    // The fitter takes doubles, so the float samples are copied. The three arrays must match point
    // by point, since the baseline is later interpolated over x.
    std::vector<double> x(times.size()), y(amplitudes.begin(), amplitudes.end()), b(baselines.begin(), baselines.end());
    for (size_t k = 0; k < times.size(); ++k)
        x[k] = times[k] - *shift;
    current->advance(7);
    if (stop.stop_requested()) {
        finishFit(stop);
        throw LineShapeError::cancellationError();
    }
    log->info("  Fit line shape to {} profile, progress: {}/{}", label, current->completedUnitCount(),
              current->totalUnitCount());
    processingStatusSubject_->send(
        LineShapeProcessingStatus::willPerform("Fit line shape to " + label + " profile...."));
    try {
        // The get() waits for the asynchronous fit, so this method blocks its own thread until the
        // fit ends. The stop token goes into the fit as well, and errors of the fit surface here.
        const auto result = model
                                .fitAsync(x, y, noiseModel, *noiseLevel, countsPerUnit, shapeFitParameterInfo(),
                                          std::nullopt, false, current, stop)
                                .get();
        // A result that arrives after a stop is dropped before any stored value changes.
        if (stop.stop_requested()) throw LineShapeError::cancellationError();
        log->info("  Apply fit results, progress: {}/{}", current->completedUnitCount(), current->totalUnitCount());
        // Parameters, errors and the fitted flag change in one modification, so the flag is not
        // raised separately from the parameters it vouches for.
        box_.modifyAll([&](Fields& f) {
            f.values.shapeFitParameter = result.parameters;
            f.values.shapeFitParameterSigma = result.parameterErrors;
            f.values.isFitted = true;
        });
        // Without a peak from the model, the former peak time and amplitude stay and the baseline
        // handler is not called.
        if (const auto peak = model.peak(result.parameters, 1e-15)) {
            if (baselineHandler && !x.empty())
                baselineHandler(float(NumericalMethods::Interpolation::quadratic(b, x, peak->first)));
            // The plain value setters are used on purpose: setTimeOfFlightAtPeak would move the
            // parameters just fitted, and setAmplitudeAtPeak would rescale the amplitude limits.
            setTimeOfFlightAtPeakValue(peak->first);
            setAmplitudeAtPeakValue(float(peak->second));
        }
        setDidFit(true);
        setShapeFitChi2(result.reducedChiSquare);
        const double tof = timeOfFlightAtPeak();
        if (window.size() == tauRange().size()) {
            std::vector<double> taus(window.size());
            // Dividing the old window by the new peak time keeps the window in place while the
            // peak moves. A window of 9.9 to 10.1 µs with the peak fitted at 10.05 µs becomes
            // about 0.985 to 1.005.
            for (size_t k = 0; k < window.size(); ++k)
                taus[k] = window[k] / tof;
            setTauRangeValue(taus);
        }
        // By now the results are stored, and a stop does not undo them: classify gives a
        // cancellation no reset reason. Only the reporting changes, from a finished message to an
        // error.
        if (stop.stop_requested()) throw LineShapeError::cancellationError();
        current->advance(3);
        finishFit(stop);
    } catch (...) {
        const auto caught = classify(std::current_exception());
        // The reset comes first, so that a receiver of the finished message from finishFit already
        // sees the cleared fit. The error is thrown last, after progress has been completed.
        if (caught.resetReason) finishFailedFit(caught.resetReason, std::nullopt);
        finishFit(stop);
        std::rethrow_exception(caught.error);
    }
}

void LineShape::fitProfileBlocking(const std::vector<double>& times, const std::vector<float>& amplitudes,
                                   const std::vector<float>& baselines, Chemistry::LineShapeNoiseModel noiseModel,
                                   std::optional<double> noiseLevel, std::optional<double> shift, double countsPerUnit,
                                   const BaselineHandler& baselineHandler) {
    const auto log = DovArerevidLogger::logger();
    if (!noiseLevel || !shift) {
        finishFailedFit(std::nullopt, "Undefined parameters");
        throw LineShapeError::insufficientData("Undefined parameters");
    }
    const auto window = this->times(tauRange());
    const auto model = shapeModel();
    const std::string label(model.abbreviation());
    log->info("--- Attempt fit to model {} to line amplitudes ---", label);
    if (model.kind() == Kind::none) return;
    const auto current = progress();
    // Asking has a side effect: each true answer sends the cancelled message, so the caller must
    // return straight away. Cancellation found by this check ends the method with a plain return,
    // where fitProfile throws.
    const auto cancelled = [&] {
        if (!current->isCancelled()) return false;
        processingStatusSubject_->send(LineShapeProcessingStatus::canceledProcessing(shared_from_this()));
        return true;
    };
    startProcessing(114);
    if (cancelled()) return;
    log->info("  Extracting line shape to fit, progress: {}", current->completedUnitCount());
    processingStatusSubject_->send(LineShapeProcessingStatus::willPerform("Extracting line amplitudes for fitting..."));
    current->advance(7);
    std::vector<double> x(times.size()), y(amplitudes.begin(), amplitudes.end()), b(baselines.begin(), baselines.end());
    for (size_t k = 0; k < times.size(); ++k)
        x[k] = times[k] - *shift;
    current->advance(3);
    if (cancelled()) return;
    log->info("  Fit line shape to {} profile, progress: {}", label, current->completedUnitCount());
    processingStatusSubject_->send(
        LineShapeProcessingStatus::willPerform("Fit line shape to " + label + " profile...."));
    try {
        // There is no stop token in this form; the progress object passed along is also what
        // carries a cancellation.
        const auto result = model.fit(x, y, noiseModel, *noiseLevel, countsPerUnit, shapeFitParameterInfo(),
                                      std::nullopt, false, current);
        // Checked before the results are applied, so a cancelled fit leaves the earlier parameters
        // and peak in place.
        if (cancelled()) return;
        log->info("  Apply fit results, progress: {}", current->completedUnitCount());
        box_.modifyAll([&](Fields& f) {
            f.values.shapeFitParameter = result.parameters;
            f.values.shapeFitParameterSigma = result.parameterErrors;
            f.values.isFitted = true;
        });
        if (const auto peak = model.peak(result.parameters, 1e-15)) {
            if (baselineHandler && !x.empty())
                baselineHandler(float(NumericalMethods::Interpolation::quadratic(b, x, peak->first)));
            setTimeOfFlightAtPeakValue(peak->first);
            setAmplitudeAtPeakValue(float(peak->second));
        }
        setDidFit(true);
        setShapeFitChi2(result.reducedChiSquare);
    } catch (...) {
        const auto caught = classify(std::current_exception());
        if (caught.resetReason) finishFailedFit(caught.resetReason, std::nullopt);
        // This form sends no finished message after an error. A cancellation thrown by the fit
        // itself leaves here as an error, unlike one noticed by the check above.
        std::rethrow_exception(caught.error);
    }
    if (cancelled()) return;
    const double tof = timeOfFlightAtPeak();
    std::vector<double> taus(window.size());
    for (size_t k = 0; k < window.size(); ++k)
        taus[k] = window[k] / tof;
    setTauRangeValue(taus);
    current->advance(3);
    log->info("  Cleaning up and finish, progress: {}", current->completedUnitCount());
    processingStatusSubject_->send(LineShapeProcessingStatus::finishedProcessing(shared_from_this()));
    current->setCompletedUnitCount(current->totalUnitCount());
}

std::optional<LineShape::FittedProfile> LineShape::fittedProfile(const std::optional<std::vector<double>>& interval,
                                                                 std::optional<double> shift, int64_t points) const {
    const auto parameters = shapeFitParameter();
    // The array must have exactly the model's number of parameters, otherwise the profile cannot
    // be evaluated. Whether the shape is fitted at all is tested in the blocking form.
    if (!parameters || int64_t(parameters->size()) != parameterCount(shapeModel())) return std::nullopt;
    return fittedProfileBlocking(interval, shift, points);
}

std::optional<LineShape::FittedProfile>
LineShape::fittedProfileBlocking(const std::optional<std::vector<double>>& interval, std::optional<double> shift,
                                 int64_t points) const {
    const auto parameters = shapeFitParameter();
    if (!isFitted() || !parameters || !interval || interval->size() != 2 || !shift) return std::nullopt;
    FittedProfile result;
    // The interval is in measured time and the model works in time of flight, so the shift is
    // removed from both ends.
    result.timesOfFlight = ramp((*interval)[0] - *shift, (*interval)[1] - *shift, points);
    std::vector<double> values;
    try {
        values = shapeModel().profile(result.timesOfFlight, *parameters);
    } catch (const std::exception& error) {
        throw LineShapeError::converting(error);
    }
    // Amplitudes and times are scaled by the stored peak, so a peak taken from this same fit lies
    // at about tau 1 with amplitude 1.
    const float scale = 1.0f / amplitudeAtPeak();
    const double tauScale = 1.0 / timeOfFlightAtPeak();
    result.amplitudes.resize(values.size());
    for (size_t k = 0; k < values.size(); ++k)
        result.amplitudes[k] = float(values[k]) * scale;
    result.taus.resize(result.timesOfFlight.size());
    for (size_t k = 0; k < result.taus.size(); ++k)
        result.taus[k] = result.timesOfFlight[k] * tauScale;
    // The largest element of an empty range cannot be dereferenced, so without samples the maximum
    // keeps its initial value.
    if (!result.amplitudes.empty())
        result.maximum = *std::max_element(result.amplitudes.begin(), result.amplitudes.end());
    return result;
}

std::optional<std::vector<float>> LineShape::fittedAmplitudes(const std::vector<double>& timesOfFlight) const {
    const auto parameters = shapeFitParameter();
    if (!isFitted() || timesOfFlight.empty() || !parameters) return std::nullopt;
    try {
        // Takes times with the shift already removed and returns the model's own amplitudes, not
        // divided by the peak as in fittedProfile.
        const auto values = shapeModel().profile(timesOfFlight, *parameters);
        return std::vector<float>(values.begin(), values.end());
    } catch (const std::exception& error) {
        throw LineShapeError::converting(error);
    }
}

std::optional<float> LineShape::fittedAmplitude(double timeOfFlight) const {
    const auto parameters = shapeFitParameter();
    if (!isFitted() || !parameters) return std::nullopt;
    try {
        return float(shapeModel().value(timeOfFlight, *parameters));
    } catch (const std::exception& error) {
        throw LineShapeError::converting(error);
    }
}

void LineShape::progressFractions(Support::AsyncStream<double>::Continuation continuation) {
    // The end handler holds the shape weakly, so that a subscription stored in the shape does not
    // keep that shape alive in a circle.
    std::weak_ptr<LineShape> weak = weak_from_this();
    auto subscription =
        std::make_shared<Support::Cancellable>(Support::observeFractionCompleted(*progress(), continuation, [weak] {
            if (auto shape = weak.lock()) shape->setProgressSubscription(nullptr);
        }));
    // The stream may end while it is being subscribed. Its end handler could then have run already
    // and would not come back to clear a subscription stored afterwards.
    if (!continuation.isFinished()) setProgressSubscription(std::move(subscription));
}

// ---- ringing ----

std::vector<double> LineShape::ringingModel(const std::vector<double>& times, const std::vector<double>& p) {
    std::vector<double> values(times.size(), 0.0);
    // Five parameters are read by position: amplitude, start time, decay time, frequency and
    // phase. A shorter array gives zeros instead of reading past its end.
    if (p.size() < 5) return values;
    const double omega = 2 * std::numbers::pi * p[3];
    const double decay = -1.0 / p[2];
    for (size_t k = 0; k < times.size(); ++k) {
        const double u = times[k] - p[1];
        // A cosine under an exponential decay. With amplitude 2, start 0, decay time 1, frequency
        // 0.5 and phase 0, time 1 gives 2 · e⁻¹ · cos(π), about -0.74. Nothing is cut off before
        // the start time, where the exponential exceeds 1.
        values[k] = p[0] * std::exp(u * decay) * std::cos(omega * u - p[4]);
    }
    return values;
}

std::vector<std::shared_ptr<ParameterInfo>>
LineShape::ringingParameterInfos(const std::shared_ptr<ParameterInfo>& decay,
                                 const std::shared_ptr<ParameterInfo>& period, double maxAmplitude) const {
    const auto free = [](double value) {
        ParameterInfo::Arguments arguments;
        arguments.value = value;
        return ParameterInfo::make(arguments);
    };
    std::shared_ptr<ParameterInfo> frequency;
    if (period) {
        ParameterInfo::Arguments arguments;
        // The model fits a frequency while the caller gives a period, so the value and both limits
        // are inverted.
        arguments.value = 1.0 / period->value();
        arguments.fixed = period->fixed();
        arguments.limited = period->limited();
        const auto limits = period->limits();
        arguments.limits = {1.0 / limits[0], 1.0 / limits[1]};
        // Inverting reverses the order of positive limits: periods of 10 and 20 ns give 1e8 and
        // 5e7 Hz, which must be swapped to put the lower one first.
        if (arguments.limits[0] > arguments.limits[1]) std::swap(arguments.limits[0], arguments.limits[1]);
        frequency = ParameterInfo::make(arguments);
    } else {
        // Without a given period the fit starts at a frequency whose reciprocal is 1.7e-08 s.
        frequency = free(58823529.4117647);
    }
    // The order must match the positions ringingModel reads. A decay info from the caller goes in
    // as the same object, not as a copy.
    return {free(maxAmplitude), free(timeOfFlightAtPeak()), decay ? decay : free(8.5e-08), frequency, free(0)};
}

void LineShape::fitRinging(const std::vector<float>& amplitudes, const std::vector<double>& times,
                           const std::shared_ptr<ParameterInfo>& decay, const std::shared_ptr<ParameterInfo>& period,
                           double noiseLevel, bool verbose, std::stop_token stop) {
    const auto range = ringingRange();
    // Without a rising range nothing is fitted, and an earlier ringing result stays valid because
    // the flag is cleared only after this test.
    if (range.size() != 2 || !(range[0] < range[1])) return;
    // Cleared before the work starts, so that a stopped or failed fit leaves the ringing unfitted,
    // and the readers below return nothing even though old parameters may still be stored.
    setIsRingingFitted(false);
    const std::vector<double> errors(amplitudes.size(), noiseLevel);
    double maximum = 0;
    // Ringing swings to both sides of zero, so the starting amplitude is the largest absolute
    // value. It stays 0 for empty input.
    for (const float a : amplitudes)
        maximum = std::max(maximum, double(std::abs(a)));
    const auto infos = ringingParameterInfos(decay, period, maximum);
    if (stop.stop_requested()) throw LineShapeError::cancellationError();
    const auto log = DovArerevidLogger::logger();
    try {
        NumericalMethods::MPFit fitter([](const std::vector<double>& x, const std::vector<double>& p,
                                          const std::optional<std::vector<double>>&) { return ringingModel(x, p); });
        const std::vector<double> y(amplitudes.begin(), amplitudes.end());
        const auto result =
            fitter.fitData(times, y, errors, std::nullopt, infos, std::nullopt, verbose, 10, 1e-10, 1e-10, 1e-10);
        // The fitter is not given the stop token, so a stop during the fit takes effect only here,
        // before anything is stored.
        if (stop.stop_requested()) throw LineShapeError::cancellationError();
        // Infinite or NaN parameters are logged and not stored. No error is thrown in that case,
        // so callers must check the fitted flag.
        if (std::all_of(result.parameters.begin(), result.parameters.end(),
                        [](double v) { return std::isfinite(v); })) {
            setRingingFitParameters(result.parameters);
            setIsRingingFitted(true);
            if (log->should_log(spdlog::level::debug))
                log->debug("Ringing fit parameters: {}", NumericalMethods::doublesDescription(result.parameters));
        } else {
            log->error("Infinite ringing fit parameters: {}", NumericalMethods::doublesDescription(result.parameters));
        }
    } catch (const LineShapeError&) {
        // Passes the cancellation thrown inside the try block on unchanged, ahead of the general
        // handler, which would report it as a failed fit.
        throw;
    } catch (const NumericalMethods::MPFitError& error) {
        log->error("MPFit failed - {}", error.what());
        throw LineShapeError::fitFailed(mpFitFailureText(error));
    } catch (const std::exception& error) {
        log->error("Caught error - {}", error.what());
        throw LineShapeError::fitFailed(std::string("Caught error - ") + error.what());
    }
}

std::optional<LineShape::RingingProfile> LineShape::ringingProfile(const std::optional<std::vector<double>>& interval,
                                                                   int64_t points) const {
    const auto parameters = ringingFitParameters();
    if (!interval || !isRingingFitted() || !parameters || interval->size() != 2) return std::nullopt;
    RingingProfile result;
    // The interval is sampled as given, with no shift removed, so it must be on the same time axis
    // as the times passed to fitRinging.
    result.times = ramp((*interval)[0], (*interval)[1], points);
    const auto values = ringingModel(result.times, *parameters);
    result.values.assign(values.begin(), values.end());
    return result;
}

std::optional<std::vector<float>> LineShape::ringingAmplitudes(const std::vector<double>& times) const {
    const auto parameters = ringingFitParameters();
    if (!isRingingFitted() || times.empty() || !parameters) return std::nullopt;
    const auto values = ringingModel(times, *parameters);
    return std::vector<float>(values.begin(), values.end());
}

void LineShape::setRingingRange(const std::vector<double>& range) {
    // A range that is not two rising values is ignored and the former one stays.
    if (range.size() == 2 && range[0] < range[1]) setRingingRangeValue(range);
}

std::optional<double> LineShape::ringingPeriod() const {
    const auto parameters = ringingFitParameters();
    if (!isRingingFitted() || !parameters || parameters->size() < 5) return std::nullopt;
    // The fit stores a frequency, so the period is its reciprocal: 5e7 Hz gives 20 ns.
    return 1.0 / (*parameters)[3];
}

std::optional<double> LineShape::ringingDecayTime() const {
    const auto parameters = ringingFitParameters();
    if (!isRingingFitted() || !parameters || parameters->size() < 5) return std::nullopt;
    return (*parameters)[2];
}

std::optional<std::vector<double>> LineShape::validRingingRange() const {
    auto range = ringingRange();
    // Only the number of values is tested here, not their order.
    if (range.size() != 2) return std::nullopt;
    return range;
}

std::optional<std::vector<double>> LineShape::ringingRange(std::optional<double> offset) const {
    const auto range = ringingRange();
    if (!offset || range.size() != 2) return std::nullopt;
    // Both ends move by the same offset, so the width stays the same; a missing offset gives no
    // range instead of the unmoved one.
    return std::vector<double>{range[0] + *offset, range[1] + *offset};
}

} // namespace DovArerevid
