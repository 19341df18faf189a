/*
 * Holds the physics and the display texts of the grid-signal shapes. Time zero is the impact, so
 * passages of the grids lie at negative times. One direction goes from speed, entry point and
 * angle to times: velocityComponents feeds impactTime, on which expectedFeatureTimes builds for
 * the inclined grids. The other goes from measured times back to motion: tarvikSolution and
 * oskelSolution solve for it, and speed and trajectory choose between them. triangleSignal and
 * qpSignal compute the curve for a parameter list, either through modelSignal or as the function
 * that modelFunction hands to a fitter.
 */
#include "Instruments/definitions/GridFeatureType.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "Support/core/errors/Logging.hpp"

namespace Instruments {

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180;

const std::shared_ptr<spdlog::logger>& gridFeatureLog() {
    static const auto log = Support::namedLogger<"Instruments">();
    return log;
}

double inMetersPerSecond(const Speed& speed) {
    return speed.converted(CustomUnits::UnitSpeed::metersPerSecond()).value;
}

double inMeters(const Length& length) { return length.converted(CustomUnits::UnitLength::meters()).value; }

// Goes through degrees, so an angle may come in whichever unit it carries.
double inRadians(const Angle& angle) { return angle.converted(CustomUnits::UnitAngle::degrees()).value * radiansPerDegree; }

// The multiplier applies to display only, so callers pass values in base units: 12345 m/s with
// 0.001 and one digit reads 12.3 km/s. A minimum of zero digits drops trailing zeros.
std::shared_ptr<const Support::NumberFormatter> makeFormatter(double multiplier, int fractionDigits,
                                                              std::string suffix) {
    auto formatter = std::make_shared<Support::NumberFormatter>();
    formatter->setMultiplier(multiplier);
    formatter->setMinimumFractionDigits(0);
    formatter->setMaximumFractionDigits(fractionDigits);
    formatter->setSuffix(std::move(suffix));
    return formatter;
}

} // namespace

std::string_view description(GridFeatureType type) { return Support::text(type); }

std::string_view name(GridFeatureType type) {
    static constexpr std::array<std::string_view, 5> names{"None", "Triangle", "Rectangle", "QP (Oskel)",
                                                           "QP (Tarvik)"};
    // The enum value is the index, so the names must stay in the order of the enumerators.
    return names[size_t(type)];
}

const std::vector<std::string_view>& allGridFeatureNames() {
    static const std::vector<std::string_view> names{name(GridFeatureType::none), name(GridFeatureType::triangle),
                                                     name(GridFeatureType::rectangle),
                                                     name(GridFeatureType::qpOskel), name(GridFeatureType::qpTarvik)};
    return names;
}

// A triangle is timed by its peak alone. The other shapes have four corners: start of the rise,
// start and end of the plateau, and end of the fall, the order in which the solvers read them.
int numberOfFeatureTimes(GridFeatureType type) {
    switch (type) {
    case GridFeatureType::none: return 0;
    case GridFeatureType::triangle: return 1;
    default: return 4;
    }
}

std::vector<std::string> parameterNames(GridFeatureType type) {
    // This order is the layout of the parameter lists: formatters, the default limits of the fit
    // and both signal functions use the same positions. A change here must be made there too.
    static const std::vector<std::string> all{"Speed",   "Charge",  "Baseline", "Entry x",
                                              "Entry y", "Angle x", "Angle y"};
    switch (type) {
    case GridFeatureType::none: return {};
    case GridFeatureType::triangle: return {all.begin(), all.begin() + 3};
    default: return all;
    }
}

std::vector<std::shared_ptr<const Support::NumberFormatter>> formatters(GridFeatureType type) {
    if (type == GridFeatureType::none) return {};
    const auto speedFormat = makeFormatter(0.001, 1, " km/s");
    const auto chargeFormat = makeFormatter(1, 2, " fC");
    // Charge and baseline share a format because both are in femtocoulombs.
    if (type == GridFeatureType::triangle) return {speedFormat, chargeFormat, chargeFormat};
    const auto lengthFormat = makeFormatter(1000, 0, " mm");
    const auto angleFormat = makeFormatter(1, 0, "º");
    return {speedFormat, chargeFormat, chargeFormat, lengthFormat, lengthFormat, angleFormat, angleFormat};
}

