/*
 * Reduces a curve to fewer points for display. The constructor turns the point counts and visible
 * x range into a stride, a window count and a y scale; simplify then runs the chosen method. The
 * methods that select individual samples pass 1-based keys to gather, which builds the curve and
 * stores the keys, while the window methods store the keys of their extremes themselves. apply
 * later uses the method and the keys or stride to pick the matching entries from another series,
 * so simplify has to run first on the same object.
 */
#include "NumericalMethods/signal/SimplifyPolyline.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "NumericalMethods/NumericsError.hpp"
#include "Support/core/errors/Logging.hpp"

namespace NumericalMethods {

namespace {

// A curve sample for the distance tests; the callers multiply y by scale_ first, so that both
// coordinates are in x units.
struct Point {
    double x, y;
};

// Distance of p from the segment a–b (from a when the two coincide).
double segmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    // Holds the foot of the perpendicular on the segment. For a = (0, 0), b = (4, 0) and p = (7,
    // 4), t falls from 1.75 to 1 and the distance is 5, where lineDistance gives 4.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance of p from the infinite line through a and b (from a when they coincide).
double lineDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
    // The cross product of the direction and the offset is the parallelogram's area, so dividing
    // by the base length leaves its height.
    return std::abs(dy * (p.x - a.x) - dx * (p.y - a.y)) / length;
}

} // namespace

SimplifyPolyline::SimplifyPolyline(long nPoints, long nShow, double xLength, double xShowLength, float yLength)
    : xLength_(xLength), xShowLength_(xShowLength), yLength_(yLength), nPoints_(nPoints), nShow_(nShow) {
    // Without zoom the budget is the smaller count. A visible part enlarges it in proportion, so
    // that this part alone gets about nShow points: 500 points with a fifth of the range visible
    // give 2500.
    long budget = std::min(nPoints, nShow);
    if (xShowLength != 0 && xShowLength != xLength)
        budget = static_cast<long>(std::round(xLength / xShowLength * static_cast<double>(nShow)));
    if (budget <= 0)
        throw NumericsError::invalidArgument("SimplifyPolyline: the point budget must be at least 1, not " +
                                             std::to_string(budget));
    // Integer division rounds the stride down, so the culled count can exceed the budget: 10
    // points with a budget of 4 give a stride of 2 and 5 culled points. The lower limit of 1
    // covers a budget larger than nPoints.
    pointsPerInterval_ = std::max(1L, nPoints / budget);
    nCulled_ = nPoints / pointsPerInterval_;
    // Multiplying y by this factor maps yLength onto the x range in view, which lets one tolerance
    // serve both axes.
    scale_ = static_cast<float>(xShowLength != 0 ? xShowLength : xLength) / yLength;
}

double SimplifyPolyline::lineTolerance() const {
    // The x distance per displayed point: a visible range of 100 with 500 points gives 0.2.
    return (xShowLength_ != 0 ? xShowLength_ : xLength_) / static_cast<double>(nShow_);
}

SimplifyPolyline::Curve SimplifyPolyline::simplify(const std::vector<double>& x, const std::vector<float>& y,
                                                   Method method) {
    // Longer curves are accepted. The stride and window starts derive from nPoints_, so this check
    // keeps those indices inside both arrays.
    if (static_cast<long>(x.size()) < nPoints_ || static_cast<long>(y.size()) < nPoints_)
        throw NumericsError::invalidArgument("SimplifyPolyline: the curve holds fewer than " +
                                             std::to_string(nPoints_) + " samples");
    // Stored because apply has to repeat the same kind of selection.
    method_ = method;
    switch (method) {
    case Method::radialDistance:
        tolerance_ = static_cast<float>(xShowLength_ != 0 ? xShowLength_ : xLength_) / static_cast<float>(nShow_);
        return radialDistance(x, y, tolerance_);
    case Method::nthPoint: return nthPoint(x, y);
    case Method::maxInWindow: return maxInWindow(x, y);
    case Method::absoluteMaxInWindow: return absoluteMaxInWindow(x, y);
    case Method::douglasPeucker: return douglasPeucker(x, y, lineTolerance());
    case Method::lang: return lang(x, y, lineTolerance(), std::max(2L, 2 * pointsPerInterval_));
    // The second limit caps how far one step may reach, at ten times the strip tolerance: 2 for a
    // tolerance of 0.2.
    case Method::opheim: return opheim(x, y, lineTolerance(), 10 * lineTolerance());
    case Method::reumannWitkam: return reumannWitkam(x, y, lineTolerance());
    }
    return {x, y};
}

