// Vector utilities, coordinate conversions, conic orbits, and points on
// ellipsoidal bodies (sub-observer, limb and terminator points).

#include <algorithm>
#include <cmath>

#include "spice/toolkit/Internal.hpp"

namespace SpiceToolkit {
namespace detail {
namespace {

constexpr double twoPi = 2 * pi;

// Later steps divide by these radii, so exactly three positive numbers are demanded. The negated
// test also turns away NaN.
Vec3 radiiOf(int body) {
    const auto* v = poolVariable("BODY" + std::to_string(body) + "_RADII");
    if (!v) fail("SPICE(KERNELVARNOTFOUND)", "The variable BODY" + std::to_string(body) + "_RADII could not be found in the kernel pool.");
    if (!v->numeric || v->numbers.size() != 3)
        fail("SPICE(BADRADIUSCOUNT)", "The variable BODY" + std::to_string(body) + "_RADII must hold three numbers.");
    const Vec3 r{v->numbers[0], v->numbers[1], v->numbers[2]};
    if (!(r[0] > 0 && r[1] > 0 && r[2] > 0))
        fail("SPICE(BADAXISLENGTH)", "The radii of body " + std::to_string(body) + " must be positive.");
    return r;
}

// The point of the ellipsoid nearest to p (outside or inside).
Vec3 nearPoint(const Vec3& p, const Vec3& axes) {
    // The longest axis is scaled to 1, so that the search below works on numbers of similar size
    // whatever the length unit. The result is multiplied by s again at the end.
    const double s = std::max({axes[0], axes[1], axes[2]});
    const Vec3 a = scale(1.0 / s, axes), q = scale(1.0 / s, p);
    // The nearest point has the coordinates a² q / (a² + t) for one t, and g is zero where that
    // point lies on the surface. For the unit sphere and q = (2, 0, 0), g is (2 / (1 + t))² - 1,
    // so t = 1 and the point is (1, 0, 0).
    auto g = [&](double t) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            const double v = a[i] * q[i] / (a[i] * a[i] + t);
            sum += v * v;
        }
        return sum - 1.0;
    };
    const double minA2 = std::min({a[0] * a[0], a[1] * a[1], a[2] * a[2]});
    // Above -minA2 the function g falls as t grows, so one sign change can be bracketed. At this
    // hi each of the three squares is below 1/3, which makes g negative.
    double lo = -minA2, hi = std::sqrt(3.0) * std::max({a[0] * std::fabs(q[0]), a[1] * std::fabs(q[1]), a[2] * std::fabs(q[2])}) + 1.0;
    if (g(hi) > 0) hi *= 10;
    // Just above the pole of g, where it is positive unless p sits on a degenerate axis.
    double start = lo + minA2 * 1e-15;
    if (!(g(start) > 0)) {
        // Degenerate interior point: take the nearest axis end.
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (a[i] < a[k]) k = i;
        Vec3 r{};
        r[k] = (q[k] >= 0 ? 1 : -1) * axes[k];
        return r;
    }
    lo = start;
    // Bisection keeps g positive at lo and not positive at hi. Two hundred halvings shrink the
    // interval to the limit of double precision, so no stopping test is needed.
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (g(mid) > 0)
            lo = mid;
        else
            hi = mid;
    }
    const double t = 0.5 * (lo + hi);
    Vec3 r;
    for (int i = 0; i < 3; ++i) r[i] = a[i] * a[i] * q[i] / (a[i] * a[i] + t) * s;
    // Put the point exactly on the surface.
    double level = 0;
    for (int i = 0; i < 3; ++i) level += (r[i] / axes[i]) * (r[i] / axes[i]);
    return scale(1.0 / std::sqrt(level), r);
}