// Returns the charge and its error. The charge is measured against the baseline, so both errors
// are added in quadrature: 0.3 and 0.4 give 0.5.
std::vector<double> triangleFeatureParameters(GridFeatureType type, std::span<const double> values,
                                              std::span<const double> errors) {
    if (type != GridFeatureType::triangle || values.size() < 2 || errors.size() < 3) return {};
    return {values[1], std::sqrt(errors[1] * errors[1] + errors[2] * errors[2])};
}

// Returns x, y and z components and then the speed. beta tilts the path in x and alpha in y, each
// as a slope against z, so vz follows from v² = vz²(1 + tan²α + tan²β). With alpha 45°, beta 0 and
// 10000 m/s, vy and vz are both about 7071 m/s.
std::array<double, 4> velocityComponents(const Speed& speed, const SensorAngle& angle) {
    const double alpha = inRadians(angle.alpha), beta = inRadians(angle.beta);
    const double v = inMetersPerSecond(speed);
    const double ta = std::tan(alpha), tb = std::tan(beta);
    const double vz = v / std::sqrt(1 + ta * ta + tb * tb);
    return {tb * vz, ta * vz, vz, v};
}

namespace QPGeometryTarvik {
double gridInclination() { return gridInclinationDegrees * radiansPerDegree; }
double tanGridInclination() {
    // Computed on the first call and kept, since the inclination is constant.
    static const double value = std::tan(gridInclination());
    return value;
}
double cotGridInclination() {
    static const double value = 1 / tanGridInclination();
    return value;
}
} // namespace QPGeometryTarvik

// Recovers the motion from four feature times: entrance, first inclined grid, second inclined
// grid, exit. Only differences enter, so the zero of the time axis does not matter. The times say
// nothing about x, which is why beta must be supplied.
std::optional<QPTimingSolution> tarvikSolution(std::span<const double> t, const SensorAngle& angle) {
    using namespace QPGeometryTarvik;
    if (t.size() < 4) return std::nullopt;
    const double cot = cotGridInclination();
    QPTimingSolution s;
    // Entrance and exit are a fixed distance apart along z, so their times give vz without the
    // angle.
    s.vz = entranceToExit / (t[3] - t[0]);
    // Between the parallel inclined grids, gridSpacing / (t[2] - t[1]) equals vz - vy·tanθ; this
    // line solves that for vy. If the quotient equals vz, vy is 0.
    s.vy = (s.vz - gridSpacing / (t[2] - t[1])) * cot;
    s.vx = s.vz * std::tan(inRadians(angle.beta));
    s.speed = std::sqrt(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz);
    // The way to the first inclined grid depends on the entry height: (t[1] - t[0])(vz + vy·tanθ)
    // = entranceToFirstGrid + offset·tanθ, solved for offset. It is the distance of the entry
    // point below referenceHeight, the inverse of tA in expectedFeatureTimes.
    s.offset = (t[1] - t[0]) * s.vy + cot * ((t[1] - t[0]) * s.vz - entranceToFirstGrid);
    // With 1.0 as second argument this is the plain arctangent of the slope, in degrees: vy equal
    // to vz gives 45.
    s.angle = std::atan2(s.vy / s.vz, 1.0) * 180 / std::numbers::pi;
    return s;
}

// Reads the four times in the same order as tarvikSolution, but takes distances and slope from
// QPGeometryOskel. beta again has to supply the x component.
std::optional<QPTimingSolution> oskelSolution(std::span<const double> t, const SensorAngle& angle) {
    using namespace QPGeometryOskel;
    if (t.size() < 4) return std::nullopt;
    QPTimingSolution s;
    s.vz = entranceToExit / (t[3] - t[0]);
    s.vx = s.vz * std::tan(inRadians(angle.beta));
    s.vy = (s.vz - gridSpacing / (t[2] - t[1])) * inclinationRun / inclinationRise;
    s.speed = std::sqrt(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz);
    s.offset = ((t[1] - t[0]) * gridSpacing / (t[2] - t[1]) - entranceToFirstGrid) * inclinationRise / inclinationRun;
    s.angle = std::atan2(s.vy / s.vz, 1.0) * 180 / std::numbers::pi;
    return s;
}