std::future<SimplifyPolyline::Curve> SimplifyPolyline::simplifyAsync(std::vector<double> x, std::vector<float> y,
                                                                     Method method) const {
    // The task works on a copy of this object, so the keys it stores do not reach this object and
    // its apply does not see them. The lambda is mutable because simplify changes the copy. The
    // future's destructor waits for the task to finish.
    return std::async(std::launch::async, [copy = *this, x = std::move(x), y = std::move(y), method]() mutable {
        return copy.simplify(x, y, method);
    });
}

SimplifyPolyline::Curve SimplifyPolyline::gather(const std::vector<double>& x, const std::vector<float>& y,
                                                 std::vector<uint32_t> keys) {
    Curve out;
    out.first.reserve(keys.size());
    out.second.reserve(keys.size());
    for (uint32_t key : keys) {
        // Keys count from 1, hence the subtraction; a key of 0 would index outside the arrays.
        out.first.push_back(x[key - 1]);
        out.second.push_back(y[key - 1]);
    }
    keys_ = std::move(keys);
    canApply_ = true;
    return out;
}

SimplifyPolyline::Curve SimplifyPolyline::radialDistance(const std::vector<double>& x, const std::vector<float>& y,
                                                         float tolerance) {
    if (x.size() < 3 || y.size() < 3 || !(tolerance > 0)) return {x, y};
    const std::size_t count = std::min(x.size(), y.size());
    std::vector<uint32_t> keys;
    keys.reserve(static_cast<std::size_t>(2 * nCulled_));
    keys.push_back(1);
    std::size_t reference = 0;
    const float tolerance2 = tolerance * tolerance;
    // Stops before the last sample, which is added after the loop. For y = 0, x = 0 to 4 and a
    // tolerance of 1.5, the keys are 1, 3 and 5.
    for (std::size_t j = 1; j + 1 < count; ++j) {
        const float dx = static_cast<float>(x[reference] - x[j]);
        const float dy = y[reference] - y[j];
        // The negated comparison also keeps a sample whose distance is NaN, which a plain >= would
        // drop.
        if (!(dx * dx + dy * dy < tolerance2)) {
            keys.push_back(static_cast<uint32_t>(j + 1));
            reference = j;
        }
    }
    keys.push_back(static_cast<uint32_t>(count));
    return gather(x, y, std::move(keys));
}

SimplifyPolyline::Curve SimplifyPolyline::nthPoint(const std::vector<double>& x, const std::vector<float>& y) {
    Curve out;
    const std::size_t p = static_cast<std::size_t>(pointsPerInterval_);
    // No keys are stored, since apply can recompute the positions from the stride.
    for (long i = 0; i < nCulled_; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * p;
        if (at >= x.size() || at >= y.size()) break;
        out.first.push_back(x[at]);
        out.second.push_back(y[at]);
    }
    canApply_ = true;
    return out;
}

SimplifyPolyline::Curve SimplifyPolyline::maxInWindow(const std::vector<double>& x, const std::vector<float>& y) {
    return windowMaxima(x, y, false);
}

SimplifyPolyline::Curve SimplifyPolyline::absoluteMaxInWindow(const std::vector<double>& x,
                                                              const std::vector<float>& y) {
    return windowMaxima(x, y, true);
}

