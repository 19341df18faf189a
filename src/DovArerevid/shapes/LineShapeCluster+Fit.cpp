// The joint fit of a cluster: the sum of one profile per member fitted to the
// spectrum's samples in the cluster's window (without background and the
// other lines' profiles), the fitted vector cut into one block per member,
// and every member's measures afterwards.

#include <thread>

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "Support/core/concurrency/Progress+Stream.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace DovArerevid {

namespace {

using Kind = Chemistry::LineShapeModel::Kind;
using NumericalMethods::doubleDescription;

} // namespace

// Turns an exception into a status message on the subject. The detached thread of
// fitAndMeasureWithProgress needs this because it has no caller to throw to.
void LineShapeCluster::reportCaughtError(std::exception_ptr error) const {
    processingStatusSubject_->send(LineShapeProcessingStatus::caughtError(std::move(error)));
}

// Reads the samples of the window, then subtracts the background and after it the profiles of
// lines outside the cluster. Times come back as recorded; the shift to time of flight is left to
// the caller. A null spectrum, an interval without exactly two entries and a window without
// samples all end in insufficientData.
LineShapeCluster::FittingData LineShapeCluster::fittingData(const std::vector<double>& interval,
                                                            const MassSpectrum* spectrum) const {
    const auto log = DovArerevidLogger::logger();
    std::optional<WaveformSamples> samples;
    if (spectrum && interval.size() == 2) samples = spectrum->waveformData(interval);
    if (!samples) {
        // The interval is in seconds and the message in microseconds, so 1.25e-5 is reported as
        // 12.5. An empty interval is printed with zeros instead of touching front() or back().
        const std::string message = "No data for interval (" +
                                    doubleDescription((interval.empty() ? 0 : interval.front()) * 1e6) + "...(" +
                                    doubleDescription((interval.empty() ? 0 : interval.back()) * 1e6) + "\u00b5s";
        log->error("{}", message);
        throw LineShapeError::insufficientData(message);
    }
    FittingData data{std::move(samples->times), std::move(samples->amplitudes)};
    // The background is evaluated at the recorded times, before any shift. Failures here get their
    // own error kind, while errors from neighbourProfiles below pass through unwrapped.
    try {
        if (const auto background = spectrum->background())
            data.amplitudes = background->subtracted(data.amplitudes, data.times);
    } catch (const std::exception&) {
        log->error("Failed to remove background from waveform");
        throw LineShapeError::backgroundRemovalFailed("Failed to remove background from waveform");
    }
    const auto others = neighbourProfiles(data.times, spectrum);
    // The subtraction runs in double and is narrowed to float only when stored.
    for (size_t k = 0; k < data.amplitudes.size() && k < others.size(); ++k)
        data.amplitudes[k] = float(double(data.amplitudes[k]) - others[k]);
    return data;
}

// Adds up, at the given recorded times, the profiles of fitted lines that don't belong to this
// cluster. The result has one entry per time and stays all zeros without a spectrum or fitted
// neighbours. Since unfitted neighbours are left out, the samples a cluster is fitted to depend on
// which other lines were fitted before it.
std::vector<double> LineShapeCluster::neighbourProfiles(const std::vector<double>& times,
                                                        const MassSpectrum* spectrum) const {
    std::vector<double> sum(times.size(), 0.0);
    if (!spectrum) return sum;
    // Fitted parameters refer to time of flight, so the shift parameter is taken off before a
    // model is evaluated. Callers must pass unshifted times, or the shift would be removed twice.
    std::vector<double> timesOfFlight(times.size());
    for (size_t k = 0; k < times.size(); ++k)
        timesOfFlight[k] = times[k] - spectrum->shiftParameter();
    // Members are excluded by id: subtracting their earlier fit would remove the very signal that
    // is about to be fitted.
    const auto ids = linesUUID();
    for (const auto& line : spectrum->lines()) {
        if (!line || std::find(ids.begin(), ids.end(), line->id()) != ids.end()) continue;
        const auto shape = line->lineShape();
        if (!shape || !shape->isFitted()) continue;
        // A fitted shape without parameters has nothing to contribute.
        const auto parameters = shape->shapeFitParameter();
        if (!parameters) continue;
        // Each neighbour is evaluated with its own shape model, which may differ from the
        // cluster's. One failing profile aborts the whole sum, so no partly corrected data reaches
        // the fit.
        try {
            const auto values = shape->shapeModel().profile(timesOfFlight, *parameters);
            for (size_t k = 0; k < sum.size() && k < values.size(); ++k)
                sum[k] += values[k];
        } catch (const std::exception& error) {
            throw LineShapeError::dontKnowYet(std::string("Should not have issued that error: ") + error.what());
        }
    }
    return sum;
}