// Where the ray from p along d first meets the ellipsoid.
bool surfacePoint(const Vec3& p, const Vec3& d, const Vec3& axes, Vec3& out) {
    // Dividing by the axes turns the ellipsoid into the unit sphere, and the distance s along d
    // solves A s² + B s + C = 0. From (3, 0, 0) along (-1, 0, 0) with unit axes, A = 1, B = -6 and
    // C = 8 give s = 2 and the point (1, 0, 0).
    double A = 0, B = 0, C = -1;
    for (int i = 0; i < 3; ++i) {
        const double pi_ = p[i] / axes[i], di = d[i] / axes[i];
        A += di * di;
        B += 2 * pi_ * di;
        C += pi_ * pi_;
    }
    const double disc = B * B - 4 * A * C;
    // A is zero for a zero direction and would be a divisor below; a negative discriminant means
    // the line misses the body.
    if (A == 0 || disc < 0) return false;
    const double sq = std::sqrt(disc);
    // The smaller root is the nearer crossing. If it is negative it lies behind p, and the larger
    // root is tried, which is the way out when p is inside. If both are negative the ray points
    // away, and `out` is left untouched.
    double s = (-B - sq) / (2 * A);
    if (s < 0) s = (-B + sq) / (2 * A);
    if (s < 0) return false;
    out = add(p, scale(s, d));
    return true;
}

// Lets method and correction names be compared regardless of case and blanks: "Near point:
// ellipsoid" becomes "NEARPOINT:ELLIPSOID".
std::string squeeze(std::string_view text) {
    std::string out;
    for (char c : upper(text))
        if (c != ' ') out += c;
    return out;
}

// The geometry shared by subpnt, limbpt and termpt. The axes and the observer's position must be
// in the same length unit and the same body-fixed frame, since they are combined directly.
struct Viewing {
    int target = 0, observer = 0;
    FrameInfo frame;
    Vec3 axes{};
    Vec3 observerPosition{};  // in the body-fixed frame
    double lt = 0;
    double targetEpoch = 0;
};

Viewing view(std::string_view target, double et, std::string_view fixref, std::string_view abcorr,
             std::string_view observer) {
    Viewing v;
    v.target = bodyCode(target);
    v.observer = bodyCode(observer);
    if (v.target == v.observer) fail("SPICE(BODIESNOTDISTINCT)", "The observer and the target must be distinct.");
    auto frame = frameByName(fixref);
    if (!frame) fail("SPICE(UNKNOWNFRAME)", "The reference frame " + std::string(fixref) + " is not recognized by the SPICE frame subsystem.");
    // The ellipsoid is centred on the origin and lined up with the axes of this frame, so a frame
    // centred on another body would give meaningless points.
    if (frame->center != v.target)
        fail("SPICE(INVALIDFIXREF)", "The reference frame " + frame->name + " is not centered at the target body " +
                                         std::string(target) + ".");
    v.frame = *frame;
    v.axes = radiiOf(v.target);
    // This call also fills v.lt, which the target epoch below depends on.
    const State s = spkCorrected(v.target, et, frame->name, abcorr, v.observer, v.lt);
    // The state runs from the observer to the target; the sign change gives the observer as seen
    // from the target's centre.
    v.observerPosition = scale(-1.0, position(s));
    const std::string c = squeeze(abcorr);
    // Corrections that begin with X are for signals sent by the observer, which arrive later; the
    // others are for light that left the target earlier. With et = 1000 and a light time of 5,
    // "XLT" gives 1005, "LT" gives 995 and "NONE" gives 1000.
    v.targetEpoch = c == "NONE" ? et : (c[0] == 'X' ? et + v.lt : et - v.lt);
    return v;
}

// Expects the method already squeezed into upper case for the search, and takes the caller's own
// wording for the message. It runs before the general method check so that a DSK request gets this
// more exact error.
void needEllipsoid(const std::string& method, const std::string& original) {
    if (method.find("DSK") != std::string::npos)
        fail("SPICE(NOTSUPPORTED)", "The method '" + original + "' needs DSK shape data, which this reader does not load.");
}

} // namespace
} // namespace detail

using namespace detail;

