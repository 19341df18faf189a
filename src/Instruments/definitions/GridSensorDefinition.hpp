#pragma once
// A stack of charge-sensing grids in front of the impact target and the shape
// of the signal a grain induces on it, with the grid-feature operations for
// its own shape and grids. Equal when uuid, name and the grids' uuids (in
// order) agree; the feature type takes no part.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/definitions/GridDefinition.hpp"
#include "Instruments/definitions/GridFeatureType.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace Instruments {

class GridSensorDefinition : public Support::ReferenceDatabaseItemBase<GridSensorDefinition> {
public:
    GridSensorDefinition();
    GridSensorDefinition(std::optional<Support::UUID> uuid, std::string name, GridFeatureType featureType,
                         std::vector<GridDefinition> grids);

    Support::UUID uuid;
    std::string name;
    GridFeatureType featureType = GridFeatureType::none;
    std::vector<GridDefinition> grids;
    // Progress of long work on this sensor; shared by copies, never stored.
    std::shared_ptr<Support::Progress> progress;

    void encode(Support::Encoder& encoder) const;
    static GridSensorDefinition decode(const Support::Decoder& decoder);
    std::optional<std::string> jsonString() const;
    static std::optional<GridSensorDefinition> fromJSONString(const std::optional<std::string>& json);

    // The grids' positions in metres, in grid order.
    std::vector<double> gridPositions() const;

    int numberOfFeatureTimes() const { return Instruments::numberOfFeatureTimes(featureType); }
    std::vector<std::string> parameterNames() const { return Instruments::parameterNames(featureType); }
    std::vector<std::shared_ptr<const Support::NumberFormatter>> formatters() const {
        return Instruments::formatters(featureType);
    }
    std::vector<double> triangleFeatureParameters(std::span<const double> values,
                                                  std::span<const double> errors) const {
        return Instruments::triangleFeatureParameters(featureType, values, errors);
    }
    // The model signal in coulombs; absent without parameters.
    std::optional<std::vector<float>> modelSignal(std::span<const double> times,
                                                  const std::optional<std::vector<double>>& parameters,
                                                  bool alternateDistance) const;

    std::optional<double> timeToTarget(const std::optional<Speed>& speed) const;
    std::optional<double> speed(std::optional<double> featureTime) const;
    std::optional<double> speed(std::span<const double> featureTimes, const SensorAngle& angle) const;
    std::optional<SensorTrajectory> trajectory(std::span<const double> featureTimes, const Length& x,
                                               const SensorAngle& angle) const;
    std::optional<std::vector<double>> expectedFeatureTimes(const Speed& speed, const SensorPoint& point,
                                                            const SensorAngle& angle, bool alternateDistance) const;
    std::optional<std::pair<double, double>> featureWindow(std::optional<double> featureTime) const;
    std::optional<std::pair<double, double>> gridPassageTimes(std::optional<double> featureTime) const;

    friend bool operator==(const GridSensorDefinition& a, const GridSensorDefinition& b);
};

} // namespace Instruments

template <>
struct std::hash<Instruments::GridSensorDefinition> {
    size_t operator()(const Instruments::GridSensorDefinition& sensor) const noexcept {
        return std::hash<Support::UUID>()(sensor.uuid);
    }
};
