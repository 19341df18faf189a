// The line shape's measures within a spectrum: the cleaned amplitudes of its
// window, the neighbours' profiles, the integral, the area and half-maximum
// times of the fitted profile, the temperature, the spectrum's area and the
// abundances of an isotopologue group.

#include <algorithm>
#include <cmath>

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "NumericalMethods/DoubleDescription.hpp"

namespace DovArerevid {

namespace {

using NumericalMethods::doubleDescription;

constexpr const char* getAmplitudesName =
    "LineShape.getAmplitudes(for:of:in:includeLinesWithin:clippingAmplitude:removeRinging:):";
constexpr const char* lineIntegralName = "LineShape.computeLineIntegral(of:in:removeRinging:):";

// Times are handled in seconds and shown in microseconds in the log and error messages.
std::string microseconds(double seconds) { return doubleDescription(seconds * 1e6); }

// Inverts time = shift + stretch · √mass at the line's peak. With shift 1, stretch 2 and a peak at
// 21, the root is 10 and the mass 100. A peak before the shift counts as mass 0.
double lineMass(const Line& line, const MassSpectrum& spectrum) {
    const double x = std::max(line.timeAtPeak() - spectrum.shiftParameter(), 0.0) / spectrum.stretchParameter();
    return x * x;
}

// The fitted ringing of `shape` added to (sign +1) or taken from (−1) the
// values at the relative times inside its ringing range.
template <typename T>
void applyRinging(const LineShape& shape, const std::vector<double>& timesOfFlight, std::vector<T>& values,
                  double sign) {
    if (!shape.isRingingFitted()) return;
    const auto range = shape.ringingRange();
    if (range.size() < 2) return;
    std::vector<size_t> selected;
    std::vector<double> at;
    // Both ends of the range belong to it. The indices are kept beside the times so that each
    // ringing value finds its way back: for times 1, 2, 3, 4 and range 2 to 3, indices 1 and 2 are
    // selected.
    for (size_t k = 0; k < timesOfFlight.size(); ++k)
        if (range[0] <= timesOfFlight[k] && timesOfFlight[k] <= range[1]) {
            selected.push_back(k);
            at.push_back(timesOfFlight[k]);
        }
    const auto ringing = shape.ringingAmplitudes(at);
    if (!ringing) return;
    const size_t count = std::min(ringing->size(), selected.size());
    for (size_t k = 0; k < count; ++k)
        values[selected[k]] += T(sign * double((*ringing)[k]));
}

} // namespace

// Returns times, amplitudes and baselines of equal length, with the times still in spectrum times.
// Background goes first, then the neighbours' sum, then, if asked for, this shape's own ringing.
LineShapeAmplitudes LineShape::getAmplitudes(const std::vector<double>& interval, const Line* line,
                                             const MassSpectrum* spectrum, std::array<double, 2> includeLinesWithin,
                                             std::optional<double> clippingAmplitude, bool removeRinging) {
    const auto log = DovArerevidLogger::logger();
    std::optional<WaveformSamples> samples;
    // A missing spectrum or an interval without exactly two ends is treated like an interval
    // without data and throws insufficientData.
    if (spectrum && interval.size() == 2) samples = spectrum->waveformData(interval);
    if (!samples) {
        const std::string message = " No data for interval (" + microseconds(interval.empty() ? 0 : interval.front()) +
                                    "...(" + microseconds(interval.empty() ? 0 : interval.back()) + "\u00b5s";
        log->error("{}", message);
        throw LineShapeError::insufficientData(std::string(getAmplitudesName) + "319 " + message);
    }
    LineShapeAmplitudes result;
    result.times = std::move(samples->times);
    std::vector<double> amplitudes;
    try {
        auto cleaned = samples->amplitudes;
        if (const auto background = spectrum->background()) cleaned = background->subtracted(cleaned, result.times);
        amplitudes.assign(cleaned.begin(), cleaned.end());
        // Evaluated at exactly the sample times, so that baselines and amplitudes share their
        // indices. With removeRinging set, the neighbours' ringing is part of the baseline and is
        // subtracted with it.
        result.baselines = neighbourProfile(line, spectrum, result.times, includeLinesWithin, removeRinging);
    } catch (const std::exception&) {
        const std::string message = "Failed to remove background from waveform";
        log->error("{}", message);
        throw LineShapeError::backgroundRemovalFailed(std::string(getAmplitudesName) + "384 " + message);
    }
    if (clippingAmplitude) {
        std::vector<size_t> clipped;
        // The limit applies before the neighbours are subtracted. With a limit of 100, a sample of
        // 110 over a baseline of 20 is dropped, although only 90 would remain of it.
        for (size_t k = 0; k < amplitudes.size(); ++k)
            if (amplitudes[k] > *clippingAmplitude) clipped.push_back(k);
        // Erased from the back, so that the indices still to come stay valid. Of 2 and 5, removing
        // 2 first would move the other sample to 4. All three vectors lose the same entry.
        for (auto k = clipped.rbegin(); k != clipped.rend(); ++k) {
            amplitudes.erase(amplitudes.begin() + std::ptrdiff_t(*k));
            result.times.erase(result.times.begin() + std::ptrdiff_t(*k));
            result.baselines.erase(result.baselines.begin() + std::ptrdiff_t(*k));
        }
    }
    result.amplitudes.resize(amplitudes.size());
    // The difference is formed in double and only then rounded to float.
    for (size_t k = 0; k < amplitudes.size(); ++k)
        result.amplitudes[k] = float(amplitudes[k] - result.baselines[k]);
    // Done after clipping, so that times and amplitudes still match. The spectrum cannot be null
    // here, because without one no samples would have been found.
    if (removeRinging && isRingingFitted()) {
        std::vector<double> timesOfFlight(result.times.size());
        const double shift = spectrum->shiftParameter();
        for (size_t k = 0; k < timesOfFlight.size(); ++k)
            timesOfFlight[k] = result.times[k] - shift;
        applyRinging(*this, timesOfFlight, result.amplitudes, -1.0);
    }
    return result;
}

// Adds up the fitted profiles of the other lines near this one in mass, one value per requested
// spectrum time. Without a line or spectrum the result is all zeros, so callers can subtract it
// unconditionally.
std::vector<double> LineShape::neighbourProfile(const Line* line, const MassSpectrum* spectrum,
                                                const std::vector<double>& times,
                                                std::array<double, 2> includeLinesWithin, bool includeRinging) const {
    std::vector<double> sum(times.size(), 0.0);
    if (!line || !spectrum) return sum;
    const auto ownShape = line->lineShape();
    const auto window = ownShape ? ownShape->massesAtTaus(ownShape->tauRange(), spectrum->stretchParameter())
                                 : std::optional<std::vector<double>>();
    const double shift = spectrum->shiftParameter();
    std::vector<double> timesOfFlight(times.size());
    for (size_t k = 0; k < times.size(); ++k)
        timesOfFlight[k] = times[k] - shift;
    const double mass = lineMass(*line, *spectrum);
    const double lower = mass - includeLinesWithin[0];
    double upper = mass + includeLinesWithin[1];
    // Only the upper limit grows with the line's own window. For mass 100, a reach of 5 and a
    // window up to 108, neighbours between 95 and 108 count.
    if (window && window->size() >= 2) upper = std::max((*window)[1], upper);
    const double peak = line->timeAtPeak();
    for (const auto& other : spectrum->lines()) {
        if (!other) continue;
        const auto shape = other->lineShape();
        // A line without a completed fit or without a shape model has no profile to add.
        if (!shape || !shape->isFitted() || shape->shapeModel().kind() == Chemistry::LineShapeModel::Kind::none)
            continue;
        const double otherMass = lineMass(*other, *spectrum);
        // The comparison of peak times keeps the line itself out of its own baseline; another line
        // at exactly the same time is left out too. Both mass limits are exclusive.
        if (!(otherMass > lower && otherMass < upper) || other->timeAtPeak() == peak) continue;
        std::optional<std::vector<double>> values;
        try {
            values = profile(*other, timesOfFlight, includeRinging);
        } catch (const std::exception&) {
            throw LineShapeError::dontKnowYet("Python error has been thrown which should not happen!");
        }
        if (!values) continue;
        for (size_t k = 0; k < sum.size() && k < values->size(); ++k)
            sum[k] += (*values)[k];
    }
    return sum;
}

// Evaluates the shape attached to the given line at times of flight, not spectrum times. No shape
// or no fit parameters gives nullopt, which neighbourProfile passes over.
std::optional<std::vector<double>> LineShape::profile(const Line& line, const std::vector<double>& timesOfFlight,
                                                      bool includeRinging) {
    const auto shape = line.lineShape();
    if (!shape) return std::nullopt;
    const auto parameters = shape->shapeFitParameter();
    if (!parameters) return std::nullopt;
    auto values = shape->shapeModel().profile(timesOfFlight, *parameters);
    if (includeRinging) applyRinging(*shape, timesOfFlight, values, 1.0);
    return values;
}

// Integrates the cleaned samples over the shape's window. It throws insufficientData both when the
// window is unusable, as it is without a spectrum, and when the samples cannot be had.
void LineShape::computeLineIntegral(Line& line, const MassSpectrum* spectrum, bool removeRinging) {
    const auto log = DovArerevidLogger::logger();
    const auto interval = spectrum ? timeRange(std::optional(spectrum->shiftParameter())) : std::nullopt;
    if (!interval || interval->size() < 2 || !std::isfinite((*interval)[0]) || !std::isfinite((*interval)[1]) ||
        !((*interval)[0] < (*interval)[1])) {
        const std::string text = std::string(lineIntegralName) + "400" + " Time range is illdefined";
        log->error("{}", text);
        throw LineShapeError::insufficientData(text);
    }
    LineShapeAmplitudes samples;
    try {
        samples = getAmplitudes(*interval, &line, spectrum, {5.0, 5.0}, std::nullopt, removeRinging);
    } catch (const std::exception&) {
        // Replaces the integral of an earlier run, which would otherwise survive the failure.
        // Whatever went wrong is reported as insufficientData, the one case makeShape tolerates.
        setLineIntegralValue(0);
        const std::string text = std::string(lineIntegralName) + "418" + " No data for inegration interval (" +
                                 microseconds((*interval)[0]) + "...(" + microseconds((*interval)[1]) + "\u00b5s";
        log->error("{}", text);
        throw LineShapeError::insufficientData(text);
    }
    setLineIntegral(samples.times, samples.amplitudes);
}

// Copies the measures of the fitted model to the shape and the line. The area needs no spectrum,
// but the half-maximum times need its shift and are left alone without it.
void LineShape::computeLineAreaAndTimesAtFWHM(Line* line, std::optional<double> shift) {
    if (!isFitted() || !line) return;
    const auto model = shapeModel();
    const auto parameters = shapeFitParameter();
    const auto sigmas = shapeFitParameterSigma();
    std::optional<std::array<double, 2>> area;
    try {
        area = model.area(parameters, sigmas);
    } catch (const std::exception& error) {
        throw LineShapeError::shapeMethodFailed(model, std::string("Failed to compute area: ") + error.what());
    }
    if (area) {
        // The shape keeps the area with its error, which computeAbundances needs later; the line
        // gets the area alone.
        setLineArea(std::vector<double>{(*area)[0], (*area)[1]});
        line->setArea((*area)[0]);
    }
    std::optional<std::array<double, 2>> factors;
    try {
        factors = model.relativeHalfMaximumTimes(parameters, 1e-15);
    } catch (const std::exception& error) {
        throw LineShapeError::shapeMethodFailed(model, std::string("Failed to compute TauAtFWHM: ") + error.what());
    }
    if (!factors || !shift) return;
    const double tof = timeOfFlightAtPeak();
    auto times = line->timesAtFWHM();
    // Makes room for both times, since the loop below reads the old values in order to compare
    // them.
    if (times.size() < 2) times.resize(2, 0.0);
    bool changed = false;
    for (size_t k = 0; k < 2; ++k) {
        // The factors are relative to the peak's time of flight. A factor of 0.99 at 10 µs with a
        // shift of 0.5 µs gives 10.4 µs.
        const double t = (*factors)[k] * tof + *shift;
        if (times[k] != t) {
            times[k] = t;
            changed = true;
        }
    }
    if (changed) line->setTimesAtFWHM(times);
}

// Only a fitted shape of the lte kind yields a temperature. In all other cases the line's
// temperature is set back to 0, so that no value of an earlier fit remains.
void LineShape::updateLineTemperature(Line* line, std::optional<double> shift, std::optional<double> stretch,
                                      double voltage) {
    const auto parameters = shapeFitParameter();
    if (isFitted() && shapeModel().kind() == Chemistry::LineShapeModel::Kind::lte && parameters) {
        if (!line) return;
        double mass = line->lineTypeMass();
        // A mass of 0 means that the line type gives none. The mass then follows from the peak
        // time, provided that shift and stretch are known; otherwise it stays 0.
        if (mass == 0 && shift && stretch) {
            const double x = std::max(line->timeAtPeak() - *shift, 0.0) / *stretch;
            mass = x * x;
        }
        const double temperature = shapeModel().temperature(parameters, voltage, mass).value_or(0);
        if (line->temperature() != temperature) line->setTemperature(temperature);
        return;
    }
    if (line && line->temperature() != 0) line->setTemperature(0);
}

// Sums the areas of all lines in the spectrum, so the area of a changed line must be stored before
// this runs. If this shape is fitted, the line's peak time and amplitude then follow it.
void LineShape::updateSpectrumArea(Line* line, MassSpectrum* spectrum) {
    if (!line || !spectrum) return;
    double total = 0;
    for (const auto& other : spectrum->lines())
        if (other) total += other->area();
    if (total != spectrum->spectrumArea()) spectrum->setSpectrumArea(total);
    if (!isFitted()) return;
    const double peak = timeOfFlightAtPeak() + spectrum->shiftParameter();
    // Differences of up to 1e-10 s are treated as rounding and leave the stored time as it is.
    if (std::abs(line->timeAtPeak() - peak) > 1e-10) line->setTimeAtPeakValue(peak);
    const float amplitude = amplitudeAtPeak();
    if (line->amplitude() != amplitude) line->setAmplitudeValue(amplitude);
}

// The area has to be written to the line before updateSpectrumArea adds up the lines. Without a
// spectrum the area is still computed, while the half-maximum times and the spectrum's area are
// skipped.
void LineShape::updateAreaMeasures(Line& line, MassSpectrum* spectrum, double voltage) {
    const auto shift = spectrum ? std::optional(spectrum->shiftParameter()) : std::nullopt;
    const auto stretch = spectrum ? std::optional(spectrum->stretchParameter()) : std::nullopt;
    computeLineAreaAndTimesAtFWHM(&line, shift);
    updateLineTemperature(&line, shift, stretch, voltage);
    updateSpectrumArea(&line, spectrum);
}

// Gives each isotopologue its share of the group's total area. Types with an abundance of 0.01 or
// less are left out of the sum and receive no share.
void LineShape::computeAbundances(const std::optional<IsotopologueGroup>& group) {
    if (!group) return;
    // A lone member is the whole group, so this shape gets abundance 1 with error 0, whatever its
    // area.
    if (group->size() == 1) {
        setAbundance(std::vector<double>{1.0, 0.0});
        return;
    }
    double sum = 0, squaredErrors = 0;
    for (const auto& [type, line] : *group) {
        if (!(type.abundance > 0.01)) continue;
        const auto shape = line ? line->lineShape() : nullptr;
        const auto area = shape ? shape->lineArea() : std::nullopt;
        // One counted member without a positive area would make the other shares too large, so the
        // whole group is cleared. A member without a line or shape has the same effect.
        if (!area || area->size() < 2 || !((*area)[0] > 0)) {
            clearAbundances(group);
            return;
        }
        sum += (*area)[0];
        squaredErrors += (*area)[1] * (*area)[1];
    }
    // The errors are added in quadrature. If no type counts, sum is 0 and this is NaN, but the
    // loop below then skips every entry as well.
    const double relativeError = std::sqrt(squaredErrors) / sum;
    for (const auto& [type, line] : *group) {
        if (!(type.abundance > 0.01) || !line) continue;
        const auto shape = line->lineShape();
        // Read without a check, because the first loop has already returned if any counted member
        // lacked an area.
        const auto area = *shape->lineArea();
        const double a = area[0] / sum;
        const double e = area[1] / area[0];
        // For areas 75 ± 3 and 25 ± 4 the total is 100 ± 5, a relative error of 0.05. The first
        // member gets 0.75, with an error of 0.75 · √(0.05² + 0.04²), about 0.048.
        shape->setAbundance(std::vector<double>{a, a * std::sqrt(relativeError * relativeError + e * e)});
    }
}

// Reaches every member that has a line and a shape, including the types too rare to count in
// computeAbundances.
void LineShape::clearAbundances(const std::optional<IsotopologueGroup>& group) {
    if (!group) return;
    for (const auto& entry : *group)
        if (entry.second)
            if (const auto shape = entry.second->lineShape()) shape->setAbundance(std::nullopt);
}

void LineShape::updateAbundances(Line& line, const MassSpectrum* spectrum) {
    // Without a spectrum there is no group, and the stored abundances stay as they are.
    computeAbundances(spectrum ? spectrum->isotopologueGroup(&line) : std::nullopt);
}

// Returns shape and line to the state before a fit. Without a line nothing is reset, not even the
// shape's own values.
void LineShape::resetMeasures(Line* line) {
    if (!line) return;
    box_.modifyAll([](Fields& f) {
        f.values.isFitted = false;
        f.values.lineArea.reset();
        f.values.lineAreaCorrected.reset();
        f.values.abundance.reset();
        f.values.abundanceCorrected.reset();
    });
    if (line->area() != 0) line->setArea(0);
    const auto times = line->timesAtFWHM();
    // Two zeros are the mark for no width, which tausAtFWHM recognises. The line's setters are
    // called only where a value really changes.
    if (std::any_of(times.begin(), times.end(), [](double t) { return t != 0; })) line->setTimesAtFWHM({0.0, 0.0});
    if (line->temperature() != 0) line->setTemperature(0);
}

// The reset comes first, because the two steps after it depend on it: the abundances are worked
// out without the old area, and the spectrum's total no longer contains it.
void LineShape::clearFitAndUpdateAbundances(Line& line, MassSpectrum* spectrum) {
    resetMeasures(&line);
    computeAbundances(spectrum ? spectrum->isotopologueGroup(&line).value_or(IsotopologueGroup{})
                               : IsotopologueGroup{});
    updateSpectrumArea(&line, spectrum);
}

double LineShape::relativeLineArea(const MassSpectrum* spectrum) const {
    const auto area = lineArea();
    if (!area || area->empty() || !spectrum) return 0;
    const double total = spectrum->spectrumArea();
    // The line's share of the spectrum's area: 25 of 200 gives 0.125. A total of 0 gives 0 instead
    // of a division by zero.
    return total > 0 ? (*area)[0] / total : 0;
}

void LineShape::updatePeakTime(const Line* line, const MassSpectrum* spectrum) {
    // A missing line or spectrum is handed on as an empty value, so it is left to
    // setTimeOfFlightAtPeak to deal with it.
    setTimeOfFlightAtPeak(line ? std::optional(line->timeAtPeak()) : std::nullopt,
                          spectrum ? std::optional(spectrum->shiftParameter()) : std::nullopt);
}

void LineShape::shiftRinging(double delta) {
    box_.modifyAll([&](Fields& f) {
        auto& range = f.values.ringingRange;
        if (range.size() == 2) {
            range[0] += delta;
            range[1] += delta;
        }
        auto& parameters = f.values.ringingFitParameters;
        // Only the second parameter moves with the range; the others stay as fitted. Without a
        // valid ringing fit, just the range is moved.
        if (f.values.isRingingFitted && parameters && parameters->size() > 1) (*parameters)[1] += delta;
    });
}

} // namespace DovArerevid
