// The composite toolkit operations: the pointing query, the distance and
// occultation searches with their static windows, and limb and terminator points.

#include <cstring>

#include "Support/core/errors/Logging.hpp"
#include "spice/Spice.hpp"
#include "spice/TimeConversions.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace Spice {
namespace tk = SpiceToolkit;

namespace {

// Turns the toolkit's pointing, search and surface-point calls into typed results. Each search
// checks its range, confines a static window to it, runs the toolkit search into a second static
// window, and copies the clipped intervals through caller-owned buffers into a list. The windows
// persist between calls and are shared by all searches of the same kind, so two such searches must
// not overlap in time. Limb and terminator queries use no window: they check their limits and then
// unpack the first cut of the toolkit's answer.
tk::Window& distanceConfinement() {
    static tk::Window w(5000);
    return w;
}
tk::Window& distanceResult() {
    static tk::Window w(5000);
    return w;
}
tk::Window& occultationConfinement() {
    static tk::Window w(500);
    return w;
}
tk::Window& occultationResult() {
    static tk::Window w(500);
    return w;
}

// Empties the confinement window of the previous search and confines this one.
void confine(tk::Window& window, double start, double end) {
    // Filtering drops intervals no longer than the given length, so a threshold above the old
    // interval's own length empties the window. After a search over 100 to 400 the length is 300
    // and the threshold 305. This relies on the window holding the single interval that the
    // previous call inserted; without the step, the new range would be added to the old one.
    const int n = tk::wncard(window);
    if (n > 0) {
        double left = 0, right = 0;
        for (int i = 0; i < n; ++i) tk::wnfetd(window, i, left, right);
        tk::wnfltd((right - left) + 5.0, window);
    }
    tk::wninsd(start, end, window);
}

void collect(const tk::Window& result, int* count, double* starts, double* ends, double start, double end) {
    *count = tk::wncard(result);
    // Leaves the buffers untouched when nothing was found. Otherwise they need room for as many
    // entries as the result window has intervals.
    if (*count == 0) return;
    int copied = 0;
    for (int i = 0; i < tk::wncard(result); ++i) {
        double left = 0, right = 0;
        tk::wnfetd(result, i, left, right);
        // Intervals that reach past the searched range are clipped to it.
        if (right < start || left > end) continue;
        starts[copied] = std::max(left, start);
        ends[copied] = std::min(right, end);
        ++copied;
    }
    *count = copied;
}

// The searches index during[0] and during[1] without further checks, so this has to run first.
// Entries after the second are ignored.
void checkDuring(const std::vector<double>& during, const std::string& caller) {
    if (during.size() < 2)
        throw SpiceError(SpiceError::ErrorKind::unexpectedError, std::nullopt, std::nullopt,
                         "The search window needs a start and an end", caller);
}

} // namespace

void ckgpQuaternion(std::int32_t instrument, double ticks, double tolerance, const char* frame, double* quaternion,
                    double* clockOut, bool* found) {
    tk::Mat3 c{};
    *found = tk::ckgp(instrument, ticks, tolerance, frame, c, *clockOut);
    // The toolkit's quaternion has its scalar part first, and the output has it last: the identity
    // (1, 0, 0, 0) is stored as (0, 0, 0, 1). When no pointing is found, the quaternion keeps its
    // previous contents.
    if (*found) {
        const auto q = tk::m2q(c);
        quaternion[0] = q[1];
        quaternion[1] = q[2];
        quaternion[2] = q[3];
        quaternion[3] = q[0];
    }
}

void gfdistIntervals(const char* target, const char* aberration, const char* observer, const char* relation, int* count,
                     double* starts, double* ends, double reference, double adjust, double step, double start, double end) {
    confine(distanceConfinement(), start, end);
    // The toolkit records errors in a state that has to be asked for, so it is tested after each
    // stage. Returning early leaves count as the caller set it, which is why the callers start it
    // at 0.
    if (tk::failed()) return;
    tk::gfdist(target, aberration, observer, relation, reference, adjust, step, 5000, distanceConfinement(), distanceResult());
    if (tk::failed()) return;
    collect(distanceResult(), count, starts, ends, start, end);
}

