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

constexpr double tolerance = 1e-6;

void checkWindow(const Window& w) {
    if (w.endpoints.size() % 2 != 0) fail("SPICE(INVALIDSIZE)", "A window holds an odd number of endpoints.");
}

void insert(double left, double right, Window& w) {
    if (left > right) fail("SPICE(BADENDPOINTS)", "The left endpoint of an interval lies after its right endpoint.");
    checkWindow(w);
    std::vector<std::pair<double, double>> intervals;
    for (std::size_t i = 0; i < w.endpoints.size(); i += 2) intervals.push_back({w.endpoints[i], w.endpoints[i + 1]});
    intervals.push_back({left, right});
    std::sort(intervals.begin(), intervals.end());
    std::vector<double> merged;
    for (const auto& [a, b] : intervals) {
        if (!merged.empty() && a <= merged.back())
            merged.back() = std::max(merged.back(), b);
        else {
            merged.push_back(a);
            merged.push_back(b);
        }
    }
    if (merged.size() > w.capacity) fail("SPICE(WINDOWEXCESS)", "The window has room for " + std::to_string(w.capacity / 2) + " intervals.");
    w.endpoints = std::move(merged);
}

using Scalar = std::function<double(double)>;
using Predicate = std::function<bool(double)>;

double bisectSign(const Scalar& f, double a, double b, double fa) {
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

std::vector<double> grid(double a, double b, double step) {
    std::vector<double> t;
    const double n = std::ceil((b - a) / step);
    if (n > 1e7) fail("SPICE(TOOMANYSTEPS)", "The search step is too small for the confinement window.");
    for (double i = 0; i < n; ++i) t.push_back(a + i * step);
    t.push_back(b);
    return t;
}

// Intervals of [a, b] where the predicate holds.
void conditionIntervals(const Predicate& p, double a, double b, double step, std::vector<std::pair<double, double>>& out) {
    const auto t = grid(a, b, step);
    bool inside = p(t[0]);
    double start = t[0];
    for (std::size_t i = 1; i < t.size(); ++i) {
        const bool now = p(t[i]);
        if (now != inside) {
            const double edge = bisectPredicate(p, t[i - 1], t[i], inside);
            if (inside)
                out.push_back({start, edge});
            else
                start = edge;
            inside = now;
        }
    }
    if (inside) out.push_back({start, b});
}

struct Distance {
    int target, observer;
    std::string abcorr;
    double value(double t) const {
        double lt = 0;
        return norm(position(spkCorrected(target, t, "J2000", abcorr, observer, lt)));
    }
    double rate(double t) const {
        double lt = 0;
        const State s = spkCorrected(target, t, "J2000", abcorr, observer, lt);
        const double r = norm(position(s));
        return r == 0 ? 0 : dot(position(s), velocity(s)) / r;
    }
};

} // namespace
} // namespace detail

using namespace detail;

int wncard(const Window& window) { return static_cast<int>(window.endpoints.size() / 2); }

void wnfetd(const Window& window, int n, double& left, double& right) {
    entryVoid([&] {
        if (n < 0 || n >= wncard(window)) fail("SPICE(NOINTERVAL)", "The window holds no interval " + std::to_string(n) + ".");
        left = window.endpoints[2 * n];
        right = window.endpoints[2 * n + 1];
    });
}

void wninsd(double left, double right, Window& window) { entryVoid([&] { insert(left, right, window); }); }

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

void gfdist(std::string_view target, std::string_view abcorr, std::string_view obsrvr, std::string_view relate,
            double refval, double adjust, double step, int nintvls, const Window& cnfine, Window& result) {
    entryVoid([&] {
        checkWindow(cnfine);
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
                        if (fa == 0) found.push_back({cuts[i - 1], cuts[i - 1]});
                        else if ((fa < 0) != (fb < 0) && fb != 0) {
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
        if (static_cast<int>(found.size()) > nintvls)
            fail("SPICE(WINDOWEXCESS)", "The search found more intervals than the workspace holds.");
        result.endpoints.clear();
        for (const auto& [a, b] : found) insert(a, b, result);
    });
}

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
            if (s.rfind("DSK", 0) == 0) fail("SPICE(NOTSUPPORTED)", "DSK shapes are not supported by this reader.");
            if (s != "ELLIPSOID" && s != "POINT") fail("SPICE(INVALIDSHAPE)", "The shape '" + std::string(shape) + "' is not recognized.");
            double radius = 0;
            if (s == "ELLIPSOID") {
                auto fr = frameByName(frame);
                if (!fr) fail("SPICE(UNKNOWNFRAME)", "The frame " + std::string(frame) + " is not recognized.");
                if (fr->center != body)
                    fail("SPICE(INVALIDFRAME)", "The frame " + fr->name + " is not centred on body " + std::to_string(body) + ".");
                const auto* r = poolVariable("BODY" + std::to_string(body) + "_RADII");
                if (!r || !r->numeric || r->numbers.size() != 3)
                    fail("SPICE(KERNELVARNOTFOUND)", "The variable BODY" + std::to_string(body) + "_RADII could not be found in the kernel pool.");
                // The body as seen is approximated by the sphere of its mean radius.
                radius = (r->numbers[0] + r->numbers[1] + r->numbers[2]) / 3.0;
            }
            return radius;
        };
        const double rf = shapeOf(fshape, fframe, f);
        const double rb = shapeOf(bshape, bframe, b);
        if (rf == 0 && rb == 0) fail("SPICE(INVALIDSHAPECOMBO)", "At least one of the two bodies must be an ellipsoid.");
        if (rb == 0 && (type == "ANNULAR" || type == "PARTIAL"))
            fail("SPICE(INVALIDSHAPECOMBO)", "A point back body can only be occulted fully.");
        const std::string corr(abcorr);
        auto occulted = [&](double t) {
            double lt = 0;
            const Vec3 pf = position(spkCorrected(f, t, "J2000", corr, o, lt));
            const Vec3 pb = position(spkCorrected(b, t, "J2000", corr, o, lt));
            const double df = norm(pf), db = norm(pb);
            if (db <= df) return false;  // the back body is not behind
            const double af = rf > 0 ? std::asin(std::min(1.0, rf / df)) : 0;
            const double ab = rb > 0 ? std::asin(std::min(1.0, rb / db)) : 0;
            const double sep = vsep(pf, pb);
            if (type == "FULL") return sep + ab <= af;
            if (type == "ANNULAR") return sep + af <= ab && af > 0;
            const bool overlap = sep < af + ab;
            if (type == "ANY") return overlap;
            return overlap && !(sep + ab <= af) && !(sep + af <= ab);
        };
        std::vector<std::pair<double, double>> found;
        for (std::size_t i = 0; i < cnfine.endpoints.size(); i += 2)
            conditionIntervals(occulted, cnfine.endpoints[i], cnfine.endpoints[i + 1], step, found);
        result.endpoints.clear();
        for (const auto& [a, b2] : found) insert(a, b2, result);
    });
}

} // namespace SpiceToolkit