// Gives the flight time to the target as a positive number, with the point of impact. For a
// triangle it counts from the middle grid, for qpTarvik from the entrance; other shapes have no
// solution here.
std::optional<ImpactTime> impactTime(GridFeatureType type, const Speed& speed, const SensorPoint& entry,
                                     const SensorAngle& angle, bool alternateDistance,
                                     std::span<const double> grids) {
    switch (type) {
    case GridFeatureType::triangle: {
        if (grids.size() < 2) return std::nullopt;
        // With the middle grid 0.1 m from the target and 5000 m/s this gives 20 µs. The path is
        // not followed sideways, so the entry point is returned unchanged.
        return ImpactTime{std::abs(grids[1] / inMetersPerSecond(speed)), entry};
    }
    case GridFeatureType::qpTarvik: {
        using namespace QPGeometryTarvik;
        const auto [vx, vy, vz, v] = velocityComponents(speed, angle);
        const double x0 = inMeters(entry.x0), y0 = inMeters(entry.y0);
        // The target is a sphere of radius R centred on the axis at distance Z behind the
        // entrance. Setting the distance of (x0 + vx·t, y0 + vy·t, vz·t) from that centre equal to
        // R gives a·t² + b·t + c = 0.
        const double Z = entranceToExit + exitToTargetCentre;
        const double R = alternateDistance ? alternateTargetRadius : targetRadius;
        const double a = vx * vx + vy * vy + vz * vz;
        const double b = 2 * (vx * x0 + vy * y0 - vz * Z);
        const double c = x0 * x0 + y0 * y0 + Z * Z - R * R;
        const double D = b * b - 4 * a * c;
        // Written as a negated comparison so that NaN is rejected along with paths that miss or
        // just touch the sphere.
        if (!(D > 0)) {
            gridFeatureLog()->error(
                "No valid impact time found for {}, {}, v: {:.2f}km/s -> √={:f}", entry.description(),
                angle.description(), speed.converted(CustomUnits::UnitSpeed::kilometersPerSecond()).value, D);
            return std::nullopt;
        }
        // The larger root is the far side of the sphere, where the particle hits the inside of the
        // bowl. A straight path along the axis gives t = (Z + R) / vz.
        const double t = (std::sqrt(D) - b) / (2 * a);
        SensorPoint point(x0 + vx * t, y0 + vy * t);
        gridFeatureLog()->debug("Impact time: {:.2f}µs at {}", t * 1e6, point.description());
        return ImpactTime{t, point};
    }
    default: return std::nullopt;
    }
}

std::optional<std::vector<double>> expectedFeatureTimes(GridFeatureType type, const Speed& speed,
                                                        const SensorPoint& point, const SensorAngle& angle,
                                                        bool alternateDistance, std::span<const double> grids) {
    switch (type) {
    case GridFeatureType::none: return std::nullopt;
    case GridFeatureType::triangle:
        if (grids.size() < 2) return std::nullopt;
        return std::vector<double>{-grids[1] / inMetersPerSecond(speed)};
    default: {
        using namespace QPGeometryTarvik;
        const auto [vx, vy, vz, v] = velocityComponents(speed, angle);
        (void)vx;
        (void)v;
        // Rectangle and qpOskel also reach this branch, but impactTime has no solution for them,
        // so they end with no times.
        const auto impact = impactTime(type, speed, point, angle, alternateDistance, grids);
        if (!impact) return std::nullopt;
        const double ti = impact->time;
        const double y0 = inMeters(point.y0);
        const double tanTheta = tanGridInclination();
        // The first inclined grid lies farther away the lower the entry point is, hence the height
        // term, while the sideways motion vy changes the closing speed. Subtracting ti moves the
        // zero from the entrance to the impact.
        const double tA = (entranceToFirstGrid + (referenceHeight - y0) * tanTheta) / (vz + vy * tanTheta) - ti;
        // In order: entrance, first and second inclined grid, exit. Across the parallel pair the
        // closing speed is vz - vy·tanθ, the same relation that tarvikSolution inverts.
        return std::vector<double>{-ti, tA, tA + gridSpacing / (vz - vy * tanTheta), entranceToExit / vz - ti};
    }
    }
}