void gfocltIntervals(const char* type, const char* front, const char* frontShape, const char* frontFrame, const char* back,
                     const char* backShape, const char* backFrame, const char* aberration, const char* observer, int* count,
                     double* starts, double* ends, double step, double start, double end) {
    // The occultation search has its own pair of windows, so it does not disturb what a distance
    // search left in the others.
    confine(occultationConfinement(), start, end);
    if (tk::failed()) return;
    tk::gfoclt(type, front, frontShape, frontFrame, back, backShape, backFrame, aberration, observer, step,
               occultationConfinement(), occultationResult());
    if (tk::failed()) return;
    collect(occultationResult(), count, starts, ends, start, end);
}

// Takes the half-open index range from lower up to but not including upper, and stops at the end
// of the shorter vector. With lower 0 and upper 3 it reads entries 0, 1 and 2.
std::vector<Interval> intervalList(int lower, int upper, const std::vector<double>& starts, const std::vector<double>& ends) {
    std::vector<Interval> list;
    for (int i = lower; i < upper && i < static_cast<int>(starts.size()) && i < static_cast<int>(ends.size()); ++i)
        list.push_back({starts[i], ends[i]});
    return list;
}

Orientation orientation(double at, SpiceObject of, SpiceFrame frame, const std::string& caller, const Completion& completion) {
    Orientation o;
    const std::int32_t code = of.spiceId();
    // CK lookups are keyed by encoded clock ticks, so the ephemeris time is converted with the
    // object's own clock first.
    const double ticks = sce2c(code, at);
    const std::string frameName = frame.name();
    bool found = false;
    // By SPICE convention the spacecraft structure has the id of the spacecraft times 1000, so -82
    // is looked up as -82000. The tolerance of 10000 is in clock ticks, not seconds, so the time
    // it spans depends on the clock.
    callToolkit([&] { ckgpQuaternion(code * 1000, ticks, 10000.0, frameName.c_str(), o.quaternion.data(), &o.clockTime, &found); },
                std::nullopt, caller, completion);
    if (found) return o;
    auto log = Support::namedLogger<"Spice">();
    // The readable date is only for the log. Its conversion can fail too, and catching that here
    // keeps it from replacing the missing-pointing error thrown below.
    try {
        const double jd = et2jd(at);
        log->error("no CK @t {} = {}", at, jd2date(jd).iso8601String());
    } catch (const SpiceError&) {
        log->error("no CK @t {}", at);
    }
    throw SpiceError(SpiceError::ErrorKind::spiceNoCkForTime, at, of, "", "");
}

std::vector<Interval> gfdist(SpiceObject target, SpiceObject observer, SpiceDistanceRelation relation, double reference,
                             double adjust, const std::vector<double>& during, SpiceAberationCorrection aberration,
                             double stepSize, const std::string& caller, const Completion& completion) {
    checkDuring(during, caller);
    // These buffers belong to this call, so the returned list does not depend on the shared
    // windows after the search ends.
    std::vector<double> starts(5000, 0.0), ends(5000, 0.0);
    // Bodies are passed as their numeric ids in decimal text, which SPICE accepts in place of
    // names.
    const std::string t = std::to_string(target.spiceId()), o = std::to_string(observer.spiceId());
    int count = 0;
    callToolkit([&] {
        gfdistIntervals(t.c_str(), rawValue(aberration).c_str(), o.c_str(), rawValue(relation).c_str(), &count, starts.data(),
                        ends.data(), reference, adjust, stepSize, during[0], during[1]);
    }, std::nullopt, caller, completion);
    return intervalList(0, count, starts, ends);
}

