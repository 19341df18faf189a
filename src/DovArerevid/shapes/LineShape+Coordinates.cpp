// The line shape's coordinates, its fit window, the constraints of its time,
// amplitude and temperature parameters, and its small derived values.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"

namespace DovArerevid {

namespace {

using Kind = Chemistry::LineShapeModel::Kind;
using NumericalMethods::doubleDescription;

} // namespace

// Tau is a time of flight as a fraction of the peak's, so the peak sits at tau 1. These two forms
// work on times with the shift already removed; the overloads that take a shift work on measured
// times.
double LineShape::time(double tau) const { return timeOfFlightAtPeak() * tau; }
double LineShape::tau(double timeOfFlight) const { return timeOfFlight / timeOfFlightAtPeak(); }

std::vector<double> LineShape::times(const std::vector<double>& taus) const {
    const double p = timeOfFlightAtPeak();
    std::vector<double> out;
    out.reserve(taus.size());
    for (double t : taus)
        out.push_back(t * p);
    return out;
}

std::vector<double> LineShape::taus(const std::vector<double>& timesOfFlight) const {
    // One division serves the whole array. Multiplying by the rounded inverse can differ from
    // tau() in the last digit, so the two should not be compared for exact equality.
    const double inverse = 1 / timeOfFlightAtPeak();
    std::vector<double> out;
    out.reserve(timesOfFlight.size());
    for (double x : timesOfFlight)
        out.push_back(x * inverse);
    return out;
}

std::optional<double> LineShape::time(double tau, std::optional<double> shift) const {
    // An absent shift gives no result instead of counting as 0. With a peak at 10 µs and a shift
    // of 1 µs, tau 1.01 is the measured time 11.1 µs.
    if (!shift) return std::nullopt;
    return timeOfFlightAtPeak() * tau + *shift;
}

std::optional<std::vector<double>> LineShape::times(const std::optional<std::vector<double>>& taus,
                                                    std::optional<double> shift) const {
    if (!taus || !shift) return std::nullopt;
    const double p = timeOfFlightAtPeak();
    std::vector<double> out;
    for (double t : *taus)
        out.push_back(t * p + *shift);
    return out;
}

std::optional<double> LineShape::tau(double time, std::optional<double> shift) const {
    if (!shift) return std::nullopt;
    return (time - *shift) / timeOfFlightAtPeak();
}

std::optional<std::vector<double>> LineShape::taus(const std::vector<double>& times,
                                                   std::optional<double> shift) const {
    if (!shift) return std::nullopt;
    const double p = timeOfFlightAtPeak();
    std::vector<double> out;
    for (double t : times)
        out.push_back((t - *shift) / p);
    return out;
}

std::optional<double> LineShape::tauAtMass(double mass, std::optional<double> stretch) const {
    if (!stretch) return std::nullopt;
    // No shift is needed: stretch · √m is already the time of flight, which is what tau is a
    // fraction of.
    return *stretch * std::sqrt(mass) / timeOfFlightAtPeak();
}

std::optional<std::vector<double>> LineShape::tausAtMasses(const std::optional<std::vector<double>>& masses,
                                                           std::optional<double> stretch) const {
    if (!masses || !stretch) return std::nullopt;
    const double p = timeOfFlightAtPeak();
    std::vector<double> out;
    for (double m : *masses)
        out.push_back(*stretch * std::sqrt(m) / p);
    return out;
}

std::optional<double> LineShape::massAtTau(double tau, std::optional<double> stretch) const {
    if (!stretch) return std::nullopt;
    // The shift passed is 0 because tau times the peak's time of flight has none in it. A product
    // at or below 0 gives mass 0.
    return TimeOfFlight::mass(timeOfFlightAtPeak() * tau, 0, *stretch);
}

std::optional<std::vector<double>> LineShape::massesAtTaus(const std::optional<std::vector<double>>& taus,
                                                           std::optional<double> stretch) const {
    if (!taus || !stretch) return std::nullopt;
    const double p = timeOfFlightAtPeak();
    std::vector<double> out;
    for (double t : *taus)
        out.push_back(TimeOfFlight::mass(t * p, 0, *stretch));
    return out;
}

std::optional<double> LineShape::massAtPeak(std::optional<double> stretch) const {
    if (!stretch) return std::nullopt;
    return TimeOfFlight::mass(timeOfFlightAtPeak(), 0, *stretch);
}

std::optional<std::vector<double>> LineShape::timeRange(std::optional<double> shift) const {
    return times(tauRange(), shift);
}

std::vector<double> LineShape::timeOfFlightRange() const { return times(tauRange()); }

std::optional<std::vector<double>> LineShape::massRange(std::optional<double> stretch) const {
    return massesAtTaus(tauRange(), stretch);
}

std::optional<std::vector<double>> LineShape::massOffsets(std::optional<double> stretch) const {
    auto masses = massRange(stretch);
    if (!masses) return std::nullopt;
    // Getting past the check means the stretch was present, so massAtPeak has a value to
    // dereference too. Mass goes with the square of tau, so offsets are lopsided: tau 0.9 to 1.1
    // around mass 100 gives masses 81 and 121, offsets -19 and 21.
    const double peak = *massAtPeak(stretch);
    for (double& m : *masses)
        m -= peak;
    return masses;
}

std::optional<std::vector<double>> LineShape::tausOfTimeInterval(const std::optional<std::vector<double>>& interval,
                                                                 std::optional<double> shift) const {
    // The negated comparison turns away equal and reversed bounds and also NaN, for which every
    // ordering test is false.
    if (!interval || interval->size() < 2 || !((*interval)[0] < (*interval)[1]) || !shift) return std::nullopt;
    return taus(*interval, shift);
}

double LineShape::tauWidthOfTimeInterval(const std::optional<std::vector<double>>& interval,
                                         std::optional<double> shift) const {
    const auto t = tausOfTimeInterval(interval, shift);
    // The shift cancels in the difference, but it must still be present: 0 is the answer for a
    // missing shift as well as for an unusable interval.
    return t ? (*t)[1] - (*t)[0] : 0;
}

std::optional<std::vector<double>> LineShape::timeOfFlightInterval(const std::optional<std::vector<double>>& interval,
                                                                   std::optional<double> shift) const {
    // Going through tau and back keeps the interval checks in one place. Apart from rounding, the
    // result is the interval less the shift.
    const auto t = tausOfTimeInterval(interval, shift);
    if (!t) return std::nullopt;
    return times(*t);
}

float LineShape::amplitude(float normalized) const { return amplitudeAtPeak() * normalized; }

float LineShape::normalizedAmplitude(float value, std::optional<float> peak) const {
    // A peak given by the caller takes the place of the shape's own amplitude, so values can be
    // scaled to another reference.
    return value / peak.value_or(amplitudeAtPeak());
}

std::vector<float> LineShape::normalizedAmplitudes(const std::vector<float>& values, std::optional<float> peak) const {
    const float factor = 1 / peak.value_or(amplitudeAtPeak());
    std::vector<float> out;
    out.reserve(values.size());
    for (float v : values)
        out.push_back(v * factor);
    return out;
}

std::vector<float> LineShape::normalizedAmplitudes(const std::vector<double>& values, std::optional<float> peak) const {
    // The factor and the products stay in double and are narrowed to float only when stored,
    // unlike the float overload.
    const double factor = 1 / double(peak.value_or(amplitudeAtPeak()));
    std::vector<float> out;
    out.reserve(values.size());
    for (double v : values)
        out.push_back(float(v * factor));
    return out;
}

void LineShape::setTauRange(const std::optional<std::vector<double>>& times, std::optional<double> shift) {
    // Unusable input throws here, while the limit setters further down return silently and keep
    // what they had.
    if (!times || times->size() != 2 || !shift) throw LineShapeError::failedToSetTauRange();
    const double p = timeOfFlightAtPeak();
    // The window is stored relative to the current peak, so the peak must be set first. With a
    // peak at 10 µs and a shift of 1 µs, times 10.9 and 11.1 µs become 0.99 and 1.01. The order of
    // the two times is not checked.
    setTauRangeValue({((*times)[0] - *shift) / p, ((*times)[1] - *shift) / p});
}

void LineShape::setTauRange(const std::optional<std::vector<double>>& masses, std::optional<double> shift,
                            std::optional<double> stretch) {
    if (!masses || masses->size() != 2 || !shift || !stretch) throw LineShapeError::failedToSetTauRange();
    // The shift is added by the calibration and taken off again by the time form, so both calls
    // must get the same one.
    setTauRange(TimeOfFlight::times(*masses, *shift, *stretch), shift);
}

void LineShape::setTauRange(const std::optional<std::vector<double>>& massOffsets, double mass,
                            std::optional<double> shift, std::optional<double> stretch) {
    if (!massOffsets || massOffsets->size() != 2 || !shift || !stretch) throw LineShapeError::failedToSetTauRange();
    // The lower mass stops at 0 because the square root of a negative mass is NaN. Mass 0.5 with
    // offsets -1 and 1 gives the window 0 to 1.5.
    const std::vector<double> masses{std::max(mass + (*massOffsets)[0], 0.0), mass + (*massOffsets)[1]};
    setTauRange(masses, shift, stretch);
}

std::shared_ptr<NumericalMethods::ParameterInfo> LineShape::timeOfFlightInfo() const {
    const auto model = shapeModel();
    // A model of kind none has no time-of-flight parameter to look up. The bounds test below
    // covers a parameter list that is empty or shorter than the model's index, so callers must
    // expect null.
    if (model.kind() == Kind::none) return nullptr;
    const auto infos = shapeFitParameterInfo();
    const auto index = size_t(model.tofIndex());
    return index < infos.size() ? infos[index] : nullptr;
}

std::shared_ptr<NumericalMethods::ParameterInfo> LineShape::amplitudeInfo() const {
    const auto model = shapeModel();
    if (model.kind() == Kind::none) return nullptr;
    const auto infos = shapeFitParameterInfo();
    const auto index = size_t(model.amplitudeIndex());
    return index < infos.size() ? infos[index] : nullptr;
}

std::shared_ptr<NumericalMethods::ParameterInfo> LineShape::temperatureInfo() const {
    // Only the lte model has a temperature, at parameter index 1; temperature() reads the fitted
    // value from the same index, so the two must change together.
    if (shapeModel().kind() != Kind::lte) return nullptr;
    const auto infos = shapeFitParameterInfo();
    return infos.size() > 1 ? infos[1] : nullptr;
}

bool LineShape::isTimeOfFlightInfoSound() const {
    const auto info = timeOfFlightInfo();
    // A missing info counts as not sound, so a model without the parameter answers false.
    return info && info->isSound();
}
bool LineShape::isAmplitudeInfoSound() const {
    const auto info = amplitudeInfo();
    return info && info->isSound();
}
bool LineShape::isTemperatureInfoSound() const {
    const auto info = temperatureInfo();
    return info && info->isSound();
}

void LineShape::applyMidpointRule(NumericalMethods::ParameterInfo& info) {
    const auto limited = info.limited();
    const auto limits = info.limits();
    const double v = info.value();
    // Only a limit that is switched on can reject the value, but the midpoint is taken from both.
    // With limits 2 and 6, a value of 7 becomes 4, while a value equal to a limit stays.
    if ((limited[0] && v < limits[0]) || (limited[1] && v > limits[1])) info.setValue((limits[0] + limits[1]) * 0.5);
}

void LineShape::setTimeOfFlightLimits(const std::vector<double>& times, std::optional<double> shift) {
    if (times.size() != 2 || !(times[0] < times[1]) || !shift) return;
    const auto info = timeOfFlightInfo();
    if (!info) return;
    // The info holds times of flight, so the shift comes off the measured times. The value is
    // checked after the new limits are in place, since the midpoint rule reads them from the info.
    info->setLimits({times[0] - *shift, times[1] - *shift});
    applyMidpointRule(*info);
}

void LineShape::setTimeOfFlightLimits(const std::vector<double>& masses, std::optional<double> shift,
                                      std::optional<double> stretch) {
    if (masses.size() != 2 || !(masses[0] < masses[1]) || !shift || !stretch) return;
    setTimeOfFlightLimits(TimeOfFlight::times(masses, *shift, *stretch), shift);
}

void LineShape::setTimeOfFlightLimits(const std::vector<double>& massOffsets, std::optional<double> mass,
                                      std::optional<double> shift, std::optional<double> stretch) {
    // The offsets must lie strictly on both sides of 0, so that the window holds the mass itself.
    if (massOffsets.size() != 2 || !(massOffsets[0] < 0 && 0 < massOffsets[1]) || !mass) return;
    const std::vector<double> window{std::max(*mass + massOffsets[0], 0.0), *mass + massOffsets[1]};
    // Stopping the lower bound at 0 can close the window: mass -3 with offsets -1 and 2 gives 0
    // and -1, and the limits stay as they were.
    if (!(window[0] < window[1]) || !shift || !stretch) return;
    setTimeOfFlightLimits(TimeOfFlight::times(window, *shift, *stretch), shift);
}

void LineShape::setTemperatureLimits(std::array<double, 2> limits) {
    const auto info = temperatureInfo();
    if (!info) return;
    info->setLimits(limits);
    applyMidpointRule(*info);
}

void LineShape::resetAmplitudeLimits() {
    const auto info = amplitudeInfo();
    if (!info) return;
    const auto limits = info->limits();
    const double peak = amplitudeAtPeak();
    // Limits that hold the peak strictly between them are kept. Otherwise they become 0 to ten
    // times the peak: a peak of 50 with limits 0 and 40 gets 0 and 500. The info's value is not
    // touched.
    if (limits[0] < peak && peak < limits[1] && limits[1] != 0) return;
    info->setLimits({0, 10 * peak});
}

void LineShape::setAmplitudeAtPeak(std::optional<float> amplitude) {
    // Read before the new amplitude is stored, because the limits are scaled by the ratio of new
    // to old.
    const float old = amplitudeAtPeak();
    if (!amplitude || *amplitude == old) return;
    setAmplitudeAtPeakValue(*amplitude);
    const auto info = amplitudeInfo();
    if (!info) return;
    info->setValue(*amplitude);
    if (old == 0 && *amplitude != 0) {
        // Limits scaled from 0 stay 0: open them to [0, 10·|A|] instead.
        info->setLimits({0, 10 * std::fabs(double(*amplitude))});
        return;
    }
    // Limits keep their proportion to the amplitude: going from 100 to 50 turns limits 0 and 1000
    // into 0 and 500. A new amplitude of 0 uses factor 1, since scaling by 0 would collapse both
    // limits to 0.
    const double factor = *amplitude != 0 ? double(*amplitude) / double(old) : 1.0;
    const auto limits = info->limits();
    info->setLimits({limits[0] * factor, limits[1] * factor});
}

void LineShape::setTimeOfFlightAtPeak(std::optional<double> time, std::optional<double> shift) {
    if (!time || !shift) return;
    const double x = *time - *shift;
    // Moves smaller than 0.1 ns count as no move, and leave the peak, the fit and the limits
    // alone.
    if (std::fabs(x - timeOfFlightAtPeak()) < 1e-10) return;
    setTimeOfFlightAtPeakValue(x);
    if (isFitted()) {
        if (auto parameters = shapeFitParameter()) {
            try {
                shapeModel().moveToTimeOfFlight(x, parameters, 1e-15);
                setShapeFitParameter(parameters);
            } catch (const std::exception& error) {
                // The parameters are stored as far as the model changed them, and the peak keeps
                // its new time, but the throw skips the update of the parameter info below.
                setShapeFitParameter(parameters);
                throw LineShapeError::converting(error);
            }
        }
    }
    if (const auto info = timeOfFlightInfo()) {
        // The tau range is a set of fractions and was not changed, so with the new peak it yields
        // a window that has moved along. A range of 0.99 to 1.01 with the peak now at 20 µs gives
        // limits 19.8 and 20.2 µs.
        const auto window = times(tauRange());
        info->setValue(x);
        if (window.size() >= 2) info->setLimits({window[0], window[1]});
    }
}

void LineShape::moveTimeOfFlightAtPeak(std::optional<double> time, std::optional<double> shift,
                                       const std::vector<double>& massOffsets, std::optional<double> mass,
                                       std::optional<double> stretch) {
    if (!time || !shift) return;
    const double x = *time - *shift;
    const double p = timeOfFlightAtPeak();
    if (std::fabs(x - p) < 1e-10) return;
    // Here the fit is given up instead of being moved along as in setTimeOfFlightAtPeak; the new
    // time becomes a starting value for the next fit.
    if (isFitted()) setIsFitted(false);
    setTimeOfFlightAtPeakValue(x);
    const auto infos = shapeFitParameterInfo();
    if (!infos.empty()) shapeModel().setTimeOfFlight(x, infos);
    if (const auto info = timeOfFlightInfo()) {
        const auto limits = info->limits();
        // Existing limits survive while the new time is strictly inside them. On or beyond a
        // limit, a new window is built from the mass offsets, and that setter keeps the old limits
        // if its input is unusable.
        if (!(limits[0] < x && x < limits[1])) setTimeOfFlightLimits(massOffsets, mass, shift, stretch);
    }
}

Quality LineShape::fitQuality() const {
    if (!isFitted()) return Quality::notApplicable;
    const double c = shapeFitChi2();
    // Each band includes its lower bound and excludes its upper one, so 1.2 is veryGood and 3.5 is
    // fail. A negative or NaN chi-square matches no band and ends as fail.
    if (c >= 0 && c < 0.5) return Quality::notApplicable;
    if (c >= 0.5 && c < 1.2) return Quality::excellent;
    if (c >= 1.2 && c < 1.8) return Quality::veryGood;
    if (c >= 1.8 && c < 2.5) return Quality::good;
    if (c >= 2.5 && c < 3.5) return Quality::fair;
    return Quality::fail;
}

double LineShape::temperature() const {
    if (shapeModel().kind() != Kind::lte) return 0;
    if (isFitted()) {
        const auto parameters = shapeFitParameter();
        // The fitted temperature takes precedence; the info's starting value is used only without
        // a fit or when the parameter array is too short.
        if (parameters && parameters->size() > 1) return (*parameters)[1];
    }
    const auto info = temperatureInfo();
    return info ? info->value() : 0;
}

void LineShape::setTemperature(double value) {
    const auto info = temperatureInfo();
    if (!info || info->value() == value) return;
    // The fit must be dropped, or temperature() would go on returning the old fitted parameter
    // instead of the value set here.
    if (isFitted()) setIsFitted(false);
    info->setValue(value);
}

double LineShape::firstLineArea() const {
    const auto area = lineArea();
    // An absent or empty area list reads as 0, so callers cannot tell a missing area from a zero
    // one.
    return area && !area->empty() ? (*area)[0] : 0;
}

double LineShape::secondLineArea() const {
    const auto area = lineArea();
    return area && area->size() > 1 ? (*area)[1] : 0;
}

void LineShape::setLineIntegral(const std::vector<double>& times, const std::vector<float>& amplitudes) {
    if (times.size() < 4) {
        // The integral is zeroed before the throw, so that a caller who catches the error does not
        // read the one from earlier data.
        setLineIntegralValue(0);
        const double first = times.empty() ? 0 : times.front() * 1e6;
        const double last = times.empty() ? 0 : times.back() * 1e6;
        const std::string text = "Data point number is not sufficient to integrate interval (" +
                                 doubleDescription(first) + "..." + doubleDescription(last) + ")\u00b5s";
        DovArerevidLogger::logger()->error("{}", text);
        throw LineShapeError::insufficientData(text);
    }
    const float sum = std::accumulate(amplitudes.begin(), amplitudes.end(), 0.0f);
    // A rectangle sum that takes the first spacing for all points, so the times must be evenly
    // spaced. Times 0, 1, 2, 3 with amplitudes 1, 2, 2, 1 give 6.
    const double integral = (times[1] - times[0]) * double(sum);
    if (integral != lineIntegral()) setLineIntegralValue(integral);
}

bool operator==(const LineShape& a, const LineShape& b) {
    // Besides saving work, this makes a shape equal to itself even when it holds NaN, which the
    // comparisons below would call different.
    if (&a == &b) return true;
    const auto x = a.values();
    const auto y = b.values();
    auto sameInfos = [](const LineShape::ParameterInfos& p, const LineShape::ParameterInfos& q) {
        if (p.size() != q.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            if (!p[i] || !q[i]) {
                // Two null entries match; a null against a real info does not. The dereferences
                // below rely on this step.
                if (p[i] != q[i]) return false;
                continue;
            }
            const auto& u = *p[i];
            const auto& v = *q[i];
            if (u.value() != v.value() || u.fixed() != v.fixed() || u.limited() != v.limited() ||
                u.limits() != v.limits() || u.tiedToUUID() != v.tiedToUUID() || u.tieFactor() != v.tieFactor() ||
                u.step() != v.step() || u.relStep() != v.relStep() || u.maxStep() != v.maxStep() ||
                u.side() != v.side() || u.name() != v.name())
                return false;
        }
        return true;
    };
    // Infos are compared by content, not by pointer, so shapes with separate infos can be equal.
    // Ringing results are not part of the comparison, and a field added to the values takes part
    // only once it is listed here.
    return x.shapeModel == y.shapeModel && x.tauRange == y.tauRange && x.timeOfFlightAtPeak == y.timeOfFlightAtPeak &&
           x.amplitudeAtPeak == y.amplitudeAtPeak && x.lineArea == y.lineArea &&
           x.lineAreaCorrected == y.lineAreaCorrected && x.lineIntegral == y.lineIntegral &&
           x.abundance == y.abundance && x.abundanceCorrected == y.abundanceCorrected &&
           x.excludedForFit == y.excludedForFit && x.shapeFitParameter == y.shapeFitParameter &&
           x.shapeFitParameterSigma == y.shapeFitParameterSigma && x.shapeFitChi2 == y.shapeFitChi2 &&
           sameInfos(x.shapeFitParameterInfo, y.shapeFitParameterInfo) && x.isFitted == y.isFitted &&
           x.didFit == y.didFit && x.removeShape == y.removeShape;
}

} // namespace DovArerevid
