// The maximum, the area and the ion temperature of a fitted line.
#include <cmath>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "NumericalMethods/profiles/FraserSuzuki.hpp"
#include "NumericalMethods/profiles/Gaussian.hpp"
#include "NumericalMethods/profiles/ModifiedGaussian.hpp"
#include "NumericalMethods/NumericsError.hpp"
#include "NumericalMethods/profiles/Poisson.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry {

namespace {

using Kind = LineShapeModel::Kind;
// The two constants sum to 1 and the square of the first equals the second (0.618 * 0.618 =
// 0.382). That is what lets the search below reuse one probe per step, so they must be kept to
// full precision and changed only together.
constexpr double goldenRatio = 0.6180339887498949;
constexpr double goldenComplement = 0.3819660112501051;
constexpr double sqrtTwoPi = 2.5066282746310002;

// Lists the kinds whose maximum lies at p[0] itself, so that callers can skip the numerical
// search. A kind whose maximum is displaced from p[0] must stay out of this list.
bool readsPositionDirectly(Kind kind) {
    return kind == Kind::gs || kind == Kind::gsRinging || kind == Kind::fs || kind == Kind::poisson || kind == Kind::lte;
}

} // namespace

// Keeps two inner probes c < d and drops the outer part next to the lower one, so f is evaluated
// once per step after the first two calls. It relies on f having a single maximum inside the
// bracket; with several it may settle on a local one.
std::optional<double> LineShapeModel::goldenSectionMaximum(std::span<const double> p, double tolerance,
                                                           const std::function<double(double)>& f) {
    if (p.size() < 2) return std::nullopt;
    double a = p[0] - 3 * p[1], b = p[0] + 3 * p[1];
    double length = b - a;
    // Written as a negation so that a NaN length is rejected along with a zero or negative p[1].
    if (!(length > 0)) return std::nullopt;
    // The divisor is ln(0.618...), as each step shrinks the bracket by that factor. With p[1] = 1
    // the length is 6, and a tolerance of 0.001 gives ln(0.001 / 6) / -0.4812 = 18.08, so 19
    // steps.
    const double steps = std::ceil(std::log(tolerance / length) / -0.48121182505960336);
    // A tolerance of 0 makes the count infinite and a negative one makes it NaN; both end here,
    // before the cast to an integer.
    if (!(steps >= 2) || !std::isfinite(steps)) return std::nullopt;
    double c = a + goldenComplement * length, d = a + goldenRatio * length;
    double fc = f(c), fd = f(d);
    for (int64_t i = 0; i < int64_t(steps); ++i) {
        length *= goldenRatio;
        // The maximum lies in [a, d]. The old c is already the new upper probe, because 0.618 of
        // the shortened length is 0.382 of the previous one. Equal values take the other branch
        // and keep [c, b].
        if (fd < fc) {
            b = d;
            d = c;
            fd = fc;
            c = a + goldenComplement * length;
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + goldenRatio * length;
            fd = f(d);
        }
    }
    // The last pair of probes narrows the bracket once more, and the middle of the remaining part
    // is returned.
    return fd < fc ? (a + d) / 2 : (c + b) / 2;
}

// Picks the cheapest route for each kind: p[0] directly, the EMG mode routine, or a golden-section
// search over the evaluated profile. The search brackets the maximum with p[0] and p[1] only, so
// for profiles with several tails it must lie within three widths of p[0].
std::optional<double> LineShapeModel::peakTime(const std::optional<std::vector<double>>& parameters,
                                               double tolerance) const {
    if (!parameters || kind_ == Kind::none || kind_ == Kind::user) return std::nullopt;
    const auto& p = *parameters;
    if (readsPositionDirectly(kind_)) return p.at(0);
    if (kind_ == Kind::emg) {
        try {
            return NumericalMethods::ModifiedGaussian::mode(p.at(0), p.at(1), p.at(2), tolerance);
        } catch (const std::exception& error) {
            // Numerical errors are rethrown as the model's own error type, so callers have one
            // type to catch. A mode that comes back empty is passed on as no value instead.
            throw LineShapeModelError::failedParameterSearch(std::string("Failed to get t0 of EMG profile: ") +
                                                             error.what());
        }
    }
    if (kind_ == Kind::nsemg)
        return goldenSectionMaximum(p, tolerance, [&](double t) {
            return NumericalMethods::ModifiedGaussian::mirroredValue(t, p.at(0), p.at(1), p.at(2), p.at(3));
        });
    return goldenSectionMaximum(p, tolerance, [&](double t) { return value(t, p); });
}

