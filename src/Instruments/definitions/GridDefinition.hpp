#pragma once
// One grid of a grid sensor in front of the impact target: its distance to
// the target, its angle, whether it is grounded (shielding) or read by a
// charge-sensitive amplifier, its transmission and the amplifier's time
// constant. Grids are equal when their uuids are.

#include <optional>
#include <string>

#include "CustomUnits/units/Measurement+Coding.hpp"
#include "CustomUnits/units/UnitDuration.hpp"
#include "Instruments/definitions/SensorGeometry.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"
#include "Support/storage/ReferenceDatabaseItem.hpp"

namespace Instruments {

using Duration = CustomUnits::Measurement<CustomUnits::UnitDuration>;

class GridDefinition : public Support::ReferenceDatabaseItemBase<GridDefinition> {
public:
    GridDefinition();
    GridDefinition(std::optional<Support::UUID> uuid, std::string name, Length position, Angle orientation,
                   bool isOnGround, double transmission, std::optional<Duration> timeConstant = std::nullopt);
    // A copy; with a fresh uuid unless `keepUUID`.
    GridDefinition(const GridDefinition& other, bool keepUUID);
    GridDefinition(const GridDefinition&) = default;
    GridDefinition& operator=(const GridDefinition&) = default;

    const Support::UUID& uuid() const { return uuid_; }
    const Support::UUID& id() const { return uuid_; }

    std::string name;
    Length position;
    Angle orientation;
    bool isOnGround = true;
    double transmission = 1.0;
    std::optional<Duration> timeConstant;

    bool isCSAElectrode() const { return !isOnGround; }
    double positionInMeters() const { return position.converted(CustomUnits::UnitLength::meters()).value; }
    std::string description() const; // "G1 @ 205mm, 45º (CSA electrode)"

    void encode(Support::Encoder& encoder) const;
    static GridDefinition decode(const Support::Decoder& decoder);

    friend bool operator==(const GridDefinition& a, const GridDefinition& b) { return a.uuid_ == b.uuid_; }

private:
    Support::UUID uuid_;
};

std::optional<GridDefinition> copy(const std::optional<GridDefinition>& grid, bool keepUUID);

} // namespace Instruments

template <>
struct std::hash<Instruments::GridDefinition> {
    size_t operator()(const Instruments::GridDefinition& grid) const noexcept {
        return std::hash<Support::UUID>()(grid.uuid());
    }
};