// A zero vector gives a zero vector and a length of 0, not a division by zero.
Vec3 unorm(const Vec3& v, double& vmag) {
    vmag = norm(v);
    return vmag > 0 ? scale(1.0 / vmag, v) : Vec3{};
}
double vnorm(const Vec3& v) { return norm(v); }
Vec3 vcrss(const Vec3& a, const Vec3& b) { return cross(a, b); }
// The inputs are brought to unit length first, so that very long or very short vectors do not
// overflow or vanish in the products. Zero or parallel inputs give the zero vector.
Vec3 ucrss(const Vec3& a, const Vec3& b) {
    const double na = norm(a), nb = norm(b);
    if (na == 0 || nb == 0) return {};
    const Vec3 c = cross(scale(1.0 / na, a), scale(1.0 / nb, b));
    const double n = norm(c);
    return n > 0 ? scale(1.0 / n, c) : Vec3{};
}
// The angle comes from the chord between the unit vectors, since an arc cosine loses accuracy near
// 0 and pi. For obtuse angles the chord to the opposite vector is used and the result taken from
// pi. A zero vector gives 0.
double vsep(const Vec3& a, const Vec3& b) {
    const double na = norm(a), nb = norm(b);
    if (na == 0 || nb == 0) return 0;
    const Vec3 u = scale(1.0 / na, a), w = scale(1.0 / nb, b);
    // The limit of 1 keeps rounding from pushing the argument outside the domain of asin.
    if (dot(u, w) > 0) return 2 * std::asin(std::min(1.0, 0.5 * norm(sub(u, w))));
    if (dot(u, w) < 0) return pi - 2 * std::asin(std::min(1.0, 0.5 * norm(add(u, w))));
    return pi / 2;
}
// Returns radius, longitude and latitude in that order, with the longitude between -pi and pi. On
// the z axis, where the longitude is undefined, it is set to 0.
Vec3 reclat(const Vec3& r) {
    const double big = std::max({std::fabs(r[0]), std::fabs(r[1]), std::fabs(r[2])});
    if (big == 0) return {0, 0, 0};
    const double radius = norm(r);
    const double lon = (r[0] == 0 && r[1] == 0) ? 0 : std::atan2(r[1], r[0]);
    const double lat = std::atan2(r[2], std::hypot(r[0], r[1]));
    return {radius, lon, lat};
}
// Differs from reclat in that the angle runs from 0 to 2 pi: a longitude of -pi/2 becomes 3 pi/2.
Vec3 recrad(const Vec3& r) {
    const Vec3 l = reclat(r);
    double ra = l[1];
    if (ra < 0) ra += 2 * pi;
    return {l[0], ra, l[2]};
}
// The inverse of reclat, with the angles in radians.
Vec3 latrec(double radius, double lon, double lat) {
    return {radius * std::cos(lon) * std::cos(lat), radius * std::sin(lon) * std::cos(lat), radius * std::sin(lat)};
}

Vec3 recgeo(const Vec3& rectan, double re, double f) {
    return entry(Vec3{}, [&] {
        if (!(re > 0)) fail("SPICE(VALUEOUTOFRANGE)", "The equatorial radius must be positive.");
        if (!(f < 1)) fail("SPICE(VALUEOUTOFRANGE)", "The flattening coefficient must be less than one.");
        // The polar radius follows from the flattening: re = 2 and f = 0.5 give 1. The test above
        // keeps f below one, so rp stays positive; a negative f gives a body longer along its
        // poles.
        const double rp = re * (1 - f);
        const Vec3 axes{re, re, rp};
        const Vec3 n = nearPoint(rectan, axes);
        // Geodetic latitude is the angle of the surface normal, not of the radius, so the normal
        // at the near point is formed from the gradient of the ellipsoid equation.
        const Vec3 normal{n[0] / (re * re), n[1] / (re * re), n[2] / (rp * rp)};
        const double lon = (rectan[0] == 0 && rectan[1] == 0) ? 0 : std::atan2(rectan[1], rectan[0]);
        const double lat = std::atan2(normal[2], std::hypot(normal[0], normal[1]));
        double level = 0;
        // The sum is below 1 for a point inside the spheroid, and the altitude is then made
        // negative, since the distance alone has no sign.
        for (int i = 0; i < 3; ++i) level += (rectan[i] / axes[i]) * (rectan[i] / axes[i]);
        const double alt = (level < 1 ? -1.0 : 1.0) * norm(sub(rectan, n));
        return Vec3{lon, lat, alt};
    });
}