void LineShapeCluster::fitJointProfile(const std::vector<double>& x, const std::vector<double>& y,
                                       Chemistry::LineShapeNoiseModel noiseModel, const Lines& lines, double noiseLevel,
                                       double countsPerUnit) {
    // The null token selects the synchronous path, which sends no status messages and doesn't
    // reset the progress.
    fitJointProfile(x, y, noiseModel, lines, noiseLevel, countsPerUnit, nullptr);
}

// Despite its name this blocks until the fit is done, which is what makes passing the address of
// the local token valid.
void LineShapeCluster::fitJointProfileAsync(const std::vector<double>& x, const std::vector<double>& y,
                                            Chemistry::LineShapeNoiseModel noiseModel, const Lines& lines,
                                            double noiseLevel, double countsPerUnit, std::stop_token stop) {
    fitJointProfile(x, y, noiseModel, lines, noiseLevel, countsPerUnit, &stop);
}

void LineShapeCluster::fitJointProfile(const std::vector<double>& x, const std::vector<double>& y,
                                       Chemistry::LineShapeNoiseModel noiseModel, const Lines& lines, double noiseLevel,
                                       double countsPerUnit, const std::stop_token* stop) {
    const auto log = DovArerevidLogger::logger();
    // Cleared before any early return or throw, so a fit that doesn't complete can't leave the
    // cluster marked as fitted with an old chi-square.
    setIsFitted(false);
    setClusterFitChi2(0);
    const auto current = progress();
    // Dereferences the token, so call it only when stop is non-null. It fills the progress up on
    // success, cancellation and failure alike, which releases observers waiting for completion;
    // the finished message is held back once a stop was requested.
    const auto finish = [&] {
        current->setCompletedUnitCount(current->totalUnitCount());
        if (!stop->stop_requested())
            processingStatusSubject_->send(LineShapeProcessingStatus::finishedProcessing(nullptr));
    };
    if (stop) {
        // A reused progress starts again from nothing.
        current->setCompletedUnitCount(0);
        current->setTotalUnitCount(102);
        processingStatusSubject_->send(LineShapeProcessingStatus::startedProcessing(current));
    }
    const auto model = shapeModel();
    if (model.kind() == Kind::none) {
        if (stop) finish();
        return;
    }
    // The order of this list fixes the layout of the whole fit: parameter infos are joined in it
    // and the fitted vector is cut up in it again. Every member must have a line shape, as the
    // pointer is used unchecked.
    const auto memberLines = members(lines);
    LineShape::ParameterInfos infos;
    for (const auto& member : memberLines) {
        const auto own = member->lineShape()->shapeFitParameterInfo();
        infos.insert(infos.end(), own.begin(), own.end());
    }
    if (stop) {
        // Last check before the model takes over the token. Cancelling here returns normally,
        // without an exception, so callers have to look at isFitted().
        if (stop->stop_requested()) {
            processingStatusSubject_->send(LineShapeProcessingStatus::canceledProcessing(nullptr));
            finish();
            return;
        }
        current->advance(1);
    }
    const std::vector<double> count{double(memberLines.size())};
    const auto failure = [&](const std::exception& error) {
        log->error("MPFit failed - {}", error.what());
        return LineShapeError::fitFailed(std::string("MPFit failed - ") + error.what());
    };
    try {
        // Both branches yield the same kind of result; get() waits for the asynchronous one inside
        // the try block, so its errors reach the handlers below.
        const auto result =
            stop
                ? model.fitAsync(x, y, noiseModel, noiseLevel, countsPerUnit, infos, count, false, current, *stop).get()
                : model.fit(x, y, noiseModel, noiseLevel, countsPerUnit, infos, count, false, current);
        if (log->should_log(spdlog::level::debug))
            log->debug("fit a: {}", NumericalMethods::doublesDescription(result.parameters));
        // Each member owns p consecutive entries. With p = 5, the third member (i = 2) takes
        // entries 10 up to but not including 15, from the values and from the errors alike.
        const auto p = size_t(model.parameterCount());
        for (size_t i = 0; i < memberLines.size(); ++i) {
            const auto shape = memberLines[i]->lineShape();
            const auto begin = std::ptrdiff_t(i * p), end = std::ptrdiff_t(i * p + p);
            const std::vector<double> parameters(result.parameters.begin() + begin, result.parameters.begin() + end);
            shape->setShapeFitParameter(parameters);
            shape->setShapeFitParameterSigma(
                std::vector<double>(result.parameterErrors.begin() + begin, result.parameterErrors.begin() + end));
            shape->setIsFitted(true);
            shape->setDidFit(true);
            // The members were fitted together, so the one reduced chi-square describes the joint
            // fit and not a single line.
            if (const auto cluster = memberLines[i]->shapeCluster()) {
                cluster->setIsFitted(true);
                cluster->setClusterFitChi2(result.reducedChiSquare);
            }
            // If the model finds no peak, the shape keeps the peak time and amplitude it had
            // before.
            if (const auto peak = model.peak(parameters, 1e-15)) {
                shape->setTimeOfFlightAtPeakValue(peak->first);
                shape->setAmplitudeAtPeakValue(float(peak->second));
            }
        }
    } catch (const LineShapeError&) {
        throw;
    } catch (const std::exception& error) {
        // The error is logged and built first, then the progress is completed, and only then does
        // the exception leave.
        const auto thrown = failure(error);
        if (stop) finish();
        throw thrown;
    }
    if (stop) {
        current->advance(1);
        finish();
    }
}

