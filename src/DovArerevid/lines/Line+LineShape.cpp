// A line's members on its own line shape: the shape's fields, the reduced
// time scale τ = (t − shift) / p of the shape's peak time p, the fit window,
// and the operations that keep shape and cluster in step with the line
// within its spectrum.

#include <algorithm>
#include <cmath>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"

namespace DovArerevid {

Chemistry::LineShapeModel Line::shapeModel() const { return lineShape()->shapeModel(); }
void Line::setShapeModel(Chemistry::LineShapeModel model) { lineShape()->setShapeModelValue(model); }
bool Line::isRingingFitted() const { return lineShape()->isRingingFitted(); }
void Line::setIsRingingFitted(bool fitted) { lineShape()->setIsRingingFitted(fitted); }
std::vector<double> Line::ringingRange() const { return lineShape()->ringingRange(); }
// The field as given; the shape's own setter keeps only ascending pairs.
void Line::setRingingRange(std::vector<double> range) { lineShape()->setRingingRangeValue(std::move(range)); }

// Callers get either exactly two bounds or nothing. An empty field, meaning no interval has been
// set, therefore never reaches them as a range to index.
std::optional<std::vector<double>> Line::ringingInterval() const {
    auto range = ringingRange();
    if (range.size() != 2) return std::nullopt;
    return range;
}

std::vector<double> Line::tauSpan() const { return lineShape()->timeOfFlightRange(); }

// Computes τ = t / p − offset / p for both half-maximum times. With p = 20, offset 2 and times
// {21.9, 22.1} the result is {0.995, 1.005}. Without an offset, or unless the first two times
// ascend, there is no result, so a line whose width has not been measured gives nullopt rather
// than an empty or reversed interval.
std::optional<std::vector<double>> Line::tauAtFWHM(std::optional<double> offset) const {
    const auto times = timesAtFWHM();
    if (!offset || times.size() < 2 || !(times[0] < times[1])) return std::nullopt;
    const double p = lineShape()->timeOfFlightAtPeak();
    const double inverse = 1 / p;
    const double start = -*offset / p;
    return std::vector<double>{times[0] * inverse + start, times[1] * inverse + start};
}

// The inverse of the τ scale, t = τ · p + offset: with p = 20 and offset 2, τ = 0.995 gives back
// 21.9. A missing τ or offset gives nullopt.
std::optional<double> Line::time(std::optional<double> tau, std::optional<double> offset) const {
    if (!tau || !offset) return std::nullopt;
    return *tau * lineShape()->timeOfFlightAtPeak() + *offset;
}

std::optional<std::vector<double>> Line::tauTimes(std::optional<double> offset) const {
    return lineShape()->timeRange(offset);
}

std::optional<std::vector<double>> Line::tauMasses(std::optional<double> stretch) const {
    return lineShape()->massRange(stretch);
}

// Unlike tauAtFWHM, this only subtracts the offset and does not divide by p, so the results stay
// in units of time: times {21.9, 22.1} with offset 2 become {19.9, 20.1}. The same conditions on
// the offset and on ascending times apply.
std::optional<std::vector<double>> Line::timeOffsetsAtFWHM(std::optional<double> offset) const {
    const auto times = timesAtFWHM();
    if (!offset || times.size() < 2 || !(times[0] < times[1])) return std::nullopt;
    return std::vector<double>{times[0] - *offset, times[1] - *offset};
}

std::optional<std::vector<double>> Line::times(const std::optional<std::vector<double>>& taus,
                                               std::optional<double> offset) const {
    return lineShape()->times(taus, offset);
}

void Line::setTauRange(const std::optional<std::vector<double>>& times, std::optional<double> offset) {
    lineShape()->setTauRange(times, offset);
}

void Line::setTauRangeUnlessClustered(std::vector<double> tauRange, bool unlessClustered) {
    lineShape()->setTauRange(std::move(tauRange), this, unlessClustered);
}

void Line::setTauRangeFromMasses(const std::optional<std::vector<double>>& masses, std::optional<double> shift,
                                 std::optional<double> stretch) {
    lineShape()->setTauRange(masses, shift, stretch);
}

void Line::setTauRangeFromMassOffsets(const std::optional<std::vector<double>>& massOffsets,
                                      std::optional<double> shift, std::optional<double> stretch) {
    // The offsets are relative to the line's own mass, so that mass is worked out here with the
    // same shift and stretch the shape receives. Mixing calibrations would move the centre of the
    // window away from the line.
    lineShape()->setTauRange(massOffsets, mass(shift, stretch), shift, stretch);
}

void Line::limitPeakTime(const std::vector<double>& massOffsets, std::optional<double> shift,
                         std::optional<double> stretch) {
    // As with the window from mass offsets, the centre is the line's mass under the very
    // calibration that is passed on. Here the offsets bound the peak time in the fit and leave the
    // τ window alone.
    lineShape()->setTimeOfFlightLimits(massOffsets, std::optional(mass(shift, stretch)), shift, stretch);
}

float Line::clusterPeakAmplitude(const LineList& lines) const { return lineShape()->clusterAmplitude(*this, lines); }

void Line::setShapeModel(Chemistry::LineShapeModel model, std::optional<double>, std::optional<double> stretch) {
    lineShape()->setShapeModel(std::move(model), std::nullopt, stretch);
}

namespace {

// The cluster's new mass range and, when it is an ascending pair and the
// calibration is known, the peak-time limits of the line's own fit.
void setClusterMassRange(Line& line, const std::vector<double>& massRange, std::optional<double> shift,
                         std::optional<double> stretch) {
    // The local pointer keeps the cluster alive until its range is set, and a line outside any
    // cluster is left untouched.
    const auto cluster = line.shapeCluster();
    if (!cluster) return;
    // Only the limits depend on this condition. A descending or incomplete mass range, or a
    // missing calibration value, skips them, yet the range is still handed to the cluster below.
    if (shift && stretch && massRange.size() == 2 && massRange[0] < massRange[1])
        line.lineShape()->setTimeOfFlightLimits(TimeOfFlight::times(massRange, *shift, *stretch), shift);
    cluster->setMassRange(massRange);
}

} // namespace

// For a line outside a cluster this does nothing at all, not even to its own window. For a
// clustered line the window on its own shape is set first, then the peak-time limits and the
// cluster's mass range. The offset serves as the calibration's shift in both steps.
void Line::setClusterTauRangeFromTimes(const std::optional<std::vector<double>>& times, std::optional<double> offset,
                                       const std::vector<double>& massRange, std::optional<double> stretch) {
    if (!shapeCluster()) return;
    setTauRange(times, offset);
    setClusterMassRange(*this, massRange, offset, stretch);
}

void Line::setClusterTauRangeFromMasses(const std::optional<std::vector<double>>& masses,
                                        const std::vector<double>& massRange, std::optional<double> shift,
                                        std::optional<double> stretch) {
    // The cluster is checked before the arguments, so a line outside a cluster returns quietly
    // even when the masses or the calibration are missing; a clustered one throws for the same
    // input.
    if (!shapeCluster()) return;
    if (!masses || masses->size() != 2 || !shift || !stretch) throw LineShapeError::failedToSetTauRange();
    // The masses are turned into times first, because τ is linear in time and the shape's setter
    // takes times together with the shift.
    setTauRange(TimeOfFlight::times(*masses, *shift, *stretch), shift);
    setClusterMassRange(*this, massRange, shift, stretch);
}

void Line::initialiseShapeFit(std::optional<std::vector<double>> deltaMassRange, std::optional<double> shift,
                              std::optional<double> stretch) {
    lineShape()->setUpShapeFitParameterInfo(this, std::move(deltaMassRange), shift, stretch);
}

std::optional<std::vector<double>> Line::ringingRange(std::optional<double> offset) const {
    return lineShape()->ringingRange(offset);
}
std::optional<double> Line::ringingPeriod() const { return lineShape()->ringingPeriod(); }
std::optional<double> Line::ringingDecayTime() const { return lineShape()->ringingDecayTime(); }
std::optional<std::vector<float>> Line::ringingValues(const std::vector<double>& times) const {
    // The shape is held in a local so that the fitted check and the evaluation concern the same
    // object, even if the line is given another shape in between.
    const auto shape = lineShape();
    if (!shape->isFitted()) return std::nullopt;
    return shape->ringingAmplitudes(times);
}

std::optional<LineShape::FittedProfile> Line::profileCurve(const std::optional<std::vector<double>>& interval,
                                                           std::optional<double> shift, int64_t points) const {
    // Without an interval there is no curve, and the shape is not asked.
    if (!interval) return std::nullopt;
    return lineShape()->fittedProfile(interval, shift, points);
}

// Works on samples the caller has already chosen, together with their noise level. The overload
// that takes a spectrum leaves the choice of samples to the shape instead.
void Line::fitRinging(const std::vector<float>& amplitudes, const std::vector<double>& times,
                      const std::shared_ptr<NumericalMethods::ParameterInfo>& decay,
                      const std::shared_ptr<NumericalMethods::ParameterInfo>& period, double noiseLevel, bool verbose,
                      std::stop_token stop) {
    lineShape()->fitRinging(amplitudes, times, decay, period, noiseLevel, verbose, std::move(stop));
}

std::optional<LineShape::RingingProfile> Line::ringingCurve(const std::optional<std::vector<double>>& interval,
                                                            int64_t count) const {
    return lineShape()->ringingProfile(interval, count);
}

namespace {

// The new window of a clustered line as masses, imposed on the whole cluster.
void propagateToCluster(const Line& line, const MassSpectrum* spectrum) {
    const auto cluster = line.shapeCluster();
    if (!cluster || !spectrum) return;
    // The window is read back from the line's shape and converted to masses, so the shape must
    // already hold the new window when this runs. Masses are what the members can share, since
    // each line has its own peak time p and the same τ would mean a different mass for each.
    cluster->apply(line.tauMasses(spectrum->stretchParameter()), spectrum);
}

} // namespace

// The window setters that take a spectrum all end here: mass offsets become masses, masses become
// times, and times become τ. This is also the one place among them that passes the window on to
// the cluster, so a new variant should go through this method to keep the members in step.
void Line::setTauRangeFromTimes(const std::optional<std::vector<double>>& times, const MassSpectrum* spectrum) {
    if (!times || !spectrum || times->size() != 2) throw LineShapeError::failedToSetTauRange();
    const double shift = spectrum->shiftParameter();
    // One shape supplies p and receives the window. A window divided by another shape's p would be
    // on the wrong scale.
    const auto shape = lineShape();
    const double p = shape->timeOfFlightAtPeak();
    const double inverse = 1 / p;
    const double start = -shift / p;
    // Each bound becomes t / p − shift / p. With p = 20, shift 2 and times {21, 23} the stored
    // window is {0.95, 1.05}, which brackets the peak at τ = 1. The order of the two times is not
    // checked here.
    shape->setTauRangeValue({(*times)[0] * inverse + start, (*times)[1] * inverse + start});
    propagateToCluster(*this, spectrum);
}

void Line::setTauRangeFromMasses(const std::optional<std::vector<double>>& masses, const MassSpectrum* spectrum) {
    if (!masses || !spectrum || masses->size() != 2) throw LineShapeError::failedToSetTauRange();
    const auto times = TimeOfFlight::times(*masses, spectrum->shiftParameter(), spectrum->stretchParameter());
    // The conversion must yield both bounds, otherwise the failure is reported before the shape or
    // the cluster has been changed.
    if (times.size() != 2) throw LineShapeError::failedToSetTauRange();
    setTauRangeFromTimes(times, spectrum);
}

void Line::setTauRangeFromMassOffsets(const std::optional<std::vector<double>>& massOffsets,
                                      const MassSpectrum* spectrum) {
    // Reading the mass before the null check below is harmless, because mass() returns 0 for a
    // null spectrum.
    const double m = mass(spectrum);
    if (!massOffsets || massOffsets->size() != 2) throw LineShapeError::failedToSetTauRange();
    // The lower bound is cut off at zero, as a negative mass has no time of flight. A line at mass
    // 5 with offsets {−10, 10} gets the window {0, 15}, not {−5, 15}. The upper bound is taken as
    // it comes.
    const std::vector<double> window{std::max(m + (*massOffsets)[0], 0.0), m + (*massOffsets)[1]};
    if (!spectrum) throw LineShapeError::failedToSetTauRange();
    setTauRangeFromMasses(window, spectrum);
}

void Line::limitPeakTime(const std::vector<double>& massOffsets, const MassSpectrum* spectrum) {
    limitPeakTime(massOffsets, shiftOf(spectrum), stretchOf(spectrum));
}

std::optional<std::vector<double>> Line::timeOffsetsAtFWHM(const MassSpectrum* spectrum) const {
    return timeOffsetsAtFWHM(shiftOf(spectrum));
}

// Anything that alters the line's time or amplitude comes through here, since a fit made for the
// old values no longer describes the line. Call it after the new values are stored, because the
// shape is handed the line itself. The cluster's fit is reset as well, as it covers this line
// together with its neighbours.
void Line::refreshLineShape(MassSpectrum* spectrum) {
    lineShape()->clearFitAndUpdateAbundances(*this, spectrum);
    if (const auto cluster = shapeCluster()) cluster->resetFit(spectrum);
}

// Carries the line's current peak time and amplitude over to the shape. The methods that move or
// rescale a line call it after refreshLineShape, so that the old fit is gone before the shape
// receives the new values.
void Line::updateLineShape(MassSpectrum* spectrum) {
    updateTimeOfFlight(spectrum);
    lineShape()->setAmplitudeAtPeak(amplitude());
}

// The order matters: the new time is stored first because every later step works from it. The old
// fit is then cleared, the shape brought up to date, the amplitude measured around the new time,
// and the quality assessed last from the finished state.
void Line::setTimeAtPeak(double time, MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter, int filterDepth,
                         const QualityThresholds& thresholds) {
    setTimeAtPeakValue(time);
    refreshLineShape(spectrum);
    updateLineShape(spectrum);
    updateAmplitude(spectrum, std::nullopt, std::nullopt, filter, filterDepth);
    updateQuality(spectrum, thresholds);
}

// The delta is subtracted, so a positive value moves the line to earlier times: with delta 2 a
// peak at 100 goes to 98 and half-maximum times {99.5, 100.5} go to {97.5, 98.5}. Peak, width and
// ringing must all move together. Amplitude and quality are not measured again.
void Line::shiftTime(double delta, MassSpectrum* spectrum) {
    setTimeAtPeakValue(timeAtPeak() - delta);
    auto times = timesAtFWHM();
    for (double& t : times)
        t -= delta;
    setTimesAtFWHM(std::move(times));
    refreshLineShape(spectrum);
    lineShape()->shiftRinging(delta);
    updateLineShape(spectrum);
}

void Line::setAmplitude(float newAmplitude, float newBaseline, MassSpectrum* spectrum) {
    setAmplitudeValue(newAmplitude);
    setBaseline(newBaseline);
    refreshLineShape(spectrum);
    updateLineShape(spectrum);
    lineShape()->setAmplitudeAtPeakValue(amplitude());
}

void Line::clearInfiniteAmplitude(MassSpectrum* spectrum) {
    // Infinity of either sign passes this test; finite values and NaN leave the line as it is.
    if (!std::isinf(amplitude())) return;
    setAmplitudeValue(0);
    setBaseline(0);
    setHeight(0);
    setS2n(0);
    refreshLineShape(spectrum);
}

double Line::relativeArea(const MassSpectrum* spectrum) const { return lineShape()->relativeLineArea(spectrum); }

void Line::fitLineShape(MassSpectrum* spectrum, Chemistry::LineShapeNoiseModel noiseModel,
                        std::array<double, 2> includeLinesWithin, bool removeRinging, double countsPerUnit,
                        double voltage) {
    // A clustered line is never fitted alone: the call fits the whole cluster and so affects its
    // other members too. The arguments includeLinesWithin and removeRinging have no effect on that
    // path.
    if (const auto cluster = shapeCluster()) {
        cluster->fitAndMeasure(noiseModel, spectrum, countsPerUnit, voltage);
        return;
    }
    lineShape()->fitAndMeasure(*this, spectrum, noiseModel, includeLinesWithin, removeRinging, countsPerUnit, voltage);
}

Support::AsyncStream<double> Line::fitLineShapeWithProgress(std::shared_ptr<MassSpectrum> spectrum,
                                                            Chemistry::LineShapeNoiseModel noiseModel,
                                                            std::array<double, 2> includeLinesWithin,
                                                            bool removeRinging, double countsPerUnit, double voltage) {
    if (shapeCluster()) {
        // Read again: another thread may have taken the line out meanwhile.
        const auto cluster = shapeCluster();
        if (!cluster) throw LineShapeError::insufficientData("Proper line cluster data have not been provided");
        return cluster->fitAndMeasureWithProgress(noiseModel, std::move(spectrum), countsPerUnit, voltage);
    }
    // The shape receives shared ownership of the line and of the spectrum rather than bare
    // references, since the work behind the stream can outlast this call. The line must therefore
    // itself be held by a shared_ptr, as those from make() are.
    return lineShape()->fitShapeWithProgress(shared_from_this(), std::move(spectrum), noiseModel, includeLinesWithin,
                                             removeRinging, countsPerUnit, voltage);
}

void Line::refreshShapeResults(MassSpectrum* spectrum, double voltage) {
    // For a member of a cluster this is a no-op; its own shape's measures are not recomputed here.
    if (shapeCluster()) return;
    lineShape()->updateMeasures(*this, spectrum, voltage);
}

void Line::fitRinging(MassSpectrum* spectrum, const std::shared_ptr<NumericalMethods::ParameterInfo>& decay,
                      const std::shared_ptr<NumericalMethods::ParameterInfo>& period, bool verbose,
                      std::stop_token stop) {
    lineShape()->fitLineRinging(this, spectrum, decay, period, verbose, std::move(stop));
}

void Line::updateTimeOfFlight(const MassSpectrum* spectrum) { lineShape()->updatePeakTime(this, spectrum); }

void Line::updateAbundance(const MassSpectrum* spectrum) {
    if (!spectrum) return;
    lineShape()->updateAbundances(*this, spectrum);
}

void Line::addToCluster(const std::shared_ptr<LineShapeCluster>& cluster, const MassSpectrum* spectrum) {
    // The cluster is given a shared pointer to the line, so this works only on a line that a
    // shared_ptr already owns. A null cluster is ignored.
    if (cluster) cluster->add(shared_from_this(), spectrum);
}

void Line::removeFromCluster(const MassSpectrum* spectrum) {
    // The local pointer keeps the cluster alive until remove() returns, even if the line drops its
    // own reference during the removal.
    if (const auto cluster = shapeCluster()) cluster->remove(shared_from_this(), spectrum);
}

std::optional<LineList> Line::lines(const std::shared_ptr<LineShapeCluster>& cluster, const MassSpectrum* spectrum) {
    // Nullopt means there was no cluster to ask, which a caller can tell apart from a cluster with
    // an empty member list.
    if (!cluster) return std::nullopt;
    return cluster->members(spectrum);
}

} // namespace DovArerevid
