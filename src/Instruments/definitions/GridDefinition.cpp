/*
 * Builds, copies, describes and stores the grids of a sensor. Position, orientation and time
 * constant are measurements that carry their unit, so they are converted where a plain number in a
 * fixed unit is needed. Equality and hash rest on the UUID alone, which makes the choice between
 * keeping and renewing it decide whether a copy equals its source.
 */
#include "Instruments/definitions/GridDefinition.hpp"

#include <fmt/format.h>

namespace Instruments {

GridDefinition::GridDefinition() : position(meters(0)), orientation(degrees(0)) {}

GridDefinition::GridDefinition(std::optional<Support::UUID> uuid, std::string name, Length position,
                               Angle orientation, bool isOnGround, double transmission,
                               std::optional<Duration> timeConstant)
    : name(std::move(name)), position(std::move(position)), orientation(std::move(orientation)),
      isOnGround(isOnGround), transmission(transmission), timeConstant(std::move(timeConstant)),
      uuid_(uuid.value_or(Support::UUID())) {}

GridDefinition::GridDefinition(const GridDefinition& other, bool keepUUID) : GridDefinition(other) {
    // With a new UUID the copy compares unequal to its source even though the other fields agree.
    if (!keepUUID) uuid_ = Support::UUID();
}

std::optional<GridDefinition> copy(const std::optional<GridDefinition>& grid, bool keepUUID) {
    if (!grid) return std::nullopt;
    return GridDefinition(*grid, keepUUID);
}

std::string GridDefinition::description() const {
    // The position is converted before rounding to whole millimetres, so 0.2054 m reads "205mm".
    return name +
           fmt::format(" @ {:.0f}mm, {:.0f}º ", position.converted(CustomUnits::UnitLength::millimeters()).value,
                       orientation.value) +
           (isOnGround ? "(Shielding)" : "(CSA electrode)");
}

void GridDefinition::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid_);
    c.encode("name", name);
    c.encode("position", position);
    c.encode("orientation", orientation);
    c.encode("isOnGround", isOnGround);
    c.encode("transmission", transmission);
    // The time constant is the one optional value; decode reads it with decodeIfPresent to match.
    c.encodeOrNil("timeConstant", timeConstant);
}

GridDefinition GridDefinition::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    GridDefinition grid;
    c.decode("uuid", grid.uuid_);
    c.decode("name", grid.name);
    grid.position = c.decode<Length>("position");
    grid.orientation = c.decode<Angle>("orientation");
    c.decode("isOnGround", grid.isOnGround);
    c.decode("transmission", grid.transmission);
    grid.timeConstant = c.decodeIfPresent<Duration>("timeConstant");
    return grid;
}

} // namespace Instruments
