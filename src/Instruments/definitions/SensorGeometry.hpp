#pragma once
// The geometry of a grain's passage through a grid sensor: a direction as two
// angles, a point in the entrance plane, a velocity and a trajectory. Made in
// degrees, metres and metres per second; shown in degrees, millimetres and
// km/s.

#include <string>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitAngle.hpp"
#include "CustomUnits/units/UnitLength.hpp"
#include "CustomUnits/units/UnitSpeed.hpp"

namespace Instruments {

using Angle = CustomUnits::Measurement<CustomUnits::UnitAngle>;
using Length = CustomUnits::Measurement<CustomUnits::UnitLength>;
using Speed = CustomUnits::Measurement<CustomUnits::UnitSpeed>;

Angle degrees(double value);
Length meters(double value);
Length millimeters(double value);
Speed metersPerSecond(double value);

struct SensorAngle {
    Angle alpha;
    Angle beta;

    SensorAngle(Angle alpha, Angle beta) : alpha(std::move(alpha)), beta(std::move(beta)) {}
    SensorAngle(double alphaDegrees, double betaDegrees);

    std::string description() const; // "(α: 12.3º, β: -5.0º)"
    friend bool operator==(const SensorAngle&, const SensorAngle&) = default;
};

struct SensorPoint {
    Length x0;
    Length y0;

    SensorPoint(Length x0, Length y0) : x0(std::move(x0)), y0(std::move(y0)) {}
    SensorPoint(double x0Meters, double y0Meters);

    std::string description() const; // "(x0: 205mm, y0: -10mm)"
    friend bool operator==(const SensorPoint&, const SensorPoint&) = default;
};

struct Velocity {
    Speed vx;
    Speed vy;
    Speed vz;

    Velocity(Speed vx, Speed vy, Speed vz) : vx(std::move(vx)), vy(std::move(vy)), vz(std::move(vz)) {}
    Velocity(double vx, double vy, double vz);

    Speed magnitude() const;
    std::string description() const; // "(vx: 1.00km/s, vy: 0.00km/s, vz: -2.50km/s)"
    friend bool operator==(const Velocity&, const Velocity&) = default;
};

struct SensorTrajectory {
    SensorPoint x;
    Velocity v;

    SensorTrajectory(SensorPoint x, Velocity v) : x(std::move(x)), v(std::move(v)) {}
    SensorTrajectory(double vx, double vy, double vz, double x0, double y0);

    const Length& x0() const { return x.x0; }
    const Length& y0() const { return x.y0; }
    const Speed& vx() const { return v.vx; }
    const Speed& vy() const { return v.vy; }
    const Speed& vz() const { return v.vz; }
    Angle alpha() const; // atan2(vy, vz) in degrees
    Angle beta() const;  // atan2(vx, vz) in degrees
    std::string description() const;
};

} // namespace Instruments