void LineShapeCluster::fitAndMeasure(Chemistry::LineShapeNoiseModel noiseModel, MassSpectrum* spectrum,
                                     double countsPerUnit, double voltage) {
    fitAndMeasure(noiseModel, spectrum, countsPerUnit, voltage, nullptr);
}

void LineShapeCluster::fitAndMeasureAsync(Chemistry::LineShapeNoiseModel noiseModel, MassSpectrum* spectrum,
                                          double countsPerUnit, double voltage, std::stop_token stop) {
    fitAndMeasure(noiseModel, spectrum, countsPerUnit, voltage, &stop);
}

// Runs the whole chain: interval, corrected samples, joint fit, then the measures of each member.
// A model of kind none returns quietly before any data is read, leaving the cluster unfitted.
void LineShapeCluster::fitAndMeasure(Chemistry::LineShapeNoiseModel noiseModel, MassSpectrum* spectrum,
                                     double countsPerUnit, double voltage, const std::stop_token* stop) {
    const auto log = DovArerevidLogger::logger();
    setIsFitted(false);
    setClusterFitChi2(0);
    if (shapeModel().kind() == Kind::none) return;
    // Without a two-entry mass window there is no fitting interval.
    const auto interval = massRange().size() == 2 ? fittingInterval(spectrum) : std::nullopt;
    if (!interval) {
        log->error("spectrum object undefined");
        throw LineShapeError::insufficientData("spectrum object undefined");
    }
    const auto data = fittingData(*interval, spectrum);
    // At least five samples are required: four are rejected, five go on to the fit.
    if (data.times.size() <= 4) {
        const std::string message = "data points within fitting interval (" + doubleDescription((*interval)[0] * 1e6) +
                                    "...(" + doubleDescription((*interval)[1] * 1e6) + "\u00b5s are not enough";
        log->error("{}", message);
        throw LineShapeError::insufficientData(message);
    }
    // Dereferencing is fine here because fittingData has already thrown for a null spectrum.
    const double shift = spectrum->shiftParameter();
    // The model works on time of flight and in double. A sample recorded at 20.5 µs with a shift
    // of 0.5 µs enters the fit at 20.0 µs.
    std::vector<double> x(data.times.size()), y(data.amplitudes.begin(), data.amplitudes.end());
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = data.times[k] - shift;
    const auto lines = spectrum->lines();
    fitJointProfile(x, y, noiseModel, lines, spectrum->rmsNoise(), countsPerUnit, stop);
    // A stop before the fit leaves no new parameters to measure. If the stop arrives after the
    // results were stored, the measures are still computed, so they match the new fit.
    if (stop && stop->stop_requested() && !isFitted()) return;
    const auto memberLines = members(lines);
    // Each stage runs over all members before the next begins. Abundances are computed over an
    // isotopologue group, which may hold several members, so their areas and integrals have to be
    // up to date first.
    for (const auto& member : memberLines)
        member->lineShape()->updateAreaMeasures(*member, spectrum, voltage);
    for (const auto& member : memberLines)
        member->lineShape()->computeLineIntegral(*member, spectrum, false);
    for (const auto& member : memberLines)
        member->lineShape()->computeAbundances(spectrum->isotopologueGroup(member.get()));
}