// Negative, because the middle grid is passed before the impact at time zero; impactTime gives the
// same span as a positive number.
std::optional<double> timeToTarget(GridFeatureType type, const Speed& speed, std::span<const double> grids) {
    if (type != GridFeatureType::triangle || grids.size() < 2) return std::nullopt;
    return -grids[1] / inMetersPerSecond(speed);
}

std::optional<double> speed(GridFeatureType type, double featureTime, std::span<const double> grids) {
    if (type != GridFeatureType::triangle || grids.size() < 2) return std::nullopt;
    // The absolute value accepts the negative feature time: -20 µs and a grid at 0.1 m give 5000
    // m/s.
    return grids[1] / std::abs(featureTime);
}

std::optional<double> speed(GridFeatureType type, std::span<const double> times, const SensorAngle& angle,
                            std::span<const double> grids) {
    switch (type) {
    case GridFeatureType::triangle:
        if (times.empty() || grids.size() < 2) return std::nullopt;
        return grids[1] / std::abs(times[0]);
    case GridFeatureType::rectangle:
    case GridFeatureType::qpOskel:
        if (auto s = oskelSolution(times, angle)) return s->speed;
        return std::nullopt;
    case GridFeatureType::qpTarvik:
        if (auto s = tarvikSolution(times, angle)) return s->speed;
        return std::nullopt;
    default: return std::nullopt;
    }
}

// The caller supplies x because the feature times do not determine it.
std::optional<SensorTrajectory> trajectory(GridFeatureType type, std::span<const double> times, const Length& x,
                                           const SensorAngle& angle, std::span<const double> grids) {
    std::optional<QPTimingSolution> solution;
    switch (type) {
    case GridFeatureType::triangle:
        if (times.empty() || grids.size() < 2) return std::nullopt;
        // Straight grids give no sideways information, so the path runs along z through the
        // centre.
        return SensorTrajectory(SensorPoint(0, 0), Velocity(0, 0, grids[1] / std::abs(times[0])));
    case GridFeatureType::qpOskel: solution = oskelSolution(times, angle); break;
    case GridFeatureType::qpTarvik: solution = tarvikSolution(times, angle); break;
    default: return std::nullopt;
    }
    if (!solution) return std::nullopt;
    // The solvers measure the offset downwards from referenceHeight, so it is subtracted to get
    // the entry height.
    return SensorTrajectory(SensorPoint(inMeters(x), QPGeometryTarvik::referenceHeight - solution->offset),
                            Velocity(solution->vx, solution->vy, solution->vz));
}

std::optional<std::pair<double, double>> featureWindow(GridFeatureType type, double tp,
                                                       std::span<const double> g) {
    if (type != GridFeatureType::triangle || g.size() < 3) return std::nullopt;
    const double v = g[1] / std::abs(tp);
    return std::pair{tp - 2 * (g[1] - g[2]) / v, tp + 2 * (g[0] - g[1]) / v};
}

// Times of the outer grids, first and last. With grids at 0.15, 0.1 and 0.05 m and a peak at -20
// µs, the speed is 5000 m/s and the passages are at -30 and -10 µs.
std::optional<std::pair<double, double>> gridPassageTimes(GridFeatureType type, double tp,
                                                          std::span<const double> g) {
    if (type != GridFeatureType::triangle || g.size() < 3) return std::nullopt;
    const double v = g[1] / std::abs(tp);
    return std::pair{-g[0] / v, -g[2] / v};
}

