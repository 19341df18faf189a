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

namespace {

std::optional<double> shiftOf(const MassSpectrum* spectrum) {
    return spectrum ? std::optional(spectrum->shiftParameter()) : std::nullopt;
}
std::optional<double> stretchOf(const MassSpectrum* spectrum) {
    return spectrum ? std::optional(spectrum->stretchParameter()) : std::nullopt;
}

} // namespace

Chemistry::LineShapeModel Line::shapeModel() const { return lineShape()->shapeModel(); }
void Line::setShapeModel(Chemistry::LineShapeModel model) { lineShape()->setShapeModelValue(model); }
bool Line::isRingingFitted() const { return lineShape()->isRingingFitted(); }
void Line::setIsRingingFitted(bool fitted) { lineShape()->setIsRingingFitted(fitted); }
std::vector<double> Line::ringingRange() const { return lineShape()->ringingRange(); }
void Line::setRingingRange(std::vector<double> range) { lineShape()->setRingingRange(std::move(range)); }

std::optional<std::vector<double>> Line::ringingInterval() const {
    auto range = ringingRange();
    if (range.size() != 2) return std::nullopt;
    return range;
}

std::vector<double> Line::tauSpan() const { return lineShape()->timeOfFlightRange(); }

std::optional<std::vector<double>> Line::tauAtFWHM(std::optional<double> offset) const {
    const auto times = timesAtFWHM();
    if (!offset || times.size() < 2 || !(times[0] < times[1])) return std::nullopt;
    const double p = lineShape()->timeOfFlightAtPeak();
    const double inverse = 1 / p;
    const double start = -*offset / p;
    return std::vector<double>{times[0] * inverse + start, times[1] * inverse + start};
}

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
    lineShape()->setTauRange(massOffsets, mass(shift, stretch), shift, stretch);
}

void Line::limitPeakTime(const std::vector<double>& massOffsets, std::optional<double> shift,
                         std::optional<double> stretch) {
    lineShape()->setTimeOfFlightLimits(massOffsets, std::optional(mass(shift, stretch)), shift, stretch);
}

float Line::clusterPeakAmplitude(const LineList& lines) const { return lineShape()->clusterAmplitude(*this, lines); }

namespace {

// The new window of a clustered line as masses, imposed on the whole cluster.
void propagateToCluster(const Line& line, const MassSpectrum* spectrum) {
    const auto cluster = line.shapeCluster();
    if (!cluster || !spectrum) return;
    cluster->apply(line.tauMasses(spectrum->stretchParameter()), spectrum);
}

} // namespace

void Line::setTauRangeFromTimes(const std::optional<std::vector<double>>& times, const MassSpectrum* spectrum) {
    if (!times || !spectrum || times->size() != 2) throw LineShapeError::failedToSetTauRange();
    const double shift = spectrum->shiftParameter();
    const auto shape = lineShape();
    const double p = shape->timeOfFlightAtPeak();
    const double inverse = 1 / p;
    const double start = -shift / p;
    shape->setTauRangeValue({(*times)[0] * inverse + start, (*times)[1] * inverse + start});
    propagateToCluster(*this, spectrum);
}

void Line::setTauRangeFromMasses(const std::optional<std::vector<double>>& masses, const MassSpectrum* spectrum) {
    if (!masses || !spectrum || masses->size() != 2) throw LineShapeError::failedToSetTauRange();
    const auto times = TimeOfFlight::times(*masses, spectrum->shiftParameter(), spectrum->stretchParameter());
    if (times.size() != 2) throw LineShapeError::failedToSetTauRange();
    setTauRangeFromTimes(times, spectrum);
}

void Line::setTauRangeFromMassOffsets(const std::optional<std::vector<double>>& massOffsets,
                                      const MassSpectrum* spectrum) {
    const double m = mass(spectrum);
    if (!massOffsets || massOffsets->size() != 2) throw LineShapeError::failedToSetTauRange();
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

void Line::refreshLineShape(MassSpectrum* spectrum) {
    lineShape()->clearFitAndUpdateAbundances(*this, spectrum);
    if (const auto cluster = shapeCluster()) cluster->resetFit(spectrum);
}

void Line::updateLineShape(MassSpectrum* spectrum) {
    updateTimeOfFlight(spectrum);
    lineShape()->setAmplitudeAtPeak(amplitude());
}

void Line::setTimeAtPeak(double time, MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter, int filterDepth,
                         const QualityThresholds& thresholds) {
    setTimeAtPeakValue(time);
    refreshLineShape(spectrum);
    updateLineShape(spectrum);
    updateAmplitude(spectrum, std::nullopt, std::nullopt, filter, filterDepth);
    updateQuality(spectrum, thresholds);
}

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
    if (const auto cluster = shapeCluster()) {
        cluster->fitAndMeasure(noiseModel, spectrum, countsPerUnit, voltage);
        return;
    }
    lineShape()->fitAndMeasure(*this, spectrum, noiseModel, includeLinesWithin, removeRinging, countsPerUnit, voltage);
}

void Line::updateTimeOfFlight(const MassSpectrum* spectrum) { lineShape()->updatePeakTime(this, spectrum); }

void Line::updateAbundance(const MassSpectrum* spectrum) {
    if (!spectrum) return;
    lineShape()->updateAbundances(*this, spectrum);
}

void Line::addToCluster(const std::shared_ptr<LineShapeCluster>& cluster, const MassSpectrum* spectrum) {
    if (cluster) cluster->add(shared_from_this(), spectrum);
}

void Line::removeFromCluster(const MassSpectrum* spectrum) {
    if (const auto cluster = shapeCluster()) cluster->remove(shared_from_this(), spectrum);
}

std::optional<LineList> Line::lines(const std::shared_ptr<LineShapeCluster>& cluster, const MassSpectrum* spectrum) {
    if (!cluster) return std::nullopt;
    return cluster->members(spectrum);
}

} // namespace DovArerevid