// Starts the fit on its own thread and returns at once with a stream of completed fractions. The
// cluster must be owned by a shared_ptr, since shared_from_this() is used.
Support::AsyncStream<double> LineShapeCluster::fitAndMeasureWithProgress(Chemistry::LineShapeNoiseModel noiseModel,
                                                                         std::shared_ptr<MassSpectrum> spectrum,
                                                                         double countsPerUnit, double voltage) {
    Support::AsyncStream<double> stream;
    auto continuation = stream.continuation();
    // Each launch watches a progress of its own: one left complete by an
    // earlier fit would end the new stream at once.
    const auto current = Support::Progress::make();
    // Has to happen before the thread starts, because fitJointProfile picks up its progress
    // through progress().
    setProgress(current);
    // The cluster stores the subscription, so a strong pointer in its callback would form a cycle
    // and keep the cluster alive.
    std::weak_ptr<LineShapeCluster> weak = weak_from_this();
    auto subscription =
        std::make_shared<Support::Cancellable>(Support::observeFractionCompleted(*current, continuation, [weak] {
            if (auto cluster = weak.lock()) cluster->setProgressSubscription(nullptr);
        }));
    // If the stream has already ended, the callback that clears the subscription has nothing left
    // to react to, so it isn't stored.
    if (!continuation.isFinished()) setProgressSubscription(std::move(subscription));
    // The thread is detached and may outlive the caller, so it shares ownership of both cluster
    // and spectrum.
    std::thread([cluster = shared_from_this(), spectrum = std::move(spectrum), noiseModel, countsPerUnit, voltage,
                 continuation] {
        // An exception escaping a thread function would terminate the program, so everything is
        // caught and sent as a status.
        try {
            cluster->fitAndMeasureAsync(noiseModel, spectrum.get(), countsPerUnit, voltage);
        } catch (...) {
            cluster->reportCaughtError(std::current_exception());
        }
        // Ends the stream on every path, including a model of kind none, where the progress never
        // moves.
        continuation.finish();
    }).detach();
    return stream;
}

} // namespace DovArerevid
