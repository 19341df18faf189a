// Times derived from a fitted line: half-maximum times, level crossings and
// the shift that puts the line's maximum at a given time of flight.
#include <cmath>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "NumericalMethods/profiles/FraserSuzuki.hpp"
#include "NumericalMethods/profiles/Gaussian.hpp"
#include "NumericalMethods/profiles/ModifiedGaussian.hpp"
#include "NumericalMethods/profiles/Poisson.hpp"
#include "NumericalMethods/linear/Zbrent.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry {

namespace {

using Kind = LineShapeModel::Kind;
using Times = std::optional<std::array<double, 2>>;
using NumericalMethods::ModifiedGaussian;

// Drops a line whose width is not above 1e-4 of the reference: at 1e-5 the two times must differ
// by more than 1e-9. The negated test also drops NaN times and pairs in the wrong order.
Times checkedWidth(const Times& times, double reference) {
    if (!times || !((*times)[1] - (*times)[0] > 1e-4 * reference)) return std::nullopt;
    return times;
}

} // namespace

// Returns absolute times in both modes. `relative` only tightens some peak searches and makes the
// width check of the EMG family use the peak time instead of p[0]; the division by the reference
// is left to relativeHalfMaximumTimes.
std::optional<std::array<double, 2>> LineShapeModel::halfMaximum(const std::vector<double>& p, double tolerance,
                                                                 bool relative) const {
    const double searchTolerance = relative ? 1e-15 : tolerance;
    switch (kind_) {
    case Kind::gs:
    case Kind::gsRinging: {
        const Times times = NumericalMethods::Gaussian::halfMaximumTimes(p.at(0), p.at(1));
        return checkedWidth(times, p[0]);
    }
    case Kind::fs: return NumericalMethods::FraserSuzuki::halfMaximumTimes(p.at(0), p.at(1), p.at(2));
    case Kind::poisson: {
        const auto u = NumericalMethods::Poisson::halfMaximumTimes(p.at(1), p.at(2), 1e-16);
        if (!u) return std::nullopt;
        // The call above is not given p[0], so its times are moved by p[0] - p[1]. With p[0] = 10
        // and p[1] = 4, a result of {3, 5.5} becomes {9, 11.5}.
        const double shift = p[0] - p[1];
        return std::array<double, 2>{shift + (*u)[0], shift + (*u)[1]};
    }
    case Kind::lte: return checkedWidth(ModifiedGaussian::lteHalfMaximumTimes(p.at(0), p.at(1), tolerance), p[0]);
    case Kind::emg: {
        // Uses the caller's tolerance even in relative mode; relativeHalfMaximumTimes repeats that
        // choice so that both work with the same peak time.
        const auto tp = peakTime(p, tolerance);
        if (!tp) return std::nullopt;
        const Times times = ModifiedGaussian::halfMaximumTimes(p.at(0), p.at(1), p.at(2), tolerance, *tp);
        return checkedWidth(times, relative ? *tp : p[0]);
    }
    case Kind::nsemg: {
        const auto tp = peakTime(p, searchTolerance);
        if (!tp) return std::nullopt;
        const Times times = ModifiedGaussian::mirroredHalfMaximumTimes(*tp, p.at(0), p.at(1), p.at(2), tolerance);
        return checkedWidth(times, relative ? *tp : p[0]);
    }
    case Kind::emg2:
    case Kind::emg3:
    case Kind::hemg11:
    case Kind::hemg22:
    case Kind::hemg33: {
        const auto found = peak(p, searchTolerance);
        if (!found) return std::nullopt;
        const auto [tp, hp] = *found;
        // The root of this function is a half-maximum time. A value that is not finite is replaced
        // by 0, so the root finder never receives NaN or infinity.
        const auto f = [&](const NumericalMethods::RootParameters&, double t) {
            const double v = value(t, p);
            return std::isfinite(v) ? v - hp / 2 : 0.0;
        };
        // The brackets leave out the peak and must each contain one crossing. For a peak at 1e-5
        // the left one runs from 9.9e-6 to 9.999e-6 and the right one from 1.00001e-5 to 1.5e-5.
        // The left offsets are absolute and the right ones scale with the time, so the code
        // depends on the unit of time.
        const auto left = NumericalMethods::zbrent(f, std::nullopt, std::max(0.0, tp - 1e-7), tp - 1e-9, 1e-18);
        const auto right = NumericalMethods::zbrent(f, std::nullopt, 1.00001 * tp, 1.5 * tp, 1e-18);
        if (!left || !right) return std::nullopt;
        return checkedWidth(std::array<double, 2>{*left, *right}, relative ? tp : p[0]);
    }
    default: return std::nullopt;
    }
}

