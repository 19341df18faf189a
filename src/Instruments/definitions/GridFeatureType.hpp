#pragma once
// The shape of the charge signal a grain induces on a grid sensor, with what
// the grid-feature computations need of it: the fit parameters and their
// formats, the model signals (a triangle on three grids, a trapezoid on the
// QP geometry), the impact time and the feature times to expect for a
// trajectory, and the reverse: speed and trajectory from feature times.
//
// Times are seconds from the impact (grid passages are negative), lengths
// metres, speeds m/s, fitted angles degrees, fitted charges femtocoulombs.
// Grid positions are given in metres, in grid order; an operation that needs
// more grids or times than it is given answers nothing.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Instruments/definitions/SensorGeometry.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/formatting/NumberFormatter.hpp"

namespace Instruments {

enum class GridFeatureType { none, triangle, rectangle, qpOskel, qpTarvik };

std::string_view description(GridFeatureType type);
std::string_view name(GridFeatureType type);
const std::vector<std::string_view>& allGridFeatureNames();
int numberOfFeatureTimes(GridFeatureType type);
std::vector<std::string> parameterNames(GridFeatureType type);
// One formatter per fit parameter; repeated entries share one instance.
std::vector<std::shared_ptr<const Support::NumberFormatter>> formatters(GridFeatureType type);
// For a triangle: the charge and the combined error of charge and baseline;
// empty for other shapes or too few values.
std::vector<double> triangleFeatureParameters(GridFeatureType type, std::span<const double> values,
                                              std::span<const double> errors);
// vx, vy, vz and the speed, m/s.
std::array<double, 4> velocityComponents(const Speed& speed, const SensorAngle& angle);

// The fixed dimensions of the two QP sensor designs, in metres and radians.
namespace QPGeometryTarvik {
inline constexpr double entranceToExit = 196.1e-3;
inline constexpr double entranceToFirstGrid = 16.26e-3;
inline constexpr double gridSpacing = 99.6e-3;
inline constexpr double exitToTargetCentre = 48.6e-3;
inline constexpr double referenceHeight = 205.24e-3;
inline constexpr double gridInclinationDegrees = 8.9;
inline constexpr double targetRadius = 232.4e-3;
inline constexpr double alternateTargetRadius = 229.4e-3;
double gridInclination(); // radians
double tanGridInclination();
double cotGridInclination();
} // namespace QPGeometryTarvik

namespace QPGeometryOskel {
inline constexpr double entranceToExit = 195.9e-3;
inline constexpr double entranceToFirstGrid = 15.5e-3;
inline constexpr double gridSpacing = 100.4e-3;
inline constexpr double inclinationRun = 406.9e-3;
inline constexpr double inclinationRise = 64.5e-3;
} // namespace QPGeometryOskel

// Speed, vx, vy, vz (m/s), offset (m) and angle (degrees) of a path through a
// QP sensor.
struct QPTimingSolution {
    double speed = 0, vx = 0, vy = 0, vz = 0, offset = 0, angle = 0;
};
// From the four times: entrance, first inclined grid, second inclined grid,
// exit. Nothing for fewer than four times.
std::optional<QPTimingSolution> tarvikSolution(std::span<const double> featureTimes, const SensorAngle& angle);
std::optional<QPTimingSolution> oskelSolution(std::span<const double> featureTimes, const SensorAngle& angle);

struct ImpactTime {
    double time; // seconds of flight to the impact
    SensorPoint point;
};

std::optional<ImpactTime> impactTime(GridFeatureType type, const Speed& speed, const SensorPoint& entry,
                                     const SensorAngle& angle, bool alternateDistance,
                                     std::span<const double> gridPositions);
std::optional<std::vector<double>> expectedFeatureTimes(GridFeatureType type, const Speed& speed,
                                                        const SensorPoint& point, const SensorAngle& angle,
                                                        bool alternateDistance,
                                                        std::span<const double> gridPositions);
std::optional<double> timeToTarget(GridFeatureType type, const Speed& speed, std::span<const double> gridPositions);
std::optional<double> speed(GridFeatureType type, double featureTime, std::span<const double> gridPositions);
std::optional<double> speed(GridFeatureType type, std::span<const double> featureTimes, const SensorAngle& angle,
                            std::span<const double> gridPositions);
std::optional<SensorTrajectory> trajectory(GridFeatureType type, std::span<const double> featureTimes,
                                           const Length& x, const SensorAngle& angle,
                                           std::span<const double> gridPositions);
std::optional<std::pair<double, double>> featureWindow(GridFeatureType type, double featureTime,
                                                       std::span<const double> gridPositions);
std::optional<std::pair<double, double>> gridPassageTimes(GridFeatureType type, double featureTime,
                                                          std::span<const double> gridPositions);

// Model signals, one value per time. A triangle needs three parameters and
// three grid positions, a trapezoid seven parameters; with fewer the signal
// is empty.
std::vector<double> triangleSignal(std::span<const double> times, std::span<const double> parameters,
                                   const std::optional<std::vector<double>>& gridPositions);
std::vector<double> qpSignal(std::span<const double> times, std::span<const double> parameters,
                             const std::optional<std::vector<double>>& radii);
std::vector<double> modelSignal(GridFeatureType type, std::span<const double> times,
                                std::span<const double> parameters,
                                const std::optional<std::vector<double>>& gridPositions, bool alternateDistance);

using GridModelFunction = std::function<std::vector<double>(std::span<const double> times,
                                                            std::span<const double> parameters,
                                                            const std::optional<std::vector<double>>& extra)>;
// No function for `none`.
std::optional<GridModelFunction> modelFunction(GridFeatureType type);

} // namespace Instruments

template <>
struct Support::EnumTable<Instruments::GridFeatureType> {
    using T = Instruments::GridFeatureType;
    static constexpr std::string_view name = "GridFeatureType";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 5> entries{{
        {T::none, 0, "No Grid Feature"},
        {T::triangle, 1, "Triangular Feature"},
        {T::rectangle, 2, "Rectangular Feauture"},
        {T::qpOskel, 3, "QP Feature (Oskel)"},
        {T::qpTarvik, 4, "QP Feature (Tarvik)"},
    }};
};

template <>
struct Support::DatabaseValue<Instruments::GridFeatureType> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Instruments::GridFeatureType type) { return Support::rawValue(type); }
    static Instruments::GridFeatureType fromDatabase(int64_t stored) {
        return Support::fromRaw<Instruments::GridFeatureType>(stored).value_or(Instruments::GridFeatureType::none);
    }
};
