#pragma once
// Every object about which the system asks the SPICE toolkit: barycentres, the
// Sun, planets and their satellites, spacecraft, and five pseudo-directions
// derived from a spacecraft's motion. An object's raw value is its NAIF id
// (the pseudo-directions have codes of their own, -1000 to -1007); it is
// stored as that bare integer. The six host spacecraft of the instruments
// take their ids from resources/spice/host-spacecraft.tsv, and a loaded kernel
// pool that names a host (NAIF_BODY_NAME/NAIF_BODY_CODE) decides its id.
//
// Geometry operations (positions, velocities, elements, directions, attitude,
// event searches) take ephemeris seconds past J2000 (TDB) and throw SpiceError.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/UnitAngle.hpp"
#include "CustomUnits/units/UnitLength.hpp"
#include "CustomUnits/units/UnitMass.hpp"
#include "CustomUnits/units/UnitSpeed.hpp"
#include "NumericalMethods/linear/Quaternion.hpp"
#include "spice/SpiceFrame.hpp"

namespace Spice {

using Length = CustomUnits::Measurement<CustomUnits::UnitLength>;
using Speed = CustomUnits::Measurement<CustomUnits::UnitSpeed>;
using Angle = CustomUnits::Measurement<CustomUnits::UnitAngle>;
using Mass = CustomUnits::Measurement<CustomUnits::UnitMass>;
using Vector3 = std::array<double, 3>;
using Interval = std::array<double, 2>;

enum class SpiceAberationCorrection;

// Result of SpiceObject::distanceExtrema.
struct DistanceExtrema {
    std::vector<double> maximumTimes;
    std::vector<Length> maximumDistances;
    std::vector<double> minimumTimes;
    std::vector<Length> minimumDistances;
};

// Result of SpiceObject::closeApproaches.
struct CloseApproaches {
    std::vector<double> approachTimes;
    std::vector<double> altitudes;                 // km
    std::vector<Vector3> subObserverPoints;        // longitude °, latitude °, radius km
    std::vector<double> speeds;                    // m/s
};

struct SubObserverPoint {
    std::array<Angle, 2> coordinates;  // planetographic longitude, latitude
    Length altitude;
};

class SpiceObject {
public:
    enum Case : int {
#include "spice/SpiceObjectEnum.inc"
    };

    constexpr SpiceObject(Case value = unknown) : value_(value) {}
    constexpr Case value() const { return value_; }

    // Identity and names.
    long long rawValue() const;
    std::int32_t spiceId() const { return static_cast<std::int32_t>(rawValue()); }
    static std::optional<SpiceObject> fromRawValue(long long id);
    std::string name() const;
    std::string spiceName() const;
    std::string description() const { return name(); }
    // The case name as the catalogue spells it ("jupiterBarycenter").
    std::string caseName() const;

    // Relations and classification.
    SpiceObject centralBody() const;
    SpiceObject orbitCenter() const;
    SpiceFrame bodyFixedFrame() const;
    static std::vector<SpiceObject> system(SpiceObject of);
    bool isBarycenter() const;
    bool isPlanet() const;
    bool isSatellite() const;
    bool isSpacecraft() const;
    bool isMissionSpacecraft() const;

    static const std::vector<SpiceObject>& allCases();
    static const std::vector<SpiceObject>& origins();
    static const std::vector<SpiceObject>& planets();
    static const std::vector<SpiceObject>& jupiterSystem();
    static const std::vector<SpiceObject>& saturnSystem();
    static const std::vector<SpiceObject>& pseudoDirections();
    static const std::vector<SpiceObject>& spacecrafts();
    static const std::vector<SpiceObject>& missionSpacecraft();

    // Body constants from the kernel pool.
    double getGM() const;  // m³/s²
    std::optional<double> gm() const;
    Mass getMass() const;
    std::optional<Mass> mass() const;
    std::vector<Length> getRadii() const;
    std::optional<std::vector<Length>> radii() const;
    Length getMeanRadius() const;
    std::optional<Length> meanRadius() const;

    // Lookup by a name or alias the toolkit knows.
    static std::optional<SpiceObject> fromName(std::string_view name);
    static constexpr double gravitationalConstant = 6.67408e-11;

    // Positions, distances and heights.
    std::vector<Length> position(SpiceObject relativeTo, SpiceFrame frame, const Length::Unit& unit, double et) const;
    Length distance(SpiceObject from, const Length::Unit& unit, double et) const;
    std::vector<Length> distances(SpiceObject from, const Length::Unit& unit, const std::vector<double>& ets) const;
    Length getRadius() const;
    std::optional<Length> radius() const;
    Length radialAltitude(SpiceObject above, const Length::Unit& unit, double et) const;
    Length altitude(SpiceObject above, const Length::Unit& unit, double et) const;
    SubObserverPoint subObserverPoint(SpiceObject on, const Length::Unit& unit, double et) const;
    Vector3 poleDirection(double et) const;
    Length heightAboveSymmetryPlane(SpiceObject of, const Length::Unit& unit, double et) const;