// A user model gets no result, because peakTime returns none for it.
std::optional<std::pair<double, double>> LineShapeModel::peak(const std::optional<std::vector<double>>& parameters,
                                                              double tolerance) const {
    if (!parameters || kind_ == Kind::none) return std::nullopt;
    if (readsPositionDirectly(kind_))
        return std::pair{parameters->at(size_t(tofIndex())), parameters->at(size_t(amplitudeIndex()))};
    const auto time = peakTime(parameters, tolerance);
    if (!time) return std::nullopt;
    return std::pair{*time, value(*time, *parameters)};
}

std::optional<double> LineShapeModel::peakAmplitude(const std::optional<std::vector<double>>& parameters,
                                                    double tolerance) const {
    if (!parameters || kind_ == Kind::none) return std::nullopt;
    if (kind_ == Kind::gs || kind_ == Kind::gsRinging) return parameters->at(2);
    if (readsPositionDirectly(kind_)) return parameters->at(size_t(amplitudeIndex()));
    // For the remaining kinds the height is the profile evaluated at the searched peak time, not
    // the amplitude parameter.
    const auto found = peak(parameters, tolerance);
    if (!found) return std::nullopt;
    return found->second;
}

// Integral of a Gaussian: amplitude 0.05 and width 1e-8 give 0.05 * 1e-8 * 2.5066 = 1.2533e-9.
double LineShapeModel::gaussianArea(double amplitude, double width) { return amplitude * width * sqrtTwoPi; }

std::optional<std::array<double, 2>> LineShapeModel::area(const std::optional<std::vector<double>>& parameters,
                                                          const std::optional<std::vector<double>>& errors) const {
    if (!parameters || kind_ == Kind::none || kind_ == Kind::user) return std::nullopt;
    const auto& p = *parameters;
    // amplitudeIndex throws for `none`, so the kind check above has to come first.
    const size_t y = size_t(amplitudeIndex());
    // Builds {value, error} for one parameter. It dereferences `errors`, so each branch has to
    // test that before calling it.
    const auto pair = [&](size_t i) { return std::vector<double>{p.at(i), errors->at(i)}; };
    switch (kind_) {
    case Kind::fs:
        if (!errors) return std::nullopt;
        return NumericalMethods::FraserSuzuki::area(pair(1), pair(2), pair(3));
    case Kind::poisson:
        if (!errors) return std::nullopt;
        return NumericalMethods::Poisson::area(pair(3), pair(2), pair(1));
    case Kind::lte: {
        const double value = NumericalMethods::ModifiedGaussian::lteArea(p.at(0), p.at(1), p.at(2));
        double uncertainty = 0;
        // Relative errors of p[1] and p[2] are added in quadrature: 3 % and 4 % give 5 % of the
        // area. Missing errors, or a vector of another length, leave the uncertainty at 0 but
        // still return the area.
        if (errors && errors->size() == p.size())
            uncertainty = value * std::hypot((*errors)[1] / p[1], (*errors)[2] / p[2]);
        return std::array<double, 2>{value, uncertainty};
    }
    // Takes in the Gaussian, the ringing Gaussian and the whole EMG family, with p[1] as the
    // width. Without errors the area is still returned, with uncertainty 0, whereas `fs` and
    // `poisson` return none.
    default:
        if (!errors) return std::array<double, 2>{gaussianArea(p.at(y), p.at(1)), 0};
        return NumericalMethods::Gaussian::area(pair(y), pair(1));
    }
}

std::optional<double> LineShapeModel::temperature(const std::optional<std::vector<double>>& parameters, double voltage,
                                                  double mass) const {
    if (kind_ != Kind::lte || !parameters) return std::nullopt;
    const double mach = parameters->at(1);
    if (mach == 0 || std::isnan(mach) || !(mass > 0)) return std::nullopt;
    constexpr double elementaryCharge = 1.602176e-19, atomicMassUnit = 1.660538e-27, boltzmann = 1.38065e-23;
    // The speed gained from the voltage is divided by p[1], and the temperature is m * v² / k. The
    // mass cancels, leaving 2 * e * |V| / (k * p[1]²): 1000 V and p[1] = 1000 give about 23.2 K.
    const double speed = std::sqrt(2 * std::fabs(voltage) * elementaryCharge / (mass * atomicMassUnit)) / mach;
    const double kelvin = mass * atomicMassUnit * speed * speed / boltzmann;
    // Still reachable after the checks above, for example with a NaN voltage or an infinite mass.
    if (std::isnan(kelvin)) {
        Support::namedLogger<"Chemistry">()->error("temperature is NaN");
        return std::nullopt;
    }
    return kelvin;
}

} // namespace Chemistry