std::vector<Interval> gfoclt(SpiceOccultationType type, SpiceObject observer, SpiceObject frontBody, const SpiceBodyShape& frontBodyShape,
                             SpiceFrame frontBodyFrame, SpiceObject backBody, const SpiceBodyShape& backBodyShape,
                             SpiceFrame backBodyFrame, const std::vector<double>& during, SpiceAberationCorrection aberration,
                             double stepSize, const std::string& caller, const Completion& completion) {
    checkDuring(during, caller);
    std::vector<double> starts(500, 0.0), ends(500, 0.0);
    const std::string o = std::to_string(observer.spiceId()), f = std::to_string(frontBody.spiceId()),
                      b = std::to_string(backBody.spiceId());
    const std::string fs = frontBodyShape.description(), bs = backBodyShape.description();
    const std::string ff = frontBodyFrame.name();
    // A point has no orientation, so no frame name is passed for a back body of that shape.
    const std::string bf = backBodyShape.kind == SpiceBodyShape::Kind::point ? std::string() : backBodyFrame.name();
    int count = 0;
    // The text conversions inside the call make temporaries that live until the full expression
    // ends, so their character pointers stay valid for the whole search.
    callToolkit([&] {
        gfocltIntervals(rawValue(type).c_str(), f.c_str(), fs.c_str(), ff.c_str(), b.c_str(), bs.c_str(), bf.c_str(),
                        rawValue(aberration).c_str(), o.c_str(), &count, starts.data(), ends.data(), stepSize, during[0], during[1]);
    }, std::nullopt, caller, completion);
    return intervalList(0, count, starts, ends);
}

namespace {

void checkCuts(int ncuts, int maxn, const std::string& caller) {
    // One cut is required because points() reads the count of the first cut alone; points from
    // further cuts would be lost.
    if (ncuts != 1 || maxn < 1)
        throw SpiceError(SpiceError::ErrorKind::unexpectedError, std::nullopt, std::nullopt,
                         "Limb and terminator points need one cut and room for at least one point", caller);
}

std::vector<SpiceLimbPoint> points(const tk::SurfacePoints& p) {
    std::vector<SpiceLimbPoint> out;
    // An answer without counts yields an empty list. The loop is bounded by the number of points,
    // so epochs and vectors must be at least as long as the part that is read.
    const int n = p.npts.empty() ? 0 : p.npts[0];
    for (int i = 0; i < n && i < static_cast<int>(p.points.size()); ++i) out.push_back({p.points[i], p.epochs[i], p.vectors[i]});
    return out;
}

} // namespace

std::vector<SpiceLimbPoint> limbpt(const SpiceLimbptMethod& method, SpiceObject target, double et, SpiceFrame fixref,
                                   SpiceAberationCorrection abcorr, SpiceAberrationLocus corloc, SpiceObject obsrvr,
                                   const std::array<double, 3>& refvec, double rolstp, int ncuts, double schstp, double soltol,
                                   int maxn, const std::string& caller, const Completion& completion) {
    checkCuts(ncuts, maxn, caller);
    // The target and observer are passed by name here, unlike the interval searches, which pass
    // ids.
    const std::string m = method.methodText(), t = target.name(), o = obsrvr.name();
    tk::SurfacePoints p;
    callToolkit([&] {
        // The result is assigned to a variable declared outside the lambda, so it is still there
        // for points() after the toolkit call returns.
        p = tk::limbpt(m, t, et, fixref.name(), rawValue(abcorr), rawValue(corloc), o, refvec, rolstp, ncuts, schstp, soltol, maxn);
    }, std::nullopt, caller, completion);
    return points(p);
}

std::vector<SpiceLimbPoint> termpt(const TermptMethod& method, SpiceObject ilusrc, SpiceObject target, double et, SpiceFrame fixref,
                                   SpiceAberationCorrection abcorr, SpiceAberrationLocus corloc, SpiceObject obsrvr,
                                   const std::array<double, 3>& refvec, double rolstp, int ncuts, double schstp, double soltol,
                                   int maxn, const std::string& caller, const Completion& completion) {
    // The limits are checked before any text is built or the toolkit is entered. The flow matches
    // limbpt(), with the light source as an additional body.
    checkCuts(ncuts, maxn, caller);
    const std::string m = method.description(), s = ilusrc.name(), t = target.name(), o = obsrvr.name();
    tk::SurfacePoints p;
    callToolkit([&] {
        p = tk::termpt(m, s, t, et, fixref.name(), rawValue(abcorr), rawValue(corloc), o, refvec, rolstp, ncuts, schstp, soltol, maxn);
    }, std::nullopt, caller, completion);
    return points(p);
}

} // namespace Spice
