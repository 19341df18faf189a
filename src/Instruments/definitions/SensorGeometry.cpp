/*
 * Turns plain numbers into angles, lengths and speeds that carry a unit, and builds a sensor's
 * geometry from them. The constructors fix the unit each number is taken in; the description
 * methods convert lengths to millimetres and speeds to km/s just before printing. A trajectory
 * hands its numbers to its point and velocity, and works out both angles from the velocity on each
 * call instead of storing them.
 */
#include "Instruments/definitions/SensorGeometry.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace Instruments {

using CustomUnits::UnitAngle;
using CustomUnits::UnitLength;
using CustomUnits::UnitSpeed;

Angle degrees(double value) { return {value, UnitAngle::degrees()}; }
Length meters(double value) { return {value, UnitLength::meters()}; }
Length millimeters(double value) { return {value, UnitLength::millimeters()}; }
Speed metersPerSecond(double value) { return {value, UnitSpeed::metersPerSecond()}; }

SensorAngle::SensorAngle(double alphaDegrees, double betaDegrees)
    : alpha(degrees(alphaDegrees)), beta(degrees(betaDegrees)) {}

std::string SensorAngle::description() const {
    return fmt::format("(α: {:.1f}º, β: {:.1f}º)", alpha.value, beta.value);
}

SensorPoint::SensorPoint(double x0Meters, double y0Meters) : x0(meters(x0Meters)), y0(meters(y0Meters)) {}

std::string SensorPoint::description() const {
    return fmt::format("(x0: {:.0f}mm, y0: {:.0f}mm)", x0.converted(UnitLength::millimeters()).value,
                       y0.converted(UnitLength::millimeters()).value);
}

Velocity::Velocity(double vx, double vy, double vz)
    : vx(metersPerSecond(vx)), vy(metersPerSecond(vy)), vz(metersPerSecond(vz)) {}

Speed Velocity::magnitude() const {
    // Components are squared as stored, without conversion, so all three have to be held in metres
    // per second for the result's unit to hold.
    return metersPerSecond(std::sqrt(vx.value * vx.value + vy.value * vy.value + vz.value * vz.value));
}

std::string Velocity::description() const {
    const auto& kms = UnitSpeed::kilometersPerSecond();
    return fmt::format("(vx: {:.2f}km/s, vy: {:.2f}km/s, vz: {:.2f}km/s)", vx.converted(kms).value,
                       vy.converted(kms).value, vz.converted(kms).value);
}

SensorTrajectory::SensorTrajectory(double vx, double vy, double vz, double x0, double y0)
    : x(x0, y0), v(vx, vy, vz) {}

Angle SensorTrajectory::alpha() const {
    // The signs of both components choose the quadrant: vy 1 with vz 1 gives 45°, vy 0 with vz -1
    // gives 180°.
    return degrees(std::atan2(v.vy.value, v.vz.value) * 180 / std::numbers::pi);
}

Angle SensorTrajectory::beta() const {
    return degrees(std::atan2(v.vx.value, v.vz.value) * 180 / std::numbers::pi);
}

std::string SensorTrajectory::description() const {
    return fmt::format("x: {} v: {} |v|: {:.2f}km/s α: {:.1f}° β: {:.1f}°", x.description(), v.description(),
                       v.magnitude().converted(UnitSpeed::kilometersPerSecond()).value, alpha().value,
                       beta().value);
}

} // namespace Instruments