SimplifyPolyline::Curve SimplifyPolyline::windowMaxima(const std::vector<double>& x, const std::vector<float>& y,
                                                       bool magnitude) {
    const long p = pointsPerInterval_;
    // With one sample per window there is nothing to choose, so no keys are stored; apply treats
    // this stride separately.
    if (p == 1) {
        canApply_ = true;
        std::vector<float> cut = y;
        if (!magnitude && cut.size() > x.size()) cut.resize(x.size());
        return {x, cut};
    }
    const long n = nCulled_;
    if (n < 2) throw NumericsError::invalidArgument("SimplifyPolyline: fewer than two windows");
    std::vector<uint32_t> keys;
    keys.reserve(static_cast<std::size_t>(n));
    Curve out;
    out.first.reserve(static_cast<std::size_t>(n));
    out.second.reserve(static_cast<std::size_t>(n));
    const long count = static_cast<long>(y.size());
    for (long i = 0; i < n; ++i) {
        const long start = i * p;
        // The last window also takes the remainder: 17 samples in 5 windows of 3 leave it samples
        // 12 to 16.
        const long end = i == n - 1 ? count : start + p;
        long best = start;
        for (long k = start + 1; k < end; ++k) {
            const float candidate = magnitude ? std::abs(y[k]) : y[k];
            const float current = magnitude ? std::abs(y[best]) : y[best];
            // The strict comparison keeps the first of equal values, and a window's first sample
            // stays if nothing exceeds it.
            if (candidate > current) best = k;
        }
        keys.push_back(static_cast<uint32_t>(best + 1));
        // The abscissa is the window's start, which keeps the output evenly spaced on an even
        // grid, while the key records where the extreme lies. The value keeps its sign: a window
        // of -7, 3, 5 yields -7 by magnitude and 5 otherwise.
        out.first.push_back(x[static_cast<std::size_t>(start)]);
        out.second.push_back(y[static_cast<std::size_t>(best)]);
    }
    keys_ = std::move(keys);
    canApply_ = true;
    return out;
}

SimplifyPolyline::Curve SimplifyPolyline::douglasPeucker(const std::vector<double>& x, const std::vector<float>& y,
                                                         double tolerance) {
    const std::size_t count = std::min(x.size(), y.size());
    if (count < 3 || !(tolerance > 0)) return {x, y};
    auto point = [&](std::size_t i) { return Point{x[i], double(y[i]) * scale_}; };
    std::vector<char> keep(count, 0);
    keep[0] = keep[count - 1] = 1;
    // Open intervals wait on an explicit stack, so a long curve cannot exhaust the call stack.
    // Both ends of an interval are already marked as kept.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, count - 1}};
    while (!stack.empty()) {
        const auto [first, last] = stack.back();
        stack.pop_back();
        double farthest = 0;
        std::size_t index = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = segmentDistance(point(i), point(first), point(last));
            if (d > farthest) {
                farthest = d;
                index = i;
            }
        }
        // The farthest sample lies strictly inside the interval, so both halves are shorter and
        // the loop ends. Neighbouring ends have no samples between them, leave farthest at 0 and
        // are not split.
        if (farthest > tolerance) {
            keep[index] = 1;
            stack.push_back({first, index});
            stack.push_back({index, last});
        }
    }
    std::vector<uint32_t> keys;
    // Scanning the marks puts the keys in ascending order, whatever order the intervals were
    // processed in.
    for (std::size_t i = 0; i < count; ++i)
        if (keep[i]) keys.push_back(static_cast<uint32_t>(i + 1));
    return gather(x, y, std::move(keys));
}

SimplifyPolyline::Curve SimplifyPolyline::lang(const std::vector<double>& x, const std::vector<float>& y,
                                               double tolerance, long lookAhead) {
    const std::size_t count = std::min(x.size(), y.size());
    if (count < 3 || !(tolerance > 0) || lookAhead < 2) return {x, y};
    auto point = [&](std::size_t i) { return Point{x[i], double(y[i]) * scale_}; };
    std::vector<uint32_t> keys{1};
    std::size_t key = 0;
    while (key + 1 < count) {
        // Tries the farthest end first and moves it back until every sample between fits the
        // segment. At key + 1 nothing lies between, so each round advances; the end is capped at
        // the last sample, which therefore becomes the final key.
        std::size_t end = std::min(count - 1, key + static_cast<std::size_t>(lookAhead));
        while (end > key + 1) {
            bool within = true;
            for (std::size_t i = key + 1; i < end && within; ++i)
                within = segmentDistance(point(i), point(key), point(end)) <= tolerance;
            if (within) break;
            --end;
        }
        keys.push_back(static_cast<uint32_t>(end + 1));
        key = end;
    }
    return gather(x, y, std::move(keys));
}