std::optional<std::array<double, 2>> LineShapeModel::halfMaximumTimes(
    const std::optional<std::vector<double>>& parameters, double tolerance) const {
    if (!parameters) return std::nullopt;
    return halfMaximum(*parameters, tolerance, false);
}

std::optional<std::array<double, 2>> LineShapeModel::relativeHalfMaximumTimes(
    const std::optional<std::vector<double>>& parameters, double tolerance) const {
    if (!parameters) return std::nullopt;
    const auto times = halfMaximum(*parameters, tolerance, true);
    if (!times) return std::nullopt;
    double reference = parameters->at(0);
    if (kind_ != Kind::gs && kind_ != Kind::gsRinging && kind_ != Kind::lte) {
        // Has to match the tolerance halfMaximum used for the same kind, or the times would be
        // divided by a slightly different peak than the one they were found from.
        const auto tp = peakTime(parameters, kind_ == Kind::emg ? tolerance : 1e-15);
        if (!tp) return std::nullopt;
        reference = *tp;
    }
    return std::array<double, 2>{(*times)[0] / reference, (*times)[1] / reference};
}

std::optional<std::array<double, 2>> LineShapeModel::computeTime(double level,
                                                                 const std::optional<std::vector<double>>& parameters,
                                                                 double tolerance) const {
    if (!parameters) return std::nullopt;
    const auto& p = *parameters;
    if (kind_ == Kind::gs || kind_ == Kind::gsRinging) {
        // Solves A * exp(-d² / (2σ²)) = level for d. At half the amplitude d = 1.1774 * σ. A level
        // above the amplitude gives NaN and a level of 0 gives infinity, and both return none; a
        // level equal to the amplitude returns p[0] twice.
        const double d = p.at(1) * std::sqrt(2 * (std::log(p.at(2)) - std::log(level)));
        if (!std::isfinite(d)) return std::nullopt;
        return std::array<double, 2>{p[0] - d, p[0] + d};
    }
    if (kind_ == Kind::emg) {
        // The mode is found first because the crossing search needs it. The level is divided by
        // the amplitude p[3], which is not passed on. The caller's tolerance applies to the
        // crossings, not to the mode.
        const auto mode = ModifiedGaussian::mode(p.at(0), p.at(1), p.at(2), 1e-7);
        if (!mode) return std::nullopt;
        return ModifiedGaussian::levelCrossingTimes(level / p.at(3), p[0], p[1], p[2], tolerance, *mode);
    }
    Support::namedLogger<"Chemistry">()->error("computeTime(at:, parameters:) is not yet supporting {}", description());
    return std::nullopt;
}

// Changes only the first parameter, so the shape and amplitude stay as they are. For an EMG the
// peak search may throw, in which case nothing has been modified.
void LineShapeModel::moveToTimeOfFlight(double time, std::optional<std::vector<double>>& parameters,
                                        double tolerance) const {
    if (!parameters || parameters->empty() || kind_ == Kind::none) return;
    switch (kind_) {
    case Kind::gs: case Kind::fs: case Kind::poisson: case Kind::lte: case Kind::gsRinging: case Kind::user:
        (*parameters)[0] = time;
        return;
    default: {
        // Shifts p[0] by the distance the maximum has to travel, as the two move together. With
        // p[0] = 10, a peak at 10.3 and a target of 12, p[0] becomes 11.7. Without a peak time the
        // parameters stay unchanged.
        const auto tp = peakTime(parameters, tolerance);
        if (tp) (*parameters)[0] -= *tp - time;
    }
    }
}

} // namespace Chemistry
