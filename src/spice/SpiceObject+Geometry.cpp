// Positions, distances, heights, velocities, orbital elements, dust arrival
// directions, attitude and the pole-and-Sun orientation of solar-system objects.

#include <cmath>

#include "spice/Spice.hpp"
#include "spice/SpiceKernelPool.hpp"
#include "spice/SpiceObject.hpp"

namespace Spice {
namespace {

using CustomUnits::UnitLength;
using CustomUnits::UnitSpeed;
constexpr double pi = 3.141592653589793;

// These strings are built during static initialisation, so methods that pass them must not be
// called from a static initialiser in another source file.
const std::string positionCaller = callerText("spkezp(target:epoch:frame:abcorr:observer:caller:completion:)", 501);
const std::string stateCaller = callerText("spkez(target:epoch:frame:abcorr:observer:caller:completion:)", 502);
const std::string osceltCaller = callerText("oscelt(state:et:mu:caller:completion:)", 503);
const std::string subpntCaller = callerText("subpnt(method:target:et:bodyFrame:aberation:observer:caller:completion:)", 504);
const std::string bodvcdCaller = callerText("bodvcd(body:item:caller:completion:)", 505);
const std::string recpgrCaller = callerText("recpgr(bodyID:rectan:caller:completion:)", 506);
const std::string orientationCaller = callerText("orientation(at:of:frame:caller:completion:)", 507);

// The input must be in kilometres, or kilometres per second for kms, which are the toolkit's own
// units. Values already converted to metres must not pass through here.
Length km(double v, const Length::Unit& unit) { return Length(v, UnitLength::kilometers()).converted(unit); }
Speed kms(double v, const Speed::Unit& unit) { return Speed(v, UnitSpeed::kilometersPerSecond()).converted(unit); }
std::vector<double> vec(const Vector3& v) { return {v[0], v[1], v[2]}; }

} // namespace

// The vector points from relativeTo to this object, and is geometric: no light-time correction is
// applied.
std::vector<Length> SpiceObject::position(SpiceObject relativeTo, SpiceFrame frame, const Length::Unit& unit, double et) const {
    const auto p = spkezp(*this, et, frame.name(), "NONE", relativeTo, positionCaller);
    return {km(p[0], unit), km(p[1], unit), km(p[2], unit)};
}

// A vector's length does not depend on the frame's orientation, so J2000 serves for any caller.
// The components arrive in the requested unit, so the root of their squares is in that unit as
// well.
Length SpiceObject::distance(SpiceObject from, const Length::Unit& unit, double et) const {
    const auto p = position(from, SpiceFrame::j2000, unit, et);
    double sum = 0;
    for (const auto& c : p) sum += c.value * c.value;
    return Length(std::sqrt(sum), unit);
}

std::vector<Length> SpiceObject::distances(SpiceObject from, const Length::Unit& unit, const std::vector<double>& ets) const {
    std::vector<Length> out;
    out.reserve(ets.size());
    for (double et : ets) out.push_back(distance(from, unit, et));
    return out;
}

Length SpiceObject::getRadius() const {
    const auto r = bodvcd(spiceId(), "RADIUS", bodvcdCaller);
    if (r.empty()) throw SpiceError(SpiceError::ErrorKind::spiceDataNotFound, std::nullopt, *this, "getRadius().508 No radius", "");
    return km(r[0], UnitLength::meters());
}

// Turns a SpiceError into an absent value; other exceptions still reach the caller. semiMajorAxis,
// eccentricity and escapeSpeed wrap their throwing counterparts in the same way.
std::optional<Length> SpiceObject::radius() const {
    try {
        return getRadius();
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

// Treats the body as a sphere: 7000 km from the centre of a body with a 6378 km radius gives 622
// km. The result is negative inside that sphere. Both values must be in the same unit before the
// subtraction.
Length SpiceObject::radialAltitude(SpiceObject above, const Length::Unit& unit, double et) const {
    const Length d = distance(above, unit, et);
    const Length r = above.getRadius().converted(unit);
    return Length(d.value - r.value, unit);
}

// Unlike radialAltitude, this measures to the nearest point on the body's ellipsoid, so flattening
// counts. It is the length of a vector and so cannot be negative.
Length SpiceObject::altitude(SpiceObject above, const Length::Unit& unit, double et) const {
    const auto s = subpnt(SpiceSubpntMethod::nearpoint, above, et, above.bodyFixedFrame(), SpiceAberationCorrection::none, *this, subpntCaller);
    const auto& v = s.surfaceVector;
    return km(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), unit);
}

SubObserverPoint SpiceObject::subObserverPoint(SpiceObject on, const Length::Unit& unit, double et) const {
    const auto s = subpnt(SpiceSubpntMethod::nearpoint, on, et, on.bodyFixedFrame(), SpiceAberationCorrection::none, *this, subpntCaller);
    // Yields planetographic longitude and latitude, in radians until converted below. SPICE counts
    // such longitudes positive west on most prograde bodies. The third value is the height of the
    // surface point itself above the reference spheroid, not the observer's altitude.
    const auto g = recpgr(on.spiceId(), {s.point[0], s.point[1], s.point[2]}, recpgrCaller);
    const auto deg = CustomUnits::UnitAngle::degrees();
    return {{Angle(g[0] * 180 / pi, deg), Angle(g[1] * 180 / pi, deg)}, km(g[2], unit)};
}

// Evaluates the pole's right ascension and declination as quadratics in time and returns a J2000
// unit vector. Only the polynomial terms enter, not periodic ones. With RA terms {0, -0.641, 0}
// and declination terms {90, -0.557, 0}, t = 0.25 gives -0.16025 and 89.86075 degrees.
Vector3 SpiceObject::poleDirection(double et) const {
    const auto ra = bodvcd(spiceId(), "POLE_RA", bodvcdCaller);
    const auto dec = bodvcd(spiceId(), "POLE_DEC", bodvcdCaller);
    if (ra.size() < 3 || dec.size() < 3)
        throw SpiceError(SpiceError::ErrorKind::spiceDataNotFound, et, *this,
                         "poleDirection(at:).509 POLE_RA and POLE_DEC need three terms", "");
    // Ephemeris time counts seconds from J2000, and the divisor is a Julian century: 36525 days of
    // 86400 seconds. The coefficients are per century, so another divisor would shift the pole.
    const double t = et / 3155760000.0;
    const double alpha = ra[0] + ra[1] * t + ra[2] * t * t;
    const double delta = dec[0] + dec[1] * t + dec[2] * t * t;
    return latrec(1.0, alpha * pi / 180, delta * pi / 180);
}

Length SpiceObject::heightAboveSymmetryPlane(SpiceObject of, const Length::Unit& unit, double et) const {
    const Vector3 p = of.poleDirection(et);
    const auto r = spkezp(*this, et, "J2000", "NONE", of, positionCaller);
    double height;
    const std::vector<double> axis{-p[1], p[0], 0.0};
    // A pole along the z-axis, either way up, leaves no axis to turn about. The height is then the
    // projection on the pole: with p = (0, 0, -1) and r = (1, 2, 3) it is -3.
    if (axis[0] == 0 && axis[1] == 0) {
        height = r[0] * p[0] + r[1] * p[1] + r[2] * p[2];
    } else {
        // Rounding can push p[2] slightly beyond 1 in magnitude, where acos returns NaN; the clamp
        // prevents that.
        const NumericalMethods::Quaternion<double> q(axis, std::acos(std::clamp(p[2], -1.0, 1.0)));
        height = q.rotate(std::vector<double>{r[0], r[1], r[2]})[2];
    }
    return km(height, unit);
}

Speed SpiceObject::speed(SpiceObject relativeTo, SpiceFrame frame, const Speed::Unit& unit, double et) const {
    // Target and observer are swapped compared with velocity() below. For a geometric state this
    // only flips the sign, which the magnitude discards.
    const auto s = spkez(relativeTo, et, frame.name(), "NONE", *this, stateCaller);
    return kms(std::sqrt(s[3] * s[3] + s[4] * s[4] + s[5] * s[5]), unit);
}

std::vector<Speed> SpiceObject::velocity(SpiceObject relativeTo, SpiceFrame frame, const Speed::Unit& unit, double et) const {
    const auto s = spkez(*this, et, frame.name(), "NONE", relativeTo, stateCaller);
    return {kms(s[3], unit), kms(s[4], unit), kms(s[5], unit)};
}

// Runs the other way from the overload above: it gives the velocity of `of` relative to this
// object. With reversed set, the sign flips and the two overloads describe the same vector.
std::vector<Speed> SpiceObject::velocity(SpiceObject of, SpiceFrame frame, bool reversed, const Speed::Unit& unit, double et) const {
    const auto s = spkez(of, et, frame.name(), "NONE", *this, stateCaller);
    const double sign = reversed ? -1.0 : 1.0;
    return {kms(sign * s[3], unit), kms(sign * s[4], unit), kms(sign * s[5], unit)};
}

Speed SpiceObject::circularOrbitSpeed(SpiceObject around, const Speed::Unit& unit, double et) const {
    const double gm = around.getGM();
    const auto p = spkezp(*this, et, "J2000", "NONE", around, positionCaller);
    const double r = unorm({p[0], p[1], p[2]}).second;
    // The speed is sqrt(GM / r). The factor 1e-9 turns cubic metres into cubic kilometres to match
    // r: GM = 3.986e14 becomes 398600, and at r = 7000 km the speed is about 7.546 km/s.
    return kms(std::sqrt(gm * 1e-9 / r), unit);
}

std::array<double, 8> SpiceObject::orbitalElements(SpiceObject around, SpiceFrame frame, double et) const {
    const auto s = spkez(*this, et, frame.name(), "NONE", around, stateCaller);
    const double mu = around.getGM() * 1e-9;
    auto e = oscelt({s.begin(), s.end()}, et, mu, osceltCaller);
    // Only entries 2 to 5 are angles: inclination, node, argument of periapsis and mean anomaly.
    // Entries 0 and 1 are the periapsis distance in kilometres and the eccentricity, and the last
    // two are the epoch and GM, so the loop must not reach them.
    for (int i = 2; i <= 5; ++i) e[i] *= 57.295776;
    return e;
}

// Rows hold the semi-major axis in metres, the eccentricity and the inclination in degrees. Bodies
// listed here bypass the kernels in the getters below. The static table lives until the program
// ends, which keeps the pointers from fixedOrbit() valid.
const std::vector<FixedOrbit>& fixedOrbits() {
    static const std::vector<FixedOrbit> table{
        {SpiceObject::jupiter, 778570000000, 0.04839266, 1.3053}, {SpiceObject::io, 421800000, 0.0041, 0.036},
        {SpiceObject::europa, 671100000, 0.0094, 0.466},          {SpiceObject::ganymede, 1070400000, 0.0013, 0.177},
        {SpiceObject::callisto, 1882700000, 0.0074, 0.192},       {SpiceObject::amalthea, 181400000, 0.0032, 0.38},
        {SpiceObject::thebe, 221900000, 0.0176, 1.08},            {SpiceObject::adrastea, 129000000, 0.0018, 0.054},
        {SpiceObject::metis, 128000000, 0.0012, 0.019},           {SpiceObject::saturn, 1433530000000, 0.0565, 2.485},
        {SpiceObject::mimas, 185539000, 0.0196, 1.574},           {SpiceObject::enceladus, 238042000, 0.0, 0.003},
        {SpiceObject::tethys, 294672000, 0.0001, 1.091},          {SpiceObject::dione, 377415000, 0.0022, 0.028},
        {SpiceObject::rhea, 527068000, 0.0002, 0.333},            {SpiceObject::titan, 1221865000, 0.0288, 0.306},
        {SpiceObject::hyperion, 1500933000, 0.0232, 0.615},
        // Iapetus orbits at 3 560 851 km: the table value is in metres.
        {SpiceObject::iapetus, 3560851000, 0.0293, 8.298},
    };
    return table;
}

namespace {
const FixedOrbit* fixedOrbit(SpiceObject o) {
    for (const auto& f : fixedOrbits())
        if (f.body.value() == o.value()) return &f;
    return nullptr;
}
} // namespace

// A table entry wins; otherwise the elements are derived from the state at one fixed epoch, so
// repeated calls do not drift with time. An unknown orbit centre gives an absent value, while
// toolkit failures throw.
std::optional<Length> SpiceObject::getSemiMajorAxis() const {
    if (const auto* f = fixedOrbit(*this)) return Length(f->semiMajorAxis, UnitLength::meters());
    const SpiceObject c = orbitCenter();
    if (c.value() == unknown) return std::nullopt;
    const auto e = orbitalElements(c, SpiceFrame::j2000, fixedElementEpoch);
    // The toolkit gives the periapsis distance, not the axis, hence a = rp / (1 - e): 147.1e6 km
    // with e = 0.0167 gives about 149.6e6 km. An eccentricity above 1 makes the result negative.
    return km(e[0] / (1 - e[1]), UnitLength::meters());
}
std::optional<Length> SpiceObject::semiMajorAxis() const {
    try {
        return getSemiMajorAxis();
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}
std::optional<double> SpiceObject::getEccentricity() const {
    if (const auto* f = fixedOrbit(*this)) return f->eccentricity;
    const SpiceObject c = orbitCenter();
    if (c.value() == unknown) return std::nullopt;
    return orbitalElements(c, SpiceFrame::j2000, fixedElementEpoch)[1];
}
std::optional<double> SpiceObject::eccentricity() const {
    try {
        return getEccentricity();
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}
// Reads the table only. Unlike the axis and the eccentricity, there is no fallback to the kernels,
// so an unlisted body has no inclination.
std::optional<Angle> SpiceObject::inclination() const {
    if (const auto* f = fixedOrbit(*this)) return Angle(f->inclination, CustomUnits::UnitAngle::degrees());
    return std::nullopt;
}
std::optional<Speed> SpiceObject::getEscapeSpeed() const {
    if (!isPlanet() && !isSatellite()) return std::nullopt;
    const double gm = getGM();
    const auto r = getRadii();
    if (r.size() < 3)
        throw SpiceError(SpiceError::ErrorKind::spiceDataNotFound, std::nullopt, *this, "getEscapeSpeed().510 Fewer than three radii", "");
    // This is sqrt(2GM / r) with r the mean of the three radii. GM in cubic metres and radii in
    // metres make the result metres per second: 3.986e14 and 6.371e6 give about 11186.
    return Speed(std::sqrt((gm + gm) / ((r[0].value + r[1].value + r[2].value) / 3)), UnitSpeed::metersPerSecond());
}
std::optional<Speed> SpiceObject::escapeSpeed() const {
    try {
        return getEscapeSpeed();
    } catch (const SpiceError&) {
        return std::nullopt;
    }
}

// Models dust on a circular orbit through this object's position, moving along pole × radial
// direction, and subtracts this object's own velocity. The result is in km/s in J2000. An object
// on that same prograde circular orbit gets zero, and for retrograde dust twice the orbital speed.
Vector3 SpiceObject::dustVelocity(SpiceObject around, bool retrograde, double et) const {
    const auto s = spkez(*this, et, "J2000", "NONE", around, stateCaller);
    const auto rhat = unorm({s[0], s[1], s[2]}).first;
    const double vc = circularOrbitSpeed(around, UnitSpeed::kilometersPerSecond(), et).value;
    const Vector3 p = around.poleDirection(et);
    const auto t = vcrss(vec(p), vec(rhat));
    const auto that = unorm(vec(t)).first;
    const double sign = retrograde ? -1.0 : 1.0;
    return {sign * vc * that[0] - s[3], sign * vc * that[1] - s[4], sign * vc * that[2] - s[5]};
}

std::vector<Speed> SpiceObject::dustVelocity(SpiceObject around, bool retrograde, const Speed::Unit& unit, double et) const {
    const auto w = dustVelocity(around, retrograde, et);
    return {kms(w[0], unit), kms(w[1], unit), kms(w[2], unit)};
}

Speed SpiceObject::dustSpeed(SpiceObject around, bool retrograde, const Speed::Unit& unit, double et) const {
    const auto w = dustVelocity(around, retrograde, unit, et);
    double sum = 0;
    for (const auto& c : w) sum += c.value * c.value;
    return Speed(std::sqrt(sum), unit);
}

// Returns a unit vector for real bodies as well as for pseudo-targets such as apex and dustRam,
// which are resolved from velocities relative to `primary`. For real bodies `primary` is not used.
Vector3 SpiceObject::direction(SpiceObject of, SpiceObject primary, SpiceFrame frame, double et) const {
    Vector3 w{};
    const auto ms = UnitSpeed::metersPerSecond();
    switch (of.value()) {
    case apex:
    case antiapex: {
        const auto v = velocity(primary, frame, of.value() == antiapex, ms, et);
        // velocity() gave the motion of `primary` relative to this object, so negating it yields
        // this object's own motion, the apex. For antiapex the reversed flag has already flipped
        // the sign once.
        w = {-v[0].value, -v[1].value, -v[2].value};
        break;
    }
    case dustRam:
    case retrogradeDustRam: {
        const auto v = dustVelocity(primary, of.value() == retrogradeDustRam, et);
        // The sign is turned so that the vector points to where the dust comes from, not where it
        // is heading. The factor 1000 drops out when the vector is normalised.
        w = {-v[0] * 1000.0, -v[1] * 1000.0, -v[2] * 1000.0};
        break;
    }
    case plasmaRam: return {0, 0, 0};
    default: {
        const auto p = of.position(*this, frame, UnitLength::meters(), et);
        w = {p[0].value, p[1].value, p[2].value};
    }
    }
    return unorm(vec(w)).first;
}

std::vector<Vector3> SpiceObject::directions(SpiceObject of, const std::vector<double>& ets, SpiceObject primary, SpiceFrame frame) const {
    std::vector<Vector3> out;
    for (double et : ets) out.push_back(direction(of, primary, frame, et));
    return out;
}

// Takes the angle in radians and returns a unit vector. At theta = 0 it is (-0.25, 0.4330,
// 0.8660), whose squares 0.0625, 0.1875 and 0.75 add up to 1.
Vector3 articulatedBoresight(double theta) {
    const double s = std::sin(theta), c = std::cos(theta);
    return {(0.7320508076 * c - 2.732050808 - 4.898979486 * s) / 8, (4.732050808 - 1.267949192 * c - 2.828427125 * s) / 8,
            (2.732050808 * c + 0.7320508076) / 4};
}

// The quaternion has its scalar part last and must have unit length, which the -0.5 terms rely on.
// It turns the axes rather than the vector: for q = (0, 0, 0.7071, 0.7071), a quarter turn about
// z, u = (1, 0, 0) becomes (0, -1, 0). Wrong sizes give an absent value, which transform() turns
// into an error.
std::optional<Vector3> rotate(const std::vector<double>& u, const std::vector<double>& q) {
    if (q.size() != 4 || u.size() != 3) return std::nullopt;
    const double q0 = q[0], q1 = q[1], q2 = q[2], w = q[3];
    return Vector3{2 * ((q0 * q0 + w * w - 0.5) * u[0] + (q0 * q1 + q2 * w) * u[1] + (q0 * q2 - q1 * w) * u[2]),
                   2 * ((q0 * q1 - q2 * w) * u[0] + (q1 * q1 + w * w - 0.5) * u[1] + (q1 * q2 + q0 * w) * u[2]),
                   2 * ((q0 * q2 + q1 * w) * u[0] + (q1 * q2 - q0 * w) * u[1] + (q2 * q2 + w * w - 0.5) * u[2])};
}

Vector3 SpiceObject::transform(const Vector3& vector, SpiceFrame to, double et) const {
    if (!isSpacecraft())
        throw SpiceError(SpiceError::ErrorKind::invalidSpiceObject, std::nullopt, *this, name() + " is not a spacecraft", "");
    const auto o = orientation(et, *this, to, orientationCaller);
    std::vector<double> v(vector.begin(), vector.end());
    // For this body the caller's vector is discarded and replaced by the boresight at the
    // articulation angle of that epoch, so `vector` has no influence on the result. The angle
    // comes in whole degrees and is converted to radians here.
    if (value_ == qorHost) {
        const long a = SpiceKernelPool::getArticulation(et);
        const auto b = articulatedBoresight(static_cast<double>(a) / 180.0 * pi);
        v = {b[0], b[1], b[2]};
    }
    const auto r = rotate(v, {o.quaternion.begin(), o.quaternion.end()});
    if (!r) throw SpiceError(SpiceError::ErrorKind::invalidQuaternion, et, *this, "", "");
    return *r;
}

std::vector<Vector3> SpiceObject::transforms(const Vector3& vector, SpiceFrame to, const std::vector<double>& ets) const {
    std::vector<Vector3> out;
    for (double et : ets) out.push_back(transform(vector, to, et));
    return out;
}

// The axis is given in the spacecraft's own frame and is brought into J2000, where the direction
// to the target is also taken; the angle means something only when both share a frame. It is 0
// degrees when the axis points straight at the target.
Angle SpiceObject::incidenceAngle(SpiceObject of, SpiceObject primary, const Vector3& axis, double et) const {
    const auto d = direction(of, primary, SpiceFrame::j2000, et);
    const auto b = transform(axis, SpiceFrame::j2000, et);
    const double theta = vsep(vec(b), vec(d));
    return Angle(theta / pi * 180, CustomUnits::UnitAngle::degrees());
}

std::vector<std::optional<Angle>> SpiceObject::incidenceAngles(SpiceObject of, SpiceObject primary, const Vector3& axis, const std::vector<double>& ets) const {
    std::vector<std::optional<Angle>> out;
    for (double et : ets) {
        try {
            out.push_back(incidenceAngle(of, primary, axis, et));
        } catch (const SpiceError& e) {
            // Any other error ends the call and discards the angles gathered so far.
            if (e.kind != SpiceError::ErrorKind::spiceNoCkForTime) throw;
            // No pointing at this epoch: the angle cannot be computed, and the
            // list keeps its place with an absent angle, never 0°.
            out.push_back(std::nullopt);
        }
    }
    return out;
}

// Combines two turns. The first relates the pole to the z-axis, and the second settles the
// remaining freedom about z from the Sun's direction. The second is built from r, the Sun
// direction after the first, so their order cannot be exchanged.
NumericalMethods::Quaternion<double> SpiceObject::poleSunOrientation(double et) const {
    const auto sunPosition = SpiceObject(sun).position(*this, SpiceFrame::j2000, UnitLength::meters(), et);
    const auto u = unorm({sunPosition[0].value, sunPosition[1].value, sunPosition[2].value}).first;
    const Vector3 p = poleDirection(et);
    const std::vector<double> z{0.0, 0.0, 1.0}, y{0.0, 1.0, 0.0};
    const double theta1 = vsep(vec(p), z);
    const auto n1 = ucrss(vec(p), z);
    const NumericalMethods::Quaternion<double> q1(vec(n1), -theta1);
    const auto r = q1.rotate(vec(u));
    const auto n2 = ucrss(z, r);
    const double theta2 = vsep(y, vec(n2));
    // Both y and n2 are perpendicular to z, so n3 lies along the z-axis. The second turn therefore
    // leaves the pole alignment of the first untouched.
    const auto n3 = ucrss(y, vec(n2));
    const NumericalMethods::Quaternion<double> q2(vec(n3), theta2);
    return q1 * q2;
}

} // namespace Spice
