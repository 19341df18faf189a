// Event searches of an observer: occultations, shadows, distance events and
// close approaches.

#include <algorithm>
#include <cmath>

#include "Support/core/errors/Logging.hpp"
#include "spice/Spice.hpp"
#include "spice/SpiceObject.hpp"

namespace Spice {
namespace {

using CustomUnits::UnitLength;
constexpr double pi = 3.141592653589793;

// Checks only that two values are present, so a start that precedes the end stays the caller's
// duty. It must run before during[0] and during[1] are read.
void checkWindow(const std::vector<double>& during, const SpiceObject& observer) {
    if (during.size() < 2)
        throw SpiceError(SpiceError::ErrorKind::unexpectedError, std::nullopt, observer,
                         "The search window needs a start and an end", "");
}

// Reduces each interval to its centre. SPICE reports equality and local-extremum events as
// intervals whose two ends coincide, so there the centre is the event time itself: {10, 10} gives
// 10. An empty search result gives an empty list.
std::vector<double> midpoints(const std::vector<Interval>& intervals) {
    std::vector<double> t;
    for (const auto& i : intervals) t.push_back((i[0] + i[1]) * 0.5);
    return t;
}

} // namespace

// Finds when `by` passes in front of `of` as seen from this object. A body with a fixed frame is
// searched as an ellipsoid and one without as a point; two points have no extent to overlap, so
// that pair is refused before the search.
std::vector<Interval> SpiceObject::occultationIntervals(SpiceObject of, SpiceObject by, const std::vector<double>& during) const {
    const SpiceFrame backFrame = of.bodyFixedFrame(), frontFrame = by.bodyFixedFrame();
    if (backFrame == SpiceFrame::undefined && frontFrame == SpiceFrame::undefined) {
        Support::namedLogger<"Spice">()->error("At least one body needs to have a body fixed frame");
        throw SpiceError(SpiceError::ErrorKind::incorrectFrame, std::nullopt, *this,
                         "At least one body needs to have a body fixed frame", "");
    }
    checkWindow(during, *this);
    const auto shape = [](SpiceFrame f) { return f == SpiceFrame::undefined ? SpiceBodyShape::point() : SpiceBodyShape::ellipsoid(); };
    // The front body is passed before the back one, the reverse of this method's parameter order.
    // With a fixed step of 3600 seconds, an event shorter than an hour can slip between two
    // samples.
    return gfoclt(SpiceOccultationType::any, *this, by, shape(frontFrame), frontFrame, of, shape(backFrame), backFrame, during,
                  SpiceAberationCorrection::none, 3600.0);
}

std::vector<Interval> SpiceObject::occultationIntervalsOf(SpiceObject of, SpiceObject by, const std::vector<double>& during) const {
    return occultationIntervals(of, by, during);
}

// Both vectors run from a body to the Sun. Reversing both leaves the angle between them unchanged,
// so the result is the angle at the Sun's centre between the two bodies, in radians.
double SpiceObject::heliocentricSeparation(SpiceObject from, double et) const {
    const auto pa = spkezp(SpiceObject::sun, et, "J2000", "NONE", from);
    const auto pb = spkezp(SpiceObject::sun, et, "J2000", "NONE", *this);
    return vsep({pa[0], pa[1], pa[2]}, {pb[0], pb[1], pb[2]});
}

// Works in two stages: a cheap scan of the angle at the Sun picks candidate intervals, then the
// occultation search runs inside those alone. The scan cannot tell whether this object is sunward
// of the body or behind it; the second stage settles that.
std::vector<Interval> SpiceObject::shadowIntervals(SpiceObject body, const std::vector<double>& during, double stepSize) const {
    checkWindow(during, *this);
    // The negated test also rejects NaN. A zero step would leave t unchanged in the scan and the
    // loop would never end.
    if (!(stepSize > 0))
        throw SpiceError(SpiceError::ErrorKind::unexpectedError, std::nullopt, *this, "The step size must be positive", "");
    const double R = body.getMeanRadius().value;
    const double s = during[0], e = during[1];
    auto sunDistance = [&](double t) {
        const auto p = body.position(SpiceObject::sun, SpiceFrame::j2000, UnitLength::meters(), t);
        return std::sqrt(p[0].value * p[0].value + p[1].value * p[1].value + p[2].value * p[2].value);
    };
    // The body's angular radius seen from the Sun, using the mean of the distances at both ends of
    // the window. The distances are in metres, so R has to be in metres too. For R = 6.371e6 and a
    // distance of 1.496e11, alpha is about 4.26e-5 rad and theta about 6.39e-5.
    const double alpha = std::atan(R / ((sunDistance(s) + sunDistance(e)) * 0.5));
    const double theta = 1.5 * alpha;
    const double h = stepSize * 0.5;
    auto sep = [&](double t) { return body.heliocentricSeparation(*this, t); };
    std::vector<Interval> candidates;
    bool inside = sep(s) < theta;
    double c = s;
    double t = s + h;
    if (t > e) {
        if (inside) candidates.push_back({s, s + h});
    } else {
        // A candidate opens at the first sample within theta and closes at the first one beyond
        // it. With s = 0, e = 100 and h = 30 the samples are 30, 60 and 90; if only 60 is within
        // theta, the candidate is {60, 90}.
        while (t <= e) {
            const double v = sep(t);
            if (!inside) {
                if (v <= theta) {
                    c = t;
                    inside = true;
                }
            } else if (v > theta) {
                candidates.push_back({c, t});
                inside = false;
            }
            t += h;
        }
        if (inside) candidates.push_back({c, t});
    }
    std::vector<Interval> out;
    for (const auto& cand : candidates) {
        const auto found = occultationIntervals(SpiceObject::sun, body, {cand[0], cand[1]});
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::vector<double> SpiceObject::zeroDistanceTimes(SpiceObject target, const std::vector<double>& during,
                                                   SpiceAberationCorrection aberration, double stepSize) const {
    return midpoints(gfdist(target, *this, SpiceDistanceRelation::equal, 0, 0, during, aberration, stepSize));
}

// These are minima of the distance between centres. The 400000 does not select anything: SPICE
// uses the reference value for equality and inequality relations, not for local extrema.
std::vector<double> SpiceObject::closestApproachTimes(SpiceObject target, const std::vector<double>& during) const {
    return midpoints(gfdist(target, *this, SpiceDistanceRelation::localMinimum, 400000, 0, during, SpiceAberationCorrection::none, 3600.0));
}

// Expects the lower limit first and does not reorder them; swapped limits ask for a distance below
// the smaller and above the larger, which nothing meets.
std::vector<Interval> SpiceObject::distanceBandIntervals(SpiceObject target, const std::vector<double>& during,
                                                         const std::vector<Length>& limits, double stepSize) const {
    if (limits.size() < 2)
        throw SpiceError(SpiceError::ErrorKind::unexpectedError, std::nullopt, *this, "A distance band needs a lower and an upper limit", "");
    const double upper = limits[1].converted(UnitLength::kilometers()).value;
    const double lower = limits[0].converted(UnitLength::kilometers()).value;
    const auto a = gfdist(target, *this, SpiceDistanceRelation::less, upper, 0, during, SpiceAberationCorrection::none, stepSize);
    std::vector<Interval> out;
    // Each stretch below the upper limit is searched again for the parts above the lower one. With
    // limits of 1000 and 5000 km, a pass that dips from 6000 to 500 km and climbs back gives one
    // outer interval and two results. stepSize governs the outer search only.
    for (const auto& i : a) {
        const auto b = gfdist(target, *this, SpiceDistanceRelation::greater, lower, 0, {i[0], i[1]}, SpiceAberationCorrection::none, 3600.0);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

DistanceExtrema SpiceObject::distanceExtrema(SpiceObject target, const std::vector<double>& during, double adjust, double stepSize) const {
    auto search = [&](SpiceDistanceRelation relation) {
        std::vector<std::pair<double, Length>> pairs;
        for (double t : midpoints(gfdist(target, *this, relation, 400000, adjust, during, SpiceAberationCorrection::none, stepSize))) {
            // The search returns times only, so the distance is computed again here, without
            // aberration correction to match the search, and converted from kilometres to metres.
            const auto p = spkezp(*this, t, "J2000", "NONE", target);
            const double d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            pairs.push_back({t, Length(d, UnitLength::kilometers()).converted(UnitLength::meters())});
        }
        // Time and distance are sorted as pairs, so each distance stays with its time when they
        // are split into parallel lists.
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return pairs;
    };
    const auto minima = search(SpiceDistanceRelation::localMinimum);
    const auto maxima = search(SpiceDistanceRelation::localMaximum);
    DistanceExtrema r;
    for (const auto& [t, d] : maxima) {
        r.maximumTimes.push_back(t);
        r.maximumDistances.push_back(d);
    }
    for (const auto& [t, d] : minima) {
        r.minimumTimes.push_back(t);
        r.minimumDistances.push_back(d);
    }
    return r;
}

// Takes the minima of centre distance and keeps those whose altitude above the nearest surface
// point is under the limit. The result's lists are parallel: entry i of each belongs to the same
// approach, so a new field must be filled after the altitude filter too.
CloseApproaches SpiceObject::closeApproaches(SpiceObject target, const Length& maximumDistance, const std::vector<double>& during,
                                             SpiceAberationCorrection aberration) const {
    const auto times = midpoints(gfdist(target, *this, SpiceDistanceRelation::localMinimum, 400000, 0, during, aberration, 3600.0));
    CloseApproaches r;
    const double limit = maximumDistance.converted(UnitLength::kilometers()).value;
    for (double t : times) {
        const SpiceFrame frame = target.bodyFixedFrame();
        const auto s = subpnt(SpiceSubpntMethod::nearpoint, target, t, frame, aberration, *this);
        const double altitude = vnorm({s.surfaceVector[0], s.surfaceVector[1], s.surfaceVector[2]});
        // An altitude equal to the limit is dropped, and so is NaN.
        if (!(altitude < limit)) continue;
        Support::namedLogger<"Spice">()->debug("{} {}km", t, altitude);
        r.approachTimes.push_back(t);
        r.altitudes.push_back(altitude);
        const auto l = reclat({s.point[0], s.point[1], s.point[2]});
        r.subObserverPoints.push_back({l[0] * 180 / pi, l[1] * 180 / pi, l[2]});
        // Speeds are in metres per second while altitudes are in kilometres. The speed is
        // geometric, even when the search used an aberration correction.
        r.speeds.push_back(speed(target, SpiceFrame::j2000, CustomUnits::UnitSpeed::metersPerSecond(), t).value);
    }
    return r;
}

} // namespace Spice
