/*
 * Turns typed arguments into the texts, ids and fixed-size arrays the toolkit expects, and its
 * output arguments into return values. Option enumerations and the small shape and method records
 * supply the texts. setErrorHandling() has to run before the wrappers, and kernels must be loaded
 * before calls that draw on their data. The loaded kernels, the failure flag and the spacecraft
 * are shared by all threads, so work that spans several calls and needs a steady view of them
 * holds lock() throughout.
 */
#pragma once
// The SPICE toolkit as the system calls it. Every call runs under one
// process-wide recursive lock, `Spice::lock()`, with the toolkit in "RETURN"
// error mode: after each call the failure flag is read, and a failure becomes a
// thrown SpiceError carrying the toolkit's long message, after which the
// toolkit is reset. Wrappers take a trailing `caller` text (by default their
// signature and a location number) and an optional `completion` run only on
// failure, while the lock is held.
//
// The toolkit here is Corvale's own kernel reader (spice/toolkit), which keeps
// the toolkit's semantics and error protocol.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "spice/SpiceError.hpp"
#include "spice/SpiceFrame.hpp"
#include "spice/SpiceObject.hpp"

namespace Spice {

using Completion = std::function<void()>;

// ---- Option texts ------------------------------------------------------------
enum class SpiceAberationCorrection { none, lighttime, convergedNewtonianLT, xlt, stellarAbberation };
// An enumerator's position picks its text in Spice.cpp: limb is 1 and is sent as "ELLIPSOID LIMB".
enum class SpiceAberrationLocus { center, limb };
// The first three compare a distance with a reference value; the other four look for extrema, for
// which the toolkit ignores the reference.
enum class SpiceDistanceRelation { greater, equal, less, absoluteMaximum, absoluteMinimum, localMaximum, localMinimum };
enum class SpiceKernelType { spk, ck, pck, ek, text, meta, all };
// partial excludes full and annular occultations, so any is the choice that covers all three
// kinds.
enum class SpiceOccultationType { full, annular, partial, any };
// nearpoint is the ellipsoid point closest to the observer, intercept the one on the line to the
// target's centre. They agree on a sphere and can differ on a flattened body.
enum class SpiceSubpntMethod { nearpoint, intercept };

// Raw texts of the plain option enumerations and the cases for texts.
const std::string& rawValue(SpiceAberationCorrection v);
const std::string& rawValue(SpiceAberrationLocus v);
const std::string& rawValue(SpiceDistanceRelation v);
const std::string& rawValue(SpiceKernelType v);
const std::string& rawValue(SpiceOccultationType v);
const std::string& rawValue(SpiceSubpntMethod v);
// E cannot be deduced from the argument, so callers name it, as in
// fromRawValue<SpiceKernelType>("CK"). Text that matches no entry exactly gives an empty optional.
template <typename E>
std::optional<E> fromRawValue(std::string_view text);

// The shape of a body: a DSK model with an optional surfaces list, an
// ellipsoid or a point.
struct SpiceBodyShape {
    enum class Kind { dsk, ellipsoid, point } kind = Kind::ellipsoid;
    // Has meaning for dsk shapes; description() copies it in unparsed, so it must already follow
    // the toolkit's syntax.
    std::string surfaces;
    static SpiceBodyShape dsk(std::string surfaces) { return {Kind::dsk, std::move(surfaces)}; }
    static SpiceBodyShape ellipsoid() { return {Kind::ellipsoid, {}}; }
    static SpiceBodyShape point() { return {Kind::point, {}}; }
    std::string description() const;
    // Two ellipsoids or two points are equal whatever surfaces holds. DSK lists are compared as
    // text, so "1,2" and "1, 2" count as different.
    friend bool operator==(const SpiceBodyShape& a, const SpiceBodyShape& b) {
        return a.kind == b.kind && (a.kind != Kind::dsk || a.surfaces == b.surfaces);
    }
};

// Packs curve type and body shape into one kind, whereas TermptMethod keeps them as separate
// fields.
struct SpiceLimbptMethod {
    enum class Kind { tangent, guided, tangentEllipsoid, guidedEllipsoid } kind = Kind::tangentEllipsoid;
    std::string surfaces;
    std::string methodText() const;
};

struct TermptMethod {
    // The order here and in CurveType must match the text tables behind rawValue, which are
    // indexed by enumerator value.
    enum class Shadow { umbral, penumbral };
    enum class CurveType { tangent, guided };
    Shadow shadow = Shadow::umbral;
    CurveType curveType = CurveType::tangent;
    SpiceBodyShape bodyShape = SpiceBodyShape::ellipsoid();
    std::string description() const;
};
const std::string& rawValue(TermptMethod::Shadow v);
const std::string& rawValue(TermptMethod::CurveType v);

// A limb or terminator point: the point (km, body-fixed), its epoch, and the
// observer-to-point vector.
struct SpiceLimbPoint {
    std::array<double, 3> limb{};
    double epoch = 0;
    std::array<double, 3> tangent{};
};

// ---- Access and error capture ---------------------------------------------------
std::recursive_mutex& lock();
// The spacecraft of the loaded kernel set (the Qor host at first).
SpiceObject spacecraft();
// Loads no kernels itself: a caller changing both holds lock() around the loads and this call, and
// the inner acquisitions nest.
void setSpacecraft(SpiceObject object);
void setErrorHandling();

// Runs `call` under the lock and the toolkit call protocol: on a toolkit failure
// the completion runs, the toolkit is reset and a SpiceError is thrown.
void callToolkit(const std::function<void()>& call, std::optional<double> et, const std::string& caller,
                 const Completion& completion);
// The default caller text of a wrapper: its signature, ".", a location number.
std::string callerText(const char* signature, int location);

// ---- Kernels ----------------------------------------------------------------------
void furnsh(const std::string& file, const std::string& caller = callerText("furnsh(file:caller:completion:)", 101), const Completion& completion = {});
// The default caller argument is evaluated at each call that omits it, so the text is built even
// when the call succeeds.
void unload(const std::string& file, const std::string& caller = callerText("unload(file:caller:completion:)", 102), const Completion& completion = {});
void ldpool(const std::string& filename, const std::string& caller = callerText("ldpool(filename:caller:completion:)", 103), const Completion& completion = {});
// Keep the returned handle, because spkuef unloads by handle and not by file name.
std::int32_t spklef(const std::string& file, const std::string& caller = callerText("spklef(file:caller:completion:)", 104), const Completion& completion = {});
void spkuef(std::int32_t handle, const std::string& caller = callerText("spkuef(handle:caller:completion:)", 105), const Completion& completion = {});
// A handle from pcklof goes to pckuof and one from cklpf to ckupf; they are plain integers, so the
// compiler does not catch a mix-up.
std::int32_t pcklof(const std::string& file, const std::string& caller = callerText("pcklof(file:caller:completion:)", 106), const Completion& completion = {});
void pckuof(std::int32_t handle, const std::string& caller = callerText("pckuof(handle:caller:completion:)", 107), const Completion& completion = {});
std::int32_t cklpf(const std::string& file, const std::string& caller = callerText("cklpf(file:caller:completion:)", 108), const Completion& completion = {});
void ckupf(std::int32_t handle, const std::string& caller = callerText("ckupf(handle:caller:completion:)", 109), const Completion& completion = {});
int ktotal(SpiceKernelType kind, const std::string& caller = callerText("ktotal(kind:caller:completion:)", 110), const Completion& completion = {});

// ---- Time and spacecraft clock ----------------------------------------------------
double utc2et(const std::string& utcstr, const std::string& caller = callerText("utc2et(utcstr:caller:completion:)", 111), const Completion& completion = {});
// For calendar formats prec is the number of decimals on the seconds: et 0 with "ISOC" and 3 ends
// in 11:58:55.816, because ephemeris time is 64.184 s ahead of UTC at that epoch. Leap-second data
// must be loaded.
std::optional<std::string> et2utc(double et, const std::string& format, int prec, const std::string& caller = callerText("et2utc(et:format:prec:caller:completion:)", 112), const Completion& completion = {});
std::optional<std::string> sce2s(std::int32_t sc, double et, const std::string& caller = callerText("sce2s(sc:et:caller:completion:)", 113), const Completion& completion = {});
// Gives continuous encoded ticks, so a fraction of a tick is kept; sct2e is the way back.
double sce2c(std::int32_t sc, double et, const std::string& caller = callerText("sce2c(sc:et:caller:completion:)", 114), const Completion& completion = {});
double sct2e(std::int32_t sc, double sclkdp, const std::string& caller = callerText("sct2e(sc:sclkdp:caller:completion:)", 115), const Completion& completion = {});
// Encodes a clock text as ticks, while scs2e reads the same text but returns ephemeris seconds, so
// the two results must not be mixed.
double scencd(std::int32_t sc, const std::string& sclkch, const std::string& caller = callerText("scencd(sc:sclkch:caller:completion:)", 116), const Completion& completion = {});
double scs2e(std::int32_t sc, const std::string& sclkch, const std::string& caller = callerText("scs2e(sc:sclkch:caller:completion:)", 117), const Completion& completion = {});
// A Julian date in days, while ephemeris times count seconds from that epoch. The Julian date of
// et is j2000() + et / spd(), so an et of 43200 adds 0.5.
double j2000();
double spd();

// ---- States, elements and surface points -----------------------------------------
std::array<double, 6> spkez(SpiceObject target, double epoch, const std::string& frame, const std::string& abcorr, SpiceObject observer,
                            const std::string& caller = callerText("spkez(target:epoch:frame:abcorr:observer:caller:completion:)", 118), const Completion& completion = {});
std::array<double, 3> spkezp(SpiceObject target, double epoch, const std::string& frame, const std::string& abcorr, SpiceObject observer,
                             const std::string& caller = callerText("spkezp(target:epoch:frame:abcorr:observer:caller:completion:)", 119), const Completion& completion = {});
// The last two elements are et and mu, so the result, copied into a vector, is complete input for
// conics. The state must be relative to the body that mu belongs to.
std::array<double, 8> oscelt(const std::vector<double>& state, double et, double mu, const std::string& caller = callerText("oscelt(state:et:mu:caller:completion:)", 120), const Completion& completion = {});
// The et given here is the time to propagate to and may differ from the epoch stored in elts.
std::array<double, 6> conics(const std::vector<double>& elts, double et, const std::string& caller = callerText("conics(elts:et:caller:completion:)", 121), const Completion& completion = {});
struct SubpntResult {
    std::array<double, 3> point{};
    // With a light-time correction for received light this is et less the light time; without a
    // correction it equals et.
    double targetEpoch = 0;
    // Points from the observer to the surface point and is expressed in the requested body-fixed
    // frame.
    std::array<double, 3> surfaceVector{};
};
SubpntResult subpnt(SpiceSubpntMethod method, SpiceObject target, double et, SpiceFrame bodyFrame, SpiceAberationCorrection aberation, SpiceObject observer,
                    const std::string& caller = callerText("subpnt(method:target:et:bodyFrame:aberation:observer:caller:completion:)", 122), const Completion& completion = {});

// ---- Body constants and names ------------------------------------------------------
std::vector<double> bodvcd(std::int32_t bodyid, const std::string& item, const std::string& caller = callerText("bodvcd(bodyid:item:caller:completion:)", 123), const Completion& completion = {});
std::optional<std::int32_t> bodn2c(const std::string& name, const std::string& caller = callerText("bodn2c(name:caller:completion:)", 124), const Completion& completion = {});
std::optional<std::string> bodc2n(std::int32_t code, const std::string& caller = callerText("bodc2n(code:caller:completion:)", 125), const Completion& completion = {});
// Returns planetographic longitude and latitude in radians, then altitude in the unit of the
// radii. The body needs a known name and at least three radii, or the call throws.
std::array<double, 3> recpgr(std::int32_t bodyID, const std::vector<double>& rectan, const std::string& caller = callerText("recpgr(bodyID:rectan:caller:completion:)", 126), const Completion& completion = {});

// ---- Lock-only vector utilities ------------------------------------------------------
std::pair<std::array<double, 3>, double> unorm(const std::vector<double>& v);
// Inputs to these utilities may have any length: components past the third are dropped and absent
// ones count as zero, so vnorm of {3, 4} is 5.
double vnorm(const std::vector<double>& v);
// Swapping a and b reverses the result's sign. The length is kept here, while ucrss scales to unit
// length.
std::array<double, 3> vcrss(const std::vector<double>& a, const std::vector<double>& b);
std::array<double, 3> ucrss(const std::vector<double>& a, const std::vector<double>& b);
// The angle is in radians from 0 to pi, and is 0 if either vector is zero.
double vsep(const std::vector<double>& a, const std::vector<double>& b);
std::array<double, 3> reclat(const std::vector<double>& rectan);  // longitude, latitude, radius
std::array<double, 3> recrad(const std::vector<double>& rectan);  // right ascension, declination, range
std::array<double, 3> latrec(double radius, double longitude, double latitude);

// ---- Pointing and event searches ------------------------------------------------------
struct Orientation {
    // The default is all zeros, which is not a rotation; identity would be {0, 0, 0, 1}. SPICE
    // puts the scalar first, so its quaternions need reordering to fit this layout.
    std::array<double, 4> quaternion{};  // x, y, z, w
    double clockTime = 0;                 // encoded ticks of the pointing found
};
Orientation orientation(double at, SpiceObject of, SpiceFrame frame,
                        const std::string& caller = callerText("orientation(at:of:frame:caller:completion:)", 130), const Completion& completion = {});
// A geometry search steps through the time span by stepSize, so events shorter than the step or
// closer together than it can be missed.
std::vector<Interval> gfdist(SpiceObject target, SpiceObject observer, SpiceDistanceRelation relation, double reference, double adjust,
                             const std::vector<double>& during, SpiceAberationCorrection aberration, double stepSize,
                             const std::string& caller = callerText("gfdist(target:observer:relation:reference:adjust:during:aberration:stepSize:caller:completion:)", 131),
                             const Completion& completion = {});
// Front and back are ordered roles: the front body is the one that covers the back body, so
// swapping them asks a different question.
std::vector<Interval> gfoclt(SpiceOccultationType type, SpiceObject observer, SpiceObject frontBody, const SpiceBodyShape& frontBodyShape,
                             SpiceFrame frontBodyFrame, SpiceObject backBody, const SpiceBodyShape& backBodyShape, SpiceFrame backBodyFrame,
                             const std::vector<double>& during, SpiceAberationCorrection aberration, double stepSize,
                             const std::string& caller = callerText("gfoclt(type:observer:frontBody:frontBodyShape:frontBodyFrame:backBody:backBodyShape:backBodyFrame:during:aberration:stepSize:caller:completion:)", 132),
                             const Completion& completion = {});
std::vector<Interval> intervalList(int lower, int upper, const std::vector<double>& starts, const std::vector<double>& ends);

// The plain-interface routines behind the pointing query and the searches.
void ckgpQuaternion(std::int32_t instrument, double ticks, double tolerance, const char* frame, double* quaternion, double* clockOut, bool* found);
// Results leave through count, starts and ends, whose storage the caller provides. The signature
// carries no capacity, so both sides have to agree on it.
void gfdistIntervals(const char* target, const char* aberration, const char* observer, const char* relation, int* count, double* starts,
                     double* ends, double reference, double adjust, double step, double start, double end);
// start and end describe a single span, whereas gfoclt takes its times as a vector in during.
void gfocltIntervals(const char* type, const char* front, const char* frontShape, const char* frontFrame, const char* back,
                     const char* backShape, const char* backFrame, const char* aberration, const char* observer, int* count,
                     double* starts, double* ends, double step, double start, double end);

// ---- Limb and terminator points ------------------------------------------------------
std::vector<SpiceLimbPoint> limbpt(const SpiceLimbptMethod& method, SpiceObject target, double et, SpiceFrame fixref,
                                   SpiceAberationCorrection abcorr, SpiceAberrationLocus corloc, SpiceObject obsrvr,
                                   const std::array<double, 3>& refvec, double rolstp, int ncuts, double schstp, double soltol, int maxn,
                                   const std::string& caller = callerText("limbpt(method:target:et:fixref:abcorr:corloc:obsrvr:refvec:rolstp:ncuts:schstp:soltol:maxn:caller:completion:)", 140),
                                   const Completion& completion = {});
// Takes limbpt's parameters plus ilusrc, the light source. The cutting half-planes begin at the
// one containing refvec and advance by rolstp radians, ncuts in all: 12 cuts at about 0.5236 cover
// a full turn.
std::vector<SpiceLimbPoint> termpt(const TermptMethod& method, SpiceObject ilusrc, SpiceObject target, double et, SpiceFrame fixref,
                                   SpiceAberationCorrection abcorr, SpiceAberrationLocus corloc, SpiceObject obsrvr,
                                   const std::array<double, 3>& refvec, double rolstp, int ncuts, double schstp, double soltol, int maxn,
                                   const std::string& caller = callerText("termpt(method:ilusrc:target:et:fixref:abcorr:corloc:obsrvr:refvec:rolstp:ncuts:schstp:soltol:maxn:caller:completion:)", 141),
                                   const Completion& completion = {});

} // namespace Spice