SimplifyPolyline::Curve SimplifyPolyline::reumannWitkam(const std::vector<double>& x, const std::vector<float>& y,
                                                        double tolerance) {
    const std::size_t count = std::min(x.size(), y.size());
    if (count < 3 || !(tolerance > 0)) return {x, y};
    auto point = [&](std::size_t i) { return Point{x[i], double(y[i]) * scale_}; };
    std::vector<uint32_t> keys{1};
    std::size_t key = 0;
    // The successor defines the line and always belongs to its strip, so each round moves on by at
    // least one sample.
    while (key + 2 < count) {
        // The strip around the line through the key and its successor.
        std::size_t last = key + 1;
        while (last + 1 < count && lineDistance(point(last + 1), point(key), point(key + 1)) <= tolerance) ++last;
        // The strip reaches the end of the curve; leaving here lets the push after the loop add
        // the last sample exactly once.
        if (last + 1 >= count) break;
        keys.push_back(static_cast<uint32_t>(last + 1));
        key = last;
    }
    keys.push_back(static_cast<uint32_t>(count));
    return gather(x, y, std::move(keys));
}

SimplifyPolyline::Curve SimplifyPolyline::opheim(const std::vector<double>& x, const std::vector<float>& y,
                                                 double tolerance, double maxDistance) {
    const std::size_t count = std::min(x.size(), y.size());
    if (count < 3 || !(tolerance > 0) || !(maxDistance > tolerance)) return {x, y};
    auto point = [&](std::size_t i) { return Point{x[i], double(y[i]) * scale_}; };
    auto distance = [&](std::size_t a, std::size_t b) {
        return std::hypot(point(a).x - point(b).x, point(a).y - point(b).y);
    };
    std::vector<uint32_t> keys{1};
    std::size_t key = 0;
    while (key + 1 < count) {
        // The ray from the key towards the first point outside the tolerance radius.
        std::size_t direction = key + 1;
        while (direction + 1 < count && distance(key, direction) <= tolerance) ++direction;
        std::size_t last = direction;
        // Extends the step while samples stay within both the reach and the strip. The direction
        // point itself is accepted untested, so a neighbour beyond maxDistance still moves the key
        // forward.
        while (last + 1 < count && distance(key, last + 1) <= maxDistance &&
               lineDistance(point(last + 1), point(key), point(direction)) <= tolerance)
            ++last;
        keys.push_back(static_cast<uint32_t>(last + 1));
        key = last;
    }
    return gather(x, y, std::move(keys));
}

std::vector<float> SimplifyPolyline::apply(const std::vector<float>& values) const {
    if (!canApply_) {
        Support::namedLogger<"NumericalMethods.SimplifyPolylines">()->error("You need to simplify the polyline first!");
        return values;
    }
    switch (method_) {
    case Method::nthPoint: {
        std::vector<float> out;
        const std::size_t p = static_cast<std::size_t>(pointsPerInterval_);
        // Shorter values end the selection early instead of failing, unlike the keyed methods
        // below.
        for (long i = 0; i < nCulled_ && static_cast<std::size_t>(i) * p < values.size(); ++i)
            out.push_back(values[static_cast<std::size_t>(i) * p]);
        return out;
    }
    case Method::maxInWindow:
    case Method::absoluteMaxInWindow:
        // Tested before the keys, because a run with this stride leaves keys_ as an earlier run
        // set it.
        if (pointsPerInterval_ == 1) return values;
        [[fallthrough]];
    default: {
        if (keys_.empty()) return values;
        std::vector<float> out;
        out.reserve(keys_.size());
        for (uint32_t key : keys_) {
            // Keys count from 1, so a key equal to the size still names the last value.
            if (key > values.size())
                throw NumericsError::invalidArgument("SimplifyPolyline.apply: the values are shorter than the curve");
            out.push_back(values[key - 1]);
        }
        return out;
    }
    }
}

} // namespace NumericalMethods