// The signal climbs from the first grid to the middle one and drops to the third. For grids at
// 0.15, 0.1 and 0.05 m and 5000 m/s it starts at -30 µs, peaks at -20 µs and ends at -10 µs, so a
// sample at -25 µs gets half the charge above the baseline. Too few grids or parameters give an
// empty signal.
std::vector<double> triangleSignal(std::span<const double> times, std::span<const double> p,
                                   const std::optional<std::vector<double>>& grids) {
    if (!grids || grids->size() < 3 || p.size() < 3) return {};
    const double v = p[0], A = p[1], b = p[2];
    const double g0 = (*grids)[0], g1 = (*grids)[1], g2 = (*grids)[2];
    const double tr = (g0 - g1) / v, tf = (g1 - g2) / v;
    const double ts = -g0 / v, tc = -g1 / v, te = tc + tf;
    std::vector<double> signal(times.size(), b);
    for (size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        // The rise excludes tc and the fall includes it, so a sample exactly at the peak gets the
        // charge once.
        if (ts <= t && t < tc) signal[i] += A * (t - ts) / tr;
        if (tc <= t && t <= te) signal[i] += A * (te - t) / tf;
    }
    return signal;
}

std::vector<double> qpSignal(std::span<const double> times, std::span<const double> p,
                             const std::optional<std::vector<double>>& radii) {
    using namespace QPGeometryTarvik;
    if (p.size() < 7) return {};
    const double v = p[0], A = p[1], b = p[2], x0 = p[3], y0 = p[4];
    const double ax = p[5] * radiansPerDegree, ay = p[6] * radiansPerDegree;
    const double tx = std::tan(ax), ty = std::tan(ay);
    const double vz = v / std::sqrt(1 + tx * tx + ty * ty), vx = tx * vz, vy = ty * vz;
    const double Z = entranceToExit + exitToTargetCentre;
    // The first entry of the list is the target radius; without one the alternate radius applies.
    const double R = radii && !radii->empty() ? radii->front() : alternateTargetRadius;
    const double B = vz * Z - x0 * vx - y0 * vy;
    const double C = x0 * x0 + y0 * y0 + Z * Z - R * R;
    const double tanTheta = tanGridInclination();
    // The same sphere equation as in impactTime, with the impact at time zero and solved for the
    // entrance, so t1 is negative; on the axis it is -(Z + R) / v. If the path misses the sphere
    // the root is NaN, the comparisons below fail and the samples stay at b.
    const double t1 = -(B + std::sqrt(B * B - v * v * C)) / (v * v);
    const double t2 = t1 + (x0 * tanTheta + entranceToFirstGrid) / (vz + vx * tanTheta);
    const double t3 = t2 + gridSpacing / (vz - vx * tanTheta);
    const double t4 = t1 + entranceToExit / vz;
    std::vector<double> signal(times.size(), b);
    for (size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        // The three pieces share their end times and agree there: rise and plateau both give A at
        // t2, plateau and fall both give A at t3.
        if (t1 <= t && t <= t2) signal[i] = A * (t - t1) / (t2 - t1);
        if (t2 <= t && t <= t3) signal[i] = A;
        if (t3 <= t && t <= t4) signal[i] = A * (t4 - t) / (t4 - t3);
    }
    return signal;
}

std::vector<double> modelSignal(GridFeatureType type, std::span<const double> times,
                                std::span<const double> parameters,
                                const std::optional<std::vector<double>>& gridPositions, bool alternateDistance) {
    switch (type) {
    case GridFeatureType::none: return {};
    case GridFeatureType::triangle: return triangleSignal(times, parameters, gridPositions);
    default:
        // These shapes do not use the grid positions; the third argument of qpSignal carries the
        // target radius instead.
        return qpSignal(times, parameters,
                        std::vector<double>{alternateDistance ? QPGeometryTarvik::alternateTargetRadius
                                                              : QPGeometryTarvik::targetRadius});
    }
}

// Both functions share one signature, so a fitter can call either without knowing the shape.
// Rectangle and the two QP shapes use the same curve. The empty result for none makes fit return
// without a result.
std::optional<GridModelFunction> modelFunction(GridFeatureType type) {
    switch (type) {
    case GridFeatureType::none: return std::nullopt;
    case GridFeatureType::triangle: return GridModelFunction(&triangleSignal);
    default: return GridModelFunction(&qpSignal);
    }
}

} // namespace Instruments