    // Velocities and speeds.
    Speed speed(SpiceObject relativeTo, SpiceFrame frame, const Speed::Unit& unit, double et) const;
    std::vector<Speed> velocity(SpiceObject relativeTo, SpiceFrame frame, const Speed::Unit& unit, double et) const;
    std::vector<Speed> velocity(SpiceObject of, SpiceFrame frame, bool reversed, const Speed::Unit& unit, double et) const;
    Speed circularOrbitSpeed(SpiceObject around, const Speed::Unit& unit, double et) const;

    // Orbital elements and orbit constants.
    std::array<double, 8> orbitalElements(SpiceObject around, SpiceFrame frame, double et) const;
    std::optional<Length> getSemiMajorAxis() const;
    std::optional<Length> semiMajorAxis() const;
    std::optional<double> getEccentricity() const;
    std::optional<double> eccentricity() const;
    std::optional<Angle> inclination() const;
    std::optional<Speed> getEscapeSpeed() const;
    std::optional<Speed> escapeSpeed() const;
    static constexpr double fixedElementEpoch = 157809664.0;

    // Dust velocity and arrival directions.
    Vector3 dustVelocity(SpiceObject around, bool retrograde, double et) const;
    std::vector<Speed> dustVelocity(SpiceObject around, bool retrograde, const Speed::Unit& unit, double et) const;
    Speed dustSpeed(SpiceObject around, bool retrograde, const Speed::Unit& unit, double et) const;
    Vector3 direction(SpiceObject of, SpiceObject primary, SpiceFrame frame, double et) const;
    std::vector<Vector3> directions(SpiceObject of, const std::vector<double>& ets, SpiceObject primary, SpiceFrame frame) const;

    // Spacecraft attitude and incidence angles.
    Vector3 transform(const Vector3& vector, SpiceFrame to, double et) const;
    std::vector<Vector3> transforms(const Vector3& vector, SpiceFrame to, const std::vector<double>& ets) const;
    Angle incidenceAngle(SpiceObject of, SpiceObject primary, const Vector3& axis, double et) const;
    std::vector<std::optional<Angle>> incidenceAngles(SpiceObject of, SpiceObject primary, const Vector3& axis, const std::vector<double>& ets) const;

    // Event searches.
    std::vector<Interval> occultationIntervals(SpiceObject of, SpiceObject by, const std::vector<double>& during) const;
    std::vector<Interval> occultationIntervalsOf(SpiceObject of, SpiceObject by, const std::vector<double>& during) const;
    std::vector<Interval> shadowIntervals(SpiceObject body, const std::vector<double>& during, double stepSize) const;
    double heliocentricSeparation(SpiceObject from, double et) const;
    std::vector<double> zeroDistanceTimes(SpiceObject target, const std::vector<double>& during,
                                          SpiceAberationCorrection aberration, double stepSize) const;
    std::vector<double> closestApproachTimes(SpiceObject target, const std::vector<double>& during) const;
    std::vector<Interval> distanceBandIntervals(SpiceObject target, const std::vector<double>& during,
                                                const std::vector<Length>& limits, double stepSize) const;
    DistanceExtrema distanceExtrema(SpiceObject target, const std::vector<double>& during, double adjust, double stepSize) const;
    CloseApproaches closeApproaches(SpiceObject target, const Length& maximumDistance, const std::vector<double>& during,
                                    SpiceAberationCorrection aberration) const;
    NumericalMethods::Quaternion<double> poleSunOrientation(double et) const;

    void encode(Support::Encoder& encoder) const;
    static SpiceObject decode(const Support::Decoder& decoder);

    friend bool operator==(SpiceObject a, SpiceObject b) { return a.rawValue() == b.rawValue(); }

private:
    Case value_;
};

// Fixed orbit constants of the Jupiter and Saturn systems.
struct FixedOrbit {
    SpiceObject body;
    double semiMajorAxis;  // m
    double eccentricity;
    double inclination;    // degrees
};
const std::vector<FixedOrbit>& fixedOrbits();

// The instrument's boresight on the articulated platform, for an angle in radians.
Vector3 articulatedBoresight(double articulationAngle);
// The vector carried by the transpose of the quaternion's rotation matrix;
// absent unless the quaternion has 4 and the vector 3 elements.
std::optional<Vector3> rotate(const std::vector<double>& vector, const std::vector<double>& quaternion);

} // namespace Spice

template <>
struct std::hash<Spice::SpiceObject> {
    std::size_t operator()(Spice::SpiceObject o) const noexcept { return std::hash<long long>()(o.rawValue()); }
};