Vec3 recpgr(std::string_view body, const Vec3& rectan, double re, double f) {
    return entry(Vec3{}, [&] {
        const int code = bodyCode(body);
        Vec3 geo = recgeo(rectan, re, f);
        // recgeo has its own entry wrapper, so its errors show up in failed() and not here.
        // Raising them again stops the conversion from going on with an unusable result.
        if (failed()) fail(getmsg("SHORT"), getmsg("LONG"));
        // These three bodies count longitude positive to the east unless the pool variable below
        // says otherwise.
        bool east = code == 399 || code == 301 || code == 10;
        std::string name = builtInBodyName(code).value_or(std::to_string(code));
        for (auto& c : name)
            if (c == ' ') c = '_';
        if (const auto* sense = poolVariable("PGR_" + name + "_LONGITUDE_POSITIVE"); sense && !sense->numeric && !sense->strings.empty()) {
            // Text other than EAST selects west, even for the three bodies with an eastward
            // default.
            east = upper(trim(sense->strings[0])) == "EAST";
        } else if (!east) {
            // Without a stated direction the sign of the prime meridian rate decides: a negative
            // rate means longitude grows eastward, and a positive, zero or missing one means
            // westward.
            if (const auto* pm = poolVariable("BODY" + std::to_string(code) + "_PM"); pm && pm->numeric && pm->numbers.size() > 1)
                east = pm->numbers[1] < 0;
        }
        double lon = east ? geo[0] : -geo[0];
        // The result is brought into the range from 0 to 2 pi. A longitude of 0.5 counted westward
        // becomes -0.5 and then about 5.783.
        lon = std::fmod(lon, 2 * pi);
        if (lon < 0) lon += 2 * pi;
        return Vec3{lon, geo[1], geo[2]};
    });
}

// Returns the elements in the order conics reads them: perifocal distance, eccentricity,
// inclination, node, argument of periapsis, mean anomaly, epoch and mu. Length and time units must
// agree with those of mu.
std::array<double, 8> oscelt(const State& state, double et, double mu) {
    return entry(std::array<double, 8>{}, [&] {
        if (!(mu > 0)) fail("SPICE(NONPOSITIVEMASS)", "The gravitational parameter must be positive.");
        const Vec3 r = position(state), v = velocity(state);
        const Vec3 h = cross(r, v);
        const double hn = norm(h), rn = norm(r);
        if (hn == 0 || rn == 0) fail("SPICE(DEGENERATECASE)", "The state has no angular momentum: position and velocity are parallel.");
        // This vector points from the centre to the periapsis, and its length is the eccentricity.
        const Vec3 evec = scale(1.0 / mu, sub(scale(dot(v, v) - mu / rn, r), scale(dot(r, v), v)));
        double e = norm(evec);
        // For a nearly circular orbit the direction of periapsis is mostly rounding error. Setting
        // e to zero makes the code below measure from the node, with an argument of periapsis of
        // 0.
        if (e < 1e-10) e = 0;
        const double p = hn * hn / mu;
        const double rp = p / (1 + e);
        const double inc = std::atan2(std::hypot(h[0], h[1]), h[2]);
        // The node is the z axis crossed with h. For an equatorial orbit it vanishes, and the x
        // axis takes its place so that the angles measured from it stay defined.
        Vec3 node{-h[1], h[0], 0};
        if (norm(node) == 0) node = {1, 0, 0};
        double lnode = std::atan2(node[1], node[0]);
        if (lnode < 0) lnode += 2 * pi;
        const Vec3 hhat = scale(1.0 / hn, h);
        const Vec3 nhat = scale(1.0 / norm(node), node);
        const Vec3 periapsis = e > 0 ? scale(1.0 / norm(evec), evec) : nhat;
        // The component along hhat gives the sine its sign, so the angle is counted in the
        // direction of motion and covers the full circle.
        double argp = e > 0 ? std::atan2(dot(cross(nhat, periapsis), hhat), dot(nhat, periapsis)) : 0;
        if (argp < 0) argp += 2 * pi;
        const double nu = std::atan2(dot(cross(periapsis, r), hhat), dot(periapsis, r));
        double m;
        if (e < 1) {
            const double E = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(nu / 2));
            m = E - e * std::sin(E);
            m = std::fmod(m, 2 * pi);
            if (m < 0) m += 2 * pi;
        } else if (e > 1) {
            // A hyperbola does not repeat, so its mean anomaly is not wrapped and is negative
            // before periapsis.
            const double F = 2 * std::atanh(std::sqrt((e - 1) / (e + 1)) * std::tan(nu / 2));
            m = e * std::sinh(F) - F;
        } else {
            // This form of the mean anomaly for a parabola must match the equation that conics
            // solves for e equal to 1.
            const double D = std::tan(nu / 2);
            m = D + D * D * D / 3;
        }
        return std::array<double, 8>{rp, e, inc, lnode, argp, m, et, mu};
    });
}

