/*
 * Binds a sensor's own feature type and grids to the free grid-feature functions, and saves and
 * restores the sensor as keyed data or JSON text. The operations rebuild the grid positions on
 * each call, so a change to the grids or the feature type takes effect at the next call. Where an
 * input is optional it is checked here first, and an absent one gives an absent result without
 * reaching the computation. Results pass through unchanged, except the model signal, which is
 * rescaled.
 */
#include "Instruments/definitions/GridSensorDefinition.hpp"

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Instruments {

GridSensorDefinition::GridSensorDefinition() : progress(Support::Progress::make()) {}

GridSensorDefinition::GridSensorDefinition(std::optional<Support::UUID> uuid, std::string name,
                                           GridFeatureType featureType, std::vector<GridDefinition> grids)
    : uuid(uuid.value_or(Support::UUID())), name(std::move(name)), featureType(featureType), grids(std::move(grids)),
      progress(Support::Progress::make()) {}

bool operator==(const GridSensorDefinition& a, const GridSensorDefinition& b) {
    // The size check has to precede the loop, which indexes b's grids with a's count.
    if (a.uuid != b.uuid || a.name != b.name || a.grids.size() != b.grids.size()) return false;
    // Grids are matched by uuid alone, so sensors whose grids share uuids but differ in position
    // still compare equal.
    for (size_t i = 0; i < a.grids.size(); ++i)
        if (a.grids[i].uuid() != b.grids[i].uuid()) return false;
    return true;
}

void GridSensorDefinition::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    // The keys must stay the same as those in decode, or data already stored can no longer be read
    // back.
    c.encode("uuid", uuid);
    c.encode("name", name);
    c.encode("featureType", featureType);
    c.encode("grids", grids);
}

GridSensorDefinition GridSensorDefinition::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // Default construction supplies a new progress, so a decoded sensor does not share the one of
    // the sensor that was encoded.
    GridSensorDefinition sensor;
    c.decode("uuid", sensor.uuid);
    c.decode("name", sensor.name);
    c.decode("featureType", sensor.featureType);
    c.decode("grids", sensor.grids);
    return sensor;
}

std::optional<std::string> GridSensorDefinition::jsonString() const {
    Support::JSONEncoder encoder;
    // Has to be the same strategy as in fromJSONString, or dates would be read back in another
    // format than they were written.
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return encoder.encode(*this);
}

std::optional<GridSensorDefinition> GridSensorDefinition::fromJSONString(const std::optional<std::string>& json) {
    if (!json) return std::nullopt;
    Support::JSONDecoder decoder;
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return decoder.decode<GridSensorDefinition>(std::string_view(*json));
}

std::vector<double> GridSensorDefinition::gridPositions() const {
    std::vector<double> positions;
    positions.reserve(grids.size());
    for (const auto& grid : grids) positions.push_back(grid.positionInMeters());
    return positions;
}

// Absent and empty differ: missing parameters give an absent signal, while too few for the shape
// give an empty one.
std::optional<std::vector<float>> GridSensorDefinition::modelSignal(
    std::span<const double> times, const std::optional<std::vector<double>>& parameters,
    bool alternateDistance) const {
    if (!parameters) return std::nullopt;
    // The namespace prefix is needed here and in the methods below, because the member of the same
    // name hides the free function.
    const auto model = Instruments::modelSignal(featureType, times, *parameters, gridPositions(), alternateDistance);
    std::vector<float> signal;
    signal.reserve(model.size());
    // The model is in femtocoulombs: a value of 2.5 becomes 2.5e-15 coulombs. The product is
    // formed in double and narrowed to float afterwards.
    for (double value : model) signal.push_back(float(value * 1e-15));
    return signal;
}

std::optional<double> GridSensorDefinition::timeToTarget(const std::optional<Speed>& speed) const {
    if (!speed) return std::nullopt;
    // The temporary vector of positions lives until the call returns, which covers the span that
    // views it.
    return Instruments::timeToTarget(featureType, *speed, gridPositions());
}

std::optional<double> GridSensorDefinition::speed(std::optional<double> featureTime) const {
    if (!featureTime) return std::nullopt;
    return Instruments::speed(featureType, *featureTime, gridPositions());
}

std::optional<double> GridSensorDefinition::speed(std::span<const double> featureTimes,
                                                  const SensorAngle& angle) const {
    return Instruments::speed(featureType, featureTimes, angle, gridPositions());
}

std::optional<SensorTrajectory> GridSensorDefinition::trajectory(std::span<const double> featureTimes,
                                                                 const Length& x, const SensorAngle& angle) const {
    return Instruments::trajectory(featureType, featureTimes, x, angle, gridPositions());
}

std::optional<std::vector<double>> GridSensorDefinition::expectedFeatureTimes(const Speed& speed,
                                                                              const SensorPoint& point,
                                                                              const SensorAngle& angle,
                                                                              bool alternateDistance) const {
    return Instruments::expectedFeatureTimes(featureType, speed, point, angle, alternateDistance, gridPositions());
}

std::optional<std::pair<double, double>> GridSensorDefinition::featureWindow(std::optional<double> featureTime) const {
    if (!featureTime) return std::nullopt;
    return Instruments::featureWindow(featureType, *featureTime, gridPositions());
}

std::optional<std::pair<double, double>> GridSensorDefinition::gridPassageTimes(
    std::optional<double> featureTime) const {
    if (!featureTime) return std::nullopt;
    return Instruments::gridPassageTimes(featureType, *featureTime, gridPositions());
}

} // namespace Instruments
