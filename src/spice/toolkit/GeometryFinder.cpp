// Windows and the geometry finder: distance conditions and occultations,
// found by sampling at the caller's step and refining each transition by
// bisection to a microsecond.

#include <algorithm>
#include <cmath>
#include <functional>

#include "spice/toolkit/Internal.hpp"

namespace SpiceToolkit {
namespace detail {
namespace {

// Width at which both bisections stop. They return the midpoint of the last bracket, so a
// transition lies within half of this from the reported time.
constexpr double tolerance = 1e-6;

// Endpoints are stored flat as left, right, left, right. The loops that step by two read element i
// + 1, so an odd count would take them past the end of the vector.
void checkWindow(const Window& w) {
    if (w.endpoints.size() % 2 != 0) fail("SPICE(INVALIDSIZE)", "A window holds an odd number of endpoints.");
}

// Adds one interval and rebuilds the window so that its intervals stay in ascending order and
// disjoint. The work is done on copies, so w keeps its old endpoints if a check fails. An interval
// with left equal to right is accepted and stands for a single instant.
void insert(double left, double right, Window& w) {
    if (left > right) fail("SPICE(BADENDPOINTS)", "The left endpoint of an interval lies after its right endpoint.");
    checkWindow(w);
    std::vector<std::pair<double, double>> intervals;
    for (std::size_t i = 0; i < w.endpoints.size(); i += 2) intervals.push_back({w.endpoints[i], w.endpoints[i + 1]});
    intervals.push_back({left, right});
    // Pairs sort by left endpoint first, so the merge below has to compare each interval with the
    // last merged one alone.
    std::sort(intervals.begin(), intervals.end());
    std::vector<double> merged;
    for (const auto& [a, b] : intervals) {
        // Touching intervals fuse as well as overlapping ones: [1, 3] and [3, 5] become [1, 5].
        // The max keeps the longer end when one interval lies inside another, as with [1, 9] and
        // [2, 4].
        if (!merged.empty() && a <= merged.back())
            merged.back() = std::max(merged.back(), b);
        else {
            merged.push_back(a);
            merged.push_back(b);
        }
    }
    // Capacity counts endpoints, not intervals, so a capacity of 4 holds two intervals. The test
    // comes after merging, which lets a full window still accept an interval that fuses with one
    // it already has.
    if (merged.size() > w.capacity) fail("SPICE(WINDOWEXCESS)", "The window has room for " + std::to_string(w.capacity / 2) + " intervals.");
    w.endpoints = std::move(merged);
}

using Scalar = std::function<double(double)>;
using Predicate = std::function<bool(double)>;

// Narrows [a, b] around a sign change of f, given fa with the sign that holds on the left side.
// Only the sign of fa matters, and zero counts with the negatives. A bracket of 3600 s needs 32
// halvings to reach the tolerance.
double bisectSign(const Scalar& f, double a, double b, double fa) {
    // The cap of 200 ends the loop when the times are so large that neighbouring doubles lie
    // further apart than the tolerance and the bracket can no longer shrink.
    for (int i = 0; i < 200 && b - a > tolerance; ++i) {
        const double m = 0.5 * (a + b);
        const double fm = f(m);
        if ((fm > 0) == (fa > 0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
    }
    return 0.5 * (a + b);
}

// The same halving for a yes/no condition: pa is the value at a, and the value at b must be the
// opposite. If the condition flips several times inside the bracket, one of the flips is returned.
double bisectPredicate(const Predicate& p, double a, double b, bool pa) {
    for (int i = 0; i < 200 && b - a > tolerance; ++i) {
        const double m = 0.5 * (a + b);
        if (p(m) == pa)
            a = m;
        else
            b = m;
    }
    return 0.5 * (a + b);
}

// Sample times from a to b, with b itself as the last one, so the final step may be shorter: a =
// 0, b = 10, step = 4 gives 0, 4, 8, 10. When a equals b the result is the single time b, so the
// list is not empty and callers may read t[0].
std::vector<double> grid(double a, double b, double step) {
    std::vector<double> t;
    const double n = std::ceil((b - a) / step);
    // Bounds the memory and the number of evaluations before anything is allocated.
    if (n > 1e7) fail("SPICE(TOOMANYSTEPS)", "The search step is too small for the confinement window.");
    // Each time is computed from a rather than by adding step repeatedly, so rounding errors do
    // not build up over a long window.
    for (double i = 0; i < n; ++i) t.push_back(a + i * step);
    t.push_back(b);
    return t;
}

// Intervals of [a, b] where the predicate holds.
void conditionIntervals(const Predicate& p, double a, double b, double step, std::vector<std::pair<double, double>>& out) {
    // Results are appended to out, so a caller can collect several confinement intervals in one
    // list. A condition that turns on and off again between two neighbouring samples goes
    // unnoticed, so step must be shorter than the shortest interval, or gap, that matters.
    const auto t = grid(a, b, step);
    bool inside = p(t[0]);
    double start = t[0];
    for (std::size_t i = 1; i < t.size(); ++i) {
        const bool now = p(t[i]);
        if (now != inside) {
            // The value at t[i - 1] equals inside, because inside is updated at every change. That
            // is what the bisection needs as its left-hand value.
            const double edge = bisectPredicate(p, t[i - 1], t[i], inside);
            if (inside)
                out.push_back({start, edge});
            else
                start = edge;
            inside = now;
        }
    }
    // A condition still true at the last sample is closed at b exactly, without refinement; one
    // true at the first sample likewise starts exactly at a.
    if (inside) out.push_back({start, b});
}

// Observer-to-target distance and its time derivative, both taken from the same corrected state.
// The light time is required by the call but not used here.
struct Distance {
    int target, observer;
    std::string abcorr;
    double value(double t) const {
        double lt = 0;
        return norm(position(spkCorrected(target, t, "J2000", abcorr, observer, lt)));
    }
    // Projects the relative velocity on the line of sight. For position (3, 4, 0) and velocity (1,
    // 0, 0) the rate is 3 / 5 = 0.6. A zero distance has no direction, so it yields 0 instead of a
    // division by zero.
    double rate(double t) const {
        double lt = 0;
        const State s = spkCorrected(target, t, "J2000", abcorr, observer, lt);
        const double r = norm(position(s));
        return r == 0 ? 0 : dot(position(s), velocity(s)) / r;
    }
};

// A body of an occultation: a point, or its triaxial ellipsoid in its
// body-fixed frame.
struct OccultingBody {
    int code = 0;
    // While this is true, frame and radii hold no usable values, and the body must not be given to
    // seenEllipsoid, which divides by the radii.
    bool point = true;
    int frame = 0;
    Vec3 radii{};
};

// An ellipsoid as seen from the observer at one epoch: its centre relative to
// the observer (J2000) and the map of J2000 vectors into the space in which
// the ellipsoid is the unit sphere (body-fixed axes divided by the radii).
struct SeenEllipsoid {
    Vec3 centre{};
    Mat3 toUnit{};
    Mat3 fromUnit{};
};

// Builds both maps from one rotation r, which takes J2000 vectors to body-fixed axes. The radii
// must be non-zero.
SeenEllipsoid seenEllipsoid(const OccultingBody& b, const Vec3& centre, double epoch) {
    SeenEllipsoid e;
    e.centre = centre;
    const Mat3 r = frameRotation(1, b.frame, epoch).r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Row i of the rotation is divided by radius i, so a surface point 2 units along an
            // axis of radius 2 lands at distance 1.
            e.toUnit[i][j] = r[i][j] / b.radii[i];
            // The inverse of a rotation is its transpose, hence the swapped indices; multiplying
            // by the radius undoes the division above.
            e.fromUnit[j][i] = r[i][j] * b.radii[i];
        }
    return e;
}

// Whether the ray from the observer along `direction` meets the ellipsoid (an
// observer inside it sees it everywhere).
bool rayMeets(const SeenEllipsoid& e, const Vec3& direction) {
    // With the ellipsoid's centre as origin, the observer sits at minus the centre vector.
    const Vec3 o = scale(-1.0, mxv(e.toUnit, e.centre));  // the observer, in unit-sphere space
    const Vec3 d = mxv(e.toUnit, direction);
    const double c = dot(o, o) - 1.0;
    if (c <= 0) return true;
    const double b = dot(o, d);
    // Solves |o + s d| = 1 for s: a real root needs b * b >= dot(d, d) * c, and b < 0 puts it
    // ahead of the observer. From o = (-2, 0, 0), direction (1, 0.5, 0) gives 4 >= 3.75 and hits,
    // while (1, 0.6, 0) gives 4 against 4.08 and misses. The direction need not be a unit vector,
    // since both sides scale alike.
    return b < 0 && b * b >= dot(d, d) * c;
}

// The least and the greatest angle between `axis` and the directions of the
// limb of `e` as seen from the observer, each direction first mapped by `map`.
// The limb is the circle of tangency on the unit sphere, mapped back; the
// extremes are found by sampling it and refining the best samples.
void limbAngles(const SeenEllipsoid& e, const Mat3& map, const Vec3& axis, double& least, double& greatest) {
    const Vec3 q = scale(-1.0, mxv(e.toUnit, e.centre));
    const double qq = dot(q, q);
    // From inside or on the surface there is no circle of tangency, and 1 - 1 / qq below would be
    // negative inside. The full range of angles is reported instead.
    if (qq <= 1.0) {
        least = 0;
        greatest = pi;
        return;
    }
    // Points y of the limb satisfy dot(y, q) = 1, which is a circle about q / qq. For an observer
    // at distance 2 its centre lies 0.5 from the origin and its radius is sqrt(0.75), about 0.866.
    const Vec3 c = scale(1.0 / qq, q);
    const double r = std::sqrt(1.0 - 1.0 / qq);
    // Two unit vectors across q.
    const Vec3 n = scale(1.0 / std::sqrt(qq), q);
    // Picks a coordinate axis well away from n so that the cross product is not close to zero. If
    // the first two components are both at least 0.6, the third is at most sqrt(0.28), about 0.53.
    const Vec3 helper = std::fabs(n[0]) < 0.6 ? Vec3{1, 0, 0} : (std::fabs(n[1]) < 0.6 ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
    Vec3 e1 = cross(n, helper);
    e1 = scale(1.0 / norm(e1), e1);
    const Vec3 e2 = cross(n, e1);
    // Takes a limb point from the unit sphere back to J2000, adds the centre to get its direction
    // from the observer, then maps that direction before measuring the angle.
    auto angle = [&](double theta) {
        const Vec3 y = add(c, add(scale(r * std::cos(theta), e1), scale(r * std::sin(theta), e2)));
        const Vec3 x = add(e.centre, mxv(e.fromUnit, y));
        return vsep(mxv(map, x), axis);
    };
    constexpr int samples = 72;
    constexpr double step = 2 * pi / samples;
    double values[samples];
    for (int i = 0; i < samples; ++i) values[i] = angle(i * step);
    auto refine = [&](bool maximum) {
        int best = 0;
        for (int i = 1; i < samples; ++i)
            if (maximum ? values[i] > values[best] : values[i] < values[best]) best = i;
        // Golden-section search over the two neighbouring steps.
        double a = (best - 1) * step, b = (best + 1) * step;
        const double g = 0.5 * (std::sqrt(5.0) - 1.0);
        double x1 = b - g * (b - a), x2 = a + g * (b - a);
        double f1 = angle(x1), f2 = angle(x2);
        // Each pass keeps about 0.618 of the bracket and reuses one of the two earlier values, so
        // it costs one new evaluation. After 60 passes the bracket has shrunk by a factor of
        // roughly 3e-13.
        for (int i = 0; i < 60; ++i) {
            if (maximum ? f1 > f2 : f1 < f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - g * (b - a);
                f1 = angle(x1);
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + g * (b - a);
                f2 = angle(x2);
            }
        }
        const double found = maximum ? std::max(f1, f2) : std::min(f1, f2);
        // Comparing with the stored sample makes sure that the refinement cannot return a worse
        // value than the sampling had already found.
        return maximum ? std::max(found, values[best]) : std::min(found, values[best]);
    };
    least = refine(false);
    greatest = refine(true);
}

} // namespace
} // namespace detail

using namespace detail;

int wncard(const Window& window) { return static_cast<int>(window.endpoints.size() / 2); }

// Intervals are numbered from 0, so the last valid n is wncard(window) - 1. The outputs are
// assigned after the range check.
void wnfetd(const Window& window, int n, double& left, double& right) {
    entryVoid([&] {
        if (n < 0 || n >= wncard(window)) fail("SPICE(NOINTERVAL)", "The window holds no interval " + std::to_string(n) + ".");
        left = window.endpoints[2 * n];
        right = window.endpoints[2 * n + 1];
    });
}

// The number of intervals can fall as well as rise: adding [2, 5] to a window of [1, 3] and [4, 6]
// leaves the single interval [1, 6].
void wninsd(double left, double right, Window& window) { entryVoid([&] { insert(left, right, window); }); }

// Keeps the intervals strictly longer than small, in their order. With small = 0 this removes the
// single-instant intervals and leaves the others.
void wnfltd(double small, Window& window) {
    entryVoid([&] {
        checkWindow(window);
        std::vector<double> kept;
        for (std::size_t i = 0; i < window.endpoints.size(); i += 2)
            if (window.endpoints[i + 1] - window.endpoints[i] > small) {
                kept.push_back(window.endpoints[i]);
                kept.push_back(window.endpoints[i + 1]);
            }
        window.endpoints = std::move(kept);
    });
}

// Samples the distance rate to find the extrema, then handles relate in one of three ways: the
// extrema themselves, the best value over the whole confinement window, or a comparison with
// refval. Hits are gathered in found and reach result at the end.
void gfdist(std::string_view target, std::string_view abcorr, std::string_view obsrvr, std::string_view relate,
            double refval, double adjust, double step, int nintvls, const Window& cnfine, Window& result) {
    entryVoid([&] {
        checkWindow(cnfine);
        // Written as a negation so that a NaN step is rejected too.
        if (!(step > 0)) fail("SPICE(INVALIDSTEP)", "The search step must be positive.");
        if (nintvls < 1) fail("SPICE(INVALIDDIMENSION)", "The workspace must hold at least one interval.");
        if (adjust < 0) fail("SPICE(VALUEOUTOFRANGE)", "The adjustment value must not be negative.");
        const std::string rel = upper(trim(relate));
        const Distance d{bodyCode(target), bodyCode(obsrvr), std::string(abcorr)};
        if (d.target == d.observer) fail("SPICE(BODIESNOTDISTINCT)", "The target and the observer must be distinct.");
        const bool known = rel == ">" || rel == "=" || rel == "<" || rel == "ABSMAX" || rel == "ABSMIN" ||
                           rel == "LOCMAX" || rel == "LOCMIN";
        if (!known) fail("SPICE(NOTRECOGNIZED)", "The relational operator '" + std::string(relate) + "' is not recognized.");
        std::vector<std::pair<double, double>> found;
        // Monotone pieces: where the distance rate changes sign.
        struct Extremum {
            double t;
            bool minimum;
        };
        std::vector<Extremum> extrema;
        std::vector<std::pair<double, double>> confinement;
        for (std::size_t i = 0; i < cnfine.endpoints.size(); i += 2)
            confinement.push_back({cnfine.endpoints[i], cnfine.endpoints[i + 1]});
        auto rate = [&](double t) { return d.rate(t); };
        for (const auto& [a, b] : confinement) {
            const auto t = grid(a, b, step);
            double previous = rate(t[0]);
            for (std::size_t i = 1; i < t.size(); ++i) {
                const double now = rate(t[i]);
                if ((previous < 0 && now > 0) || (previous > 0 && now < 0)) {
                    const double at = bisectSign(rate, t[i - 1], t[i], previous);
                    extrema.push_back({at, previous < 0});
                }
                // A sample with zero rate does not replace previous, so a turning point that falls
                // exactly on a sample is still seen. For rates 2, 0, -3 the change is detected at
                // the third sample, and passing 2 as the left-hand sign makes the bisection settle
                // at the second.
                if (now != 0) previous = now;
            }
        }
        if (rel == "LOCMIN" || rel == "LOCMAX") {
            for (const auto& e : extrema)
                if (e.minimum == (rel == "LOCMIN")) found.push_back({e.t, e.t});
        } else if (rel == "ABSMIN" || rel == "ABSMAX") {
            const bool wantMin = rel == "ABSMIN";
            // Candidates: extrema and the ends of the confinement intervals.
            double best = wantMin ? HUGE_VAL : -HUGE_VAL, bestT = 0;
            // The strict comparison keeps the first of several equal candidates. Interval ends
            // must be considered because the distance may still be falling or rising there, with
            // no extremum inside.
            auto consider = [&](double t) {
                const double v = d.value(t);
                if (wantMin ? v < best : v > best) {
                    best = v;
                    bestT = t;
                }
            };
            for (const auto& [a, b] : confinement) {
                consider(a);
                consider(b);
            }
            for (const auto& e : extrema) consider(e.t);
            if (!confinement.empty()) {
                if (adjust == 0) {
                    found.push_back({bestT, bestT});
                } else {
                    // With ABSMIN, a best distance of 1000 and an adjustment of 50, the search
                    // returns all times in the confinement window when the distance is below 1050,
                    // including those around other minima.
                    const double level = wantMin ? best + adjust : best - adjust;
                    for (const auto& [a, b] : confinement)
                        conditionIntervals([&](double t) { return wantMin ? d.value(t) < level : d.value(t) > level; }, a, b,
                                           step, found);
                }
            }
        } else {
            for (const auto& [a, b] : confinement) {
                // Split at the extrema so that each piece is monotone.
                std::vector<double> cuts{a};
                for (const auto& e : extrema)
                    if (e.t > a && e.t < b) cuts.push_back(e.t);
                cuts.push_back(b);
                if (rel == "=") {
                    for (std::size_t i = 1; i < cuts.size(); ++i) {
                        const double fa = d.value(cuts[i - 1]) - refval, fb = d.value(cuts[i]) - refval;
                        // A root on a cut belongs to two neighbouring pieces, so it is recorded as
                        // the left end of the later one. The test for fb != 0 leaves it out of the
                        // earlier piece, and the last cut, which has no later piece, is checked
                        // separately below.
                        if (fa == 0) found.push_back({cuts[i - 1], cuts[i - 1]});
                        else if ((fa < 0) != (fb < 0) && fb != 0) {
                            // A monotone piece holds at most one crossing, so opposite signs at
                            // its ends are enough to bracket it.
                            const double r = bisectSign([&](double t) { return d.value(t) - refval; }, cuts[i - 1], cuts[i], fa);
                            found.push_back({r, r});
                        }
                        if (i + 1 == cuts.size() && fb == 0) found.push_back({cuts[i], cuts[i]});
                    }
                } else {
                    const bool less = rel == "<";
                    conditionIntervals([&](double t) { return less ? d.value(t) < refval : d.value(t) > refval; }, a, b,
                                       step, found);
                }
            }
        }
        std::sort(found.begin(), found.end());
        // This counts the hits before insert merges touching ones, so it can exceed the number of
        // intervals that result would hold.
        if (static_cast<int>(found.size()) > nintvls)
            fail("SPICE(WINDOWEXCESS)", "The search found more intervals than the workspace holds.");
        // Clearing waits until the search is complete, and cnfine is not read afterwards, so the
        // same window can serve as both arguments. The capacity set by the caller stays in force
        // for the inserts.
        result.endpoints.clear();
        for (const auto& [a, b] : found) insert(a, b, result);
    });
}

// Validates the bodies and shapes once, builds a yes/no test for a single epoch, and lets
// conditionIntervals search each confinement interval with it.
void gfoclt(std::string_view occtyp, std::string_view front, std::string_view fshape, std::string_view fframe,
            std::string_view back, std::string_view bshape, std::string_view bframe, std::string_view abcorr,
            std::string_view obsrvr, double step, const Window& cnfine, Window& result) {
    entryVoid([&] {
        checkWindow(cnfine);
        if (!(step > 0)) fail("SPICE(INVALIDSTEP)", "The search step must be positive.");
        const std::string type = upper(trim(occtyp));
        if (type != "FULL" && type != "ANNULAR" && type != "PARTIAL" && type != "ANY")
            fail("SPICE(BADCONDITION)", "The occultation type '" + std::string(occtyp) + "' is not recognized.");
        const int f = bodyCode(front), b = bodyCode(back), o = bodyCode(obsrvr);
        if (f == b || f == o || b == o) fail("SPICE(BODIESNOTDISTINCT)", "The front body, the back body and the observer must be distinct.");
        auto shapeOf = [&](std::string_view shape, std::string_view frame, int body) {
            const std::string s = upper(trim(shape));
            // Matches by prefix, so any shape text that begins with DSK is refused here and not
            // reported as unrecognized.
            if (s.rfind("DSK", 0) == 0) fail("SPICE(NOTSUPPORTED)", "DSK shapes are not supported by this reader.");
            if (s != "ELLIPSOID" && s != "POINT") fail("SPICE(INVALIDSHAPE)", "The shape '" + std::string(shape) + "' is not recognized.");
            // This b hides the outer b, the code of the back body, until the lambda ends; body is
            // the code to use here.
            OccultingBody b;
            b.code = body;
            if (s == "ELLIPSOID") {
                auto fr = frameByName(frame);
                if (!fr) fail("SPICE(UNKNOWNFRAME)", "The frame " + std::string(frame) + " is not recognized.");
                // The radii are measured along the axes of this frame, so it has to be one that
                // belongs to the body.
                if (fr->center != body)
                    fail("SPICE(INVALIDFRAME)", "The frame " + fr->name + " is not centred on body " + std::to_string(body) + ".");
                const auto* r = poolVariable("BODY" + std::to_string(body) + "_RADII");
                if (!r || !r->numeric || r->numbers.size() != 3)
                    fail("SPICE(KERNELVARNOTFOUND)", "The variable BODY" + std::to_string(body) + "_RADII could not be found in the kernel pool.");
                for (int i = 0; i < 3; ++i)
                    if (!(r->numbers[i] > 0) || !std::isfinite(r->numbers[i]))
                        fail("SPICE(BADAXISLENGTH)", "The radii of body " + std::to_string(body) + " must be positive.");
                b.point = false;
                b.frame = fr->id;
                b.radii = {r->numbers[0], r->numbers[1], r->numbers[2]};
            }
            return b;
        };
        const OccultingBody fb = shapeOf(fshape, fframe, f);
        const OccultingBody bb = shapeOf(bshape, bframe, b);
        if (fb.point && bb.point) fail("SPICE(INVALIDSHAPECOMBO)", "At least one of the two bodies must be an ellipsoid.");
        if (bb.point && (type == "ANNULAR" || type == "PARTIAL"))
            fail("SPICE(INVALIDSHAPECOMBO)", "A point back body can only be occulted fully.");
        const std::string corr(abcorr);
        const bool corrected = upper(trim(abcorr)) != "NONE";
        auto occulted = [&](double t) {
            double ltf = 0, ltb = 0;
            const Vec3 pf = position(spkCorrected(f, t, "J2000", corr, o, ltf));
            const Vec3 pb = position(spkCorrected(b, t, "J2000", corr, o, ltb));
            // Depth is judged by the distances of the two centres, since rayMeets and the angle
            // tests below look at directions and cannot tell which body is nearer. Equal distances
            // count as no occultation.
            if (norm(pb) <= norm(pf)) return false;  // the back body is not behind
            // Each body is oriented at the epoch its light left it.
            if (bb.point) return type == "FULL" || type == "ANY" ? rayMeets(seenEllipsoid(fb, pf, corrected ? t - ltf : t), pb) : false;
            const SeenEllipsoid back = seenEllipsoid(bb, pb, corrected ? t - ltb : t);
            // A point in front covers no area, so it can satisfy ANY but none of the other types.
            if (fb.point) return type == "ANY" && rayMeets(back, pf);
            // In the space where the front body is the unit sphere, rays stay
            // rays and tangency stays tangency: the front body's outline is a
            // circle of half-angle asin(1 / distance) about its centre, and the
            // back body's is its mapped limb.
            const SeenEllipsoid front = seenEllipsoid(fb, pf, corrected ? t - ltf : t);
            const Vec3 axis = mxv(front.toUnit, pf);
            // At distance 2 the half-angle is asin(0.5), or 30 degrees. The min keeps asin in its
            // domain when the observer is inside the front body and the distance is below 1.
            const double half = std::asin(std::min(1.0, 1.0 / norm(axis)));
            double least = 0, greatest = 0;
            limbAngles(back, front.toUnit, axis, least, greatest);
            // This can be tested in J2000 space, because the linear map to the front body's space
            // does not change which rays meet the back body.
            const bool centreBehindBack = rayMeets(back, pf);
            // Take a half-angle of 30 degrees. Back limb angles of 5 to 20 are full. Angles of 35
            // to 50 are annular if the front centre lies within the back outline, and no overlap
            // if it does not. Angles of 10 to 50 are partial.
            const bool full = greatest <= half;
            const bool annular = centreBehindBack && least >= half;
            const bool overlap = centreBehindBack || least < half;
            if (type == "FULL") return full;
            if (type == "ANNULAR") return annular;
            if (type == "ANY") return overlap;
            return overlap && !full && !annular;
        };
        std::vector<std::pair<double, double>> found;
        // The predicate holds no state between calls, so each confinement interval is searched
        // independently, and one of zero length is tested at its single instant.
        for (std::size_t i = 0; i < cnfine.endpoints.size(); i += 2)
            conditionIntervals(occulted, cnfine.endpoints[i], cnfine.endpoints[i + 1], step, found);
        result.endpoints.clear();
        for (const auto& [a, b2] : found) insert(a, b2, result);
    });
}

} // namespace SpiceToolkit