State conics(const std::array<double, 8>& elts, double et) {
    return entry(State{}, [&] {
        const double rp = elts[0], e = elts[1], inc = elts[2], lnode = elts[3], argp = elts[4], m0 = elts[5], t0 = elts[6], mu = elts[7];
        if (!(rp > 0)) fail("SPICE(BADPERIAPSISVALUE)", "The perifocal distance must be positive.");
        if (!(e >= 0)) fail("SPICE(BADECCENTRICITY)", "The eccentricity must not be negative.");
        if (!(mu > 0)) fail("SPICE(NONPOSITIVEMASS)", "The gravitational parameter must be positive.");
        const double dt = et - t0;
        double nu;
        if (e < 1) {
            // Together with e < 1 this gives a positive semi-major axis, so the mean motion is
            // real. Whole revolutions are removed from M before the iteration.
            const double a = rp / (1 - e);
            const double n = std::sqrt(mu / (a * a * a));
            double M = std::fmod(m0 + n * dt, 2 * pi);
            double E = e < 0.8 ? M : pi;
            for (int i = 0; i < 100; ++i) {
                // A Newton step for E - e sin E = M. The divisor is at least 1 - e, so it cannot
                // be zero on this branch.
                const double d = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
                E -= d;
                if (std::fabs(d) < 1e-15) break;
            }
            // The two-argument form holds at E = pi, where the tangent of the half angle has no
            // finite value.
            nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
        } else if (e > 1) {
            const double a = rp / (e - 1);
            const double n = std::sqrt(mu / (a * a * a));
            const double M = m0 + n * dt;
            // For large F the term e sinh F outweighs F, so the inverse sine makes a close first
            // guess. The iteration solves e sinh F - F = M, and its divisor is positive because e
            // exceeds 1.
            double F = std::asinh(M / e);
            for (int i = 0; i < 200; ++i) {
                const double d = (e * std::sinh(F) - F - M) / (e * std::cosh(F) - 1);
                F -= d;
                if (std::fabs(d) < 1e-15 * std::max(1.0, std::fabs(F))) break;
            }
            nu = 2 * std::atan(std::sqrt((e + 1) / (e - 1)) * std::tanh(F / 2));
        } else {
            const double M = m0 + std::sqrt(mu / (2 * rp * rp * rp)) * dt;
            // D + D^3/3 = M
            const double w = std::cbrt(1.5 * M + std::sqrt(2.25 * M * M + 1));
            // The closed solution of the cubic needs no iteration. For M = 4/3, w³ is 2 + sqrt(5),
            // w is about 1.618 and D is 1, which fits 1 + 1/3 = 4/3.
            const double D = w - 1 / w;
            nu = 2 * std::atan(D);
        }
        // From here on the three kinds of orbit share one path: nu and p give position and
        // velocity in the orbit plane, with x towards periapsis.
        const double p = rp * (1 + e);
        const double r = p / (1 + e * std::cos(nu));
        const double vf = std::sqrt(mu / p);
        const double x = r * std::cos(nu), y = r * std::sin(nu);
        const double vx = -vf * std::sin(nu), vy = vf * (e + std::cos(nu));
        const double cO = std::cos(lnode), sO = std::sin(lnode), cw = std::cos(argp), sw = std::sin(argp),
                     ci = std::cos(inc), si = std::sin(inc);
        // P points to periapsis and Q lies a quarter turn ahead in the orbit plane. With the three
        // angles at zero they are the x and y axes.
        const Vec3 P{cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
        const Vec3 Q{-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
        const Vec3 pos = add(scale(x, P), scale(y, Q)), vel = add(scale(vx, P), scale(vy, Q));
        return State{pos[0], pos[1], pos[2], vel[0], vel[1], vel[2]};
    });
}

SubPoint subpnt(std::string_view method, std::string_view target, double et, std::string_view fixref,
                std::string_view abcorr, std::string_view observer) {
    return entry(SubPoint{}, [&] {
        std::string m = squeeze(method);
        // Colons and slashes are treated alike, so "Near point: ellipsoid" and "near
        // point/ellipsoid" select the same method.
        for (auto& c : m)
            if (c == ':') c = '/';
        needEllipsoid(m, std::string(method));
        const bool near = m == "NEARPOINT/ELLIPSOID";
        const bool intercept = m == "INTERCEPT/ELLIPSOID";
        if (!near && !intercept) fail("SPICE(INVALIDMETHOD)", "The computation method '" + std::string(method) + "' is not recognized.");
        const Viewing v = view(target, et, fixref, abcorr, observer);
        SubPoint out;
        if (near) {
            // The two methods differ on a flattened body: this one takes the surface point closest
            // to the observer, the other the point where the line to the centre enters the
            // surface.
            out.spoint = nearPoint(v.observerPosition, v.axes);
        } else if (!surfacePoint(v.observerPosition, scale(-1.0, v.observerPosition), v.axes, out.spoint)) {
            fail("SPICE(DEGENERATECASE)", "The ray from the observer to the target's centre misses the target.");
        }
        out.trgepc = v.targetEpoch;
        // The vector runs from the observer to the surface point, in the body-fixed frame at the
        // target epoch.
        out.srfvec = sub(out.spoint, v.observerPosition);
        return out;
    });
}

namespace {

// Half-planes bounded by the line through the origin along `axis`, the first
// containing `refvec`, the others turned by rolstp about the axis.
Vec3 cutDirection(const Vec3& axis, const Vec3& refvec, double angle) {
    const Vec3 a = scale(1.0 / norm(axis), axis);
    // Removing the part of refvec along the axis leaves the direction of the first half-plane.
    // With the axis along z, refvec (1, 0, 5) and a quarter turn, r is (1, 0, 0) and the result is
    // (0, 1, 0).
    Vec3 r = sub(refvec, scale(dot(refvec, a), a));
    if (norm(r) == 0) fail("SPICE(DEGENERATECASE)", "The reference vector is parallel to the axis of the cutting half-planes.");
    r = scale(1.0 / norm(r), r);
    return add(scale(std::cos(angle), r), scale(std::sin(angle), cross(a, r)));
}

// Each cut gives at most one point, so arrays with ncuts places are enough. A zero step would put
// several cuts on the same half-plane.
void checkCuts(int ncuts, int maxn, double rolstp) {
    if (ncuts < 1) fail("SPICE(INVALIDCOUNT)", "The number of cuts must be at least one.");
    if (maxn < ncuts) fail("SPICE(ARRAYTOOSMALL)", "The output arrays have room for " + std::to_string(maxn) + " points; " + std::to_string(ncuts) + " cuts need more.");
    if (ncuts > 1 && rolstp == 0) fail("SPICE(INVALIDROLLSTEP)", "The roll step must not be zero for several cuts.");
}

} // namespace

SurfacePoints limbpt(std::string_view method, std::string_view target, double et, std::string_view fixref,
                     std::string_view abcorr, std::string_view corloc, std::string_view observer, const Vec3& refvec,
                     double rolstp, int ncuts, double, double, int maxn) {
    return entry(SurfacePoints{}, [&] {
        const std::string m = squeeze(method);
        needEllipsoid(m, std::string(method));
        if (m != "TANGENT/ELLIPSOID" && m != "GUIDED/ELLIPSOID")
            fail("SPICE(INVALIDMETHOD)", "The limb computation method '" + std::string(method) + "' is not recognized.");
        // Only the ends are trimmed here, unlike the method name, so the blank inside "ELLIPSOID
        // LIMB" must be given.
        const std::string loc = upper(trim(corloc));
        if (loc != "CENTER" && loc != "ELLIPSOID LIMB")
            fail("SPICE(INVALIDLOCUS)", "The aberration correction locus '" + std::string(corloc) + "' is not recognized.");
        checkCuts(ncuts, maxn, rolstp);
        const Viewing v = view(target, et, fixref, abcorr, observer);
        // The limb on the unit sphere of the scaled body is a circle.
        Vec3 q;
        for (int i = 0; i < 3; ++i) q[i] = v.observerPosition[i] / v.axes[i];
        const double qn2 = dot(q, q);
        // On or inside the surface there is no tangent cone, and the root below would be zero or
        // that of a negative number.
        if (qn2 <= 1) fail("SPICE(NOTDISJOINT)", "The observer is inside the target body.");
        // In scaled space the tangent points form a circle with this centre and radius rho. For an
        // observer two radii from a sphere the centre lies at 0.5 and rho is about 0.866.
        const Vec3 centre = scale(1.0 / qn2, q);
        const double rho = std::sqrt(1 - 1 / qn2);
        const Vec3 qh = scale(1.0 / std::sqrt(qn2), q);
        // The starting axis must not be nearly parallel to qh, or the subtraction would leave
        // almost nothing to normalize.
        Vec3 e1 = std::fabs(qh[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        e1 = sub(e1, scale(dot(e1, qh), qh));
        e1 = scale(1.0 / norm(e1), e1);
        const Vec3 e2 = cross(qh, e1);
        auto onEllipsoid = [&](const Vec3& u) { return Vec3{u[0] * v.axes[0], u[1] * v.axes[1], u[2] * v.axes[2]}; };
        // Scaling back turns the circle into the ellipse C + U cos(theta) + V sin(theta). U and V
        // need not be perpendicular or equally long.
        const Vec3 C = onEllipsoid(centre), U = onEllipsoid(scale(rho, e1)), V = onEllipsoid(scale(rho, e2));
        const Vec3 axis = scale(-1.0, v.observerPosition);
        SurfacePoints out;
        for (int k = 0; k < ncuts; ++k) {
            const Vec3 dir = cutDirection(axis, refvec, k * rolstp);
            const Vec3 normal = cross(axis, dir);
            // A limb point lies in the cutting plane when a cos(theta) + b sin(theta) = -c0.
            const double a = dot(normal, U), b = dot(normal, V), c0 = dot(normal, C);
            const double amp = std::hypot(a, b);
            int found = 0;
            // The equation has a solution only if c0 does not exceed the amplitude; otherwise this
            // cut yields no point.
            if (amp > 0 && std::fabs(c0) <= amp) {
                const double phase = std::atan2(b, a);
                const double delta = std::acos(std::clamp(-c0 / amp, -1.0, 1.0));
                for (double theta : {phase + delta, phase - delta}) {
                    const Vec3 p = add(C, add(scale(std::cos(theta), U), scale(std::sin(theta), V)));
                    // The plane meets the limb on both sides of the axis. The part of p across the
                    // axis shows which solution belongs to the half-plane of this cut, and the
                    // other is passed over.
                    const Vec3 radial = sub(p, scale(dot(p, axis) / dot(axis, axis), axis));
                    if (dot(radial, dir) > 0) {
                        out.points.push_back(p);
                        out.epochs.push_back(v.targetEpoch);
                        out.vectors.push_back(sub(p, v.observerPosition));
                        found = 1;
                        break;
                    }
                }
            }
            // Cuts without a point are recorded as 0 but add nothing to the other arrays, so the
            // place of a cut's point is the sum of the counts before it, not k.
            out.npts.push_back(found);
        }
        return out;
    });
}

SurfacePoints termpt(std::string_view method, std::string_view ilusrc, std::string_view target, double et,
                     std::string_view fixref, std::string_view abcorr, std::string_view corloc,
                     std::string_view observer, const Vec3& refvec, double rolstp, int ncuts, double, double,
                     int maxn) {
    return entry(SurfacePoints{}, [&] {
        const std::string m = squeeze(method);
        needEllipsoid(m, std::string(method));
        const bool umbral = m == "UMBRAL/TANGENT/ELLIPSOID" || m == "UMBRAL/GUIDED/ELLIPSOID";
        const bool penumbral = m == "PENUMBRAL/TANGENT/ELLIPSOID" || m == "PENUMBRAL/GUIDED/ELLIPSOID";
        if (!umbral && !penumbral)
            fail("SPICE(INVALIDMETHOD)", "The terminator computation method '" + std::string(method) + "' is not recognized.");
        const std::string loc = upper(trim(corloc));
        if (loc != "CENTER" && loc != "ELLIPSOID TERMINATOR")
            fail("SPICE(INVALIDLOCUS)", "The aberration correction locus '" + std::string(corloc) + "' is not recognized.");
        checkCuts(ncuts, maxn, rolstp);
        const Viewing v = view(target, et, fixref, abcorr, observer);
        const int source = bodyCode(ilusrc);
        const Vec3 sourceRadii = radiiOf(source);
        // The source is treated as a sphere with its largest radius, whatever its own shape.
        const double R = std::max({sourceRadii[0], sourceRadii[1], sourceRadii[2]});
        double slt = 0;
        // S runs from the target's centre to the source, in the same body-fixed frame as the axes.
        const Vec3 S = position(spkCorrected(source, v.targetEpoch, v.frame.name, "NONE", v.target, slt));
        const double sn = norm(S);
        // This also rules out a zero S, by which the next line would divide.
        if (sn <= R) fail("SPICE(NOTDISJOINT)", "The target lies inside the illumination source.");
        const Vec3 sh = scale(1.0 / sn, S);
        SurfacePoints out;
        for (int k = 0; k < ncuts; ++k) {
            const Vec3 e2 = cutDirection(S, refvec, k * rolstp);
            // Gives the surface point at the angle phi from the direction of the source towards
            // the half-plane: phi 0 faces the source and pi is opposite.
            auto pointAt = [&](double phi) {
                const Vec3 w = add(scale(std::cos(phi), sh), scale(std::sin(phi), e2));
                double level = 0;
                for (int i = 0; i < 3; ++i) level += (w[i] / v.axes[i]) * (w[i] / v.axes[i]);
                return scale(1.0 / std::sqrt(level), w);
            };
            // The dot product is the height of the source's centre above the tangent plane at p.
            // The umbral root lies at height -R, with the source wholly below the plane, the
            // penumbral one at +R. For a unit sphere with the source 10 away and R = 2, cos(phi)
            // is -0.1 or 0.3, about 95.7 or 72.5 degrees.
            auto condition = [&](double phi) {
                const Vec3 p = pointAt(phi);
                Vec3 n{p[0] / (v.axes[0] * v.axes[0]), p[1] / (v.axes[1] * v.axes[1]), p[2] / (v.axes[2] * v.axes[2])};
                n = scale(1.0 / norm(n), n);
                return dot(n, sub(S, p)) + (umbral ? R : -R);
            };
            double lo = 0, hi = pi;
            int found = 0;
            // Bisection needs opposite signs at the two ends. Without them the cut is counted as 0
            // and nothing is added to the arrays.
            if (condition(lo) > 0 && condition(hi) < 0) {
                for (int i = 0; i < 200; ++i) {
                    const double mid = 0.5 * (lo + hi);
                    if (condition(mid) > 0)
                        lo = mid;
                    else
                        hi = mid;
                }
                const Vec3 p = pointAt(0.5 * (lo + hi));
                out.points.push_back(p);
                out.epochs.push_back(v.targetEpoch);
                out.vectors.push_back(sub(p, v.observerPosition));
                found = 1;
            }
            out.npts.push_back(found);
        }
        return out;
    });
}

} // namespace SpiceToolkit
