#pragma once
// Corvale's reader of SPICE kernels: the routines of the SPICE toolkit that the
// geometry wrapper calls, with the toolkit's documented semantics and its error
// protocol (a failure flag, short and long messages, reset). Kernels are outside
// input: every byte read from them is bounds-checked and a damaged kernel is
// refused with a SPICE error, never read past its end.
//
// Error protocol. A routine that fails sets the failure flag and keeps the
// first failure's messages; while the flag is set (error action "RETURN"),
// routines return at once without doing anything, until reset() clears it.
// The toolkit keeps process-wide state and guards it with a recursive mutex of
// its own; callers that need a call and its failure check to be one step (the
// wrapper) hold their own lock around both.
//
// Units: km, km/s, radians, TDB seconds past J2000 (ephemeris time), encoded
// spacecraft clock ticks, as the toolkit uses them.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SpiceToolkit {

using Vec3 = std::array<double, 3>;
using State = std::array<double, 6>;
using Mat3 = std::array<std::array<double, 3>, 3>;

// ---- Error handling ------------------------------------------------------
void erract(std::string_view op, std::string& action);   // op "GET" or "SET"
void errdev(std::string_view op, std::string& device);   // op "GET" or "SET"
bool failed();
std::string getmsg(std::string_view option);              // "SHORT", "LONG" or "EXPLAIN"
void reset();
// Raises a failure as the toolkit does (for routines of the caller's own that
// follow the protocol).
void setmsg(std::string_view longMessage);
void sigerr(std::string_view shortMessage);

// ---- Kernels --------------------------------------------------------------
void furnsh(const std::string& file);
void unload(const std::string& file);
void ldpool(const std::string& file);
void clpool();
// Unloads every kernel and clears the kernel pool.
void kclear();
int spklef(const std::string& file);
void spkuef(int handle);
int pcklof(const std::string& file);
void pckuof(int handle);
int cklpf(const std::string& file);
void ckupf(int handle);
int ktotal(std::string_view kind);  // "SPK", "CK", "PCK", "EK", "TEXT", "META", "ALL"

// Kernel-pool access.
std::optional<std::vector<double>> gdpool(std::string_view name);
std::optional<std::vector<std::string>> gcpool(std::string_view name);
void pdpool(const std::string& name, const std::vector<double>& values);
void pcpool(const std::string& name, const std::vector<std::string>& values);
// The pool's variables as they are now, and putting them back: what undoes the
// text kernels of a series of loads that failed part-way (text kernels loaded
// with ldpool are not recorded, so unload cannot take them out).
struct PoolSnapshot;
std::shared_ptr<const PoolSnapshot> savePool();
void restorePool(const PoolSnapshot& snapshot);

// ---- Time -----------------------------------------------------------------
double j2000();  // 2451545.0
double spd();    // 86400.0
double utc2et(std::string_view utc);
std::string et2utc(double et, std::string_view format, int prec);
std::string sce2s(int sc, double et);
double sce2c(int sc, double et);
double sct2e(int sc, double sclkdp);
double scencd(int sc, std::string_view sclkch);
double scs2e(int sc, std::string_view sclkch);
std::string scdecd(int sc, double sclkdp);

// ---- Bodies and constants --------------------------------------------------
std::optional<int> bodn2c(std::string_view name);
std::optional<std::string> bodc2n(int code);
// Values of BODY<id>_<item>; more than maxn values is an error.
std::vector<double> bodvcd(int bodyid, std::string_view item, int maxn);

// ---- Ephemerides and frames ------------------------------------------------
State spkez(int target, double et, std::string_view ref, std::string_view abcorr, int observer, double& lt);
Vec3 spkezp(int target, double et, std::string_view ref, std::string_view abcorr, int observer, double& lt);
std::optional<int> namfrm(std::string_view name);
std::optional<std::string> frmnam(int frameId);
Mat3 pxform(std::string_view from, std::string_view to, double et);
std::array<std::array<double, 6>, 6> sxform(std::string_view from, std::string_view to, double et);

// ---- Pointing ----------------------------------------------------------------
bool ckgp(int inst, double sclkdp, double tol, std::string_view ref, Mat3& cmat, double& clkout);
std::array<double, 4> m2q(const Mat3& m);  // scalar first
Mat3 q2m(const std::array<double, 4>& q);

// ---- Orbits ------------------------------------------------------------------
std::array<double, 8> oscelt(const State& state, double et, double mu);
State conics(const std::array<double, 8>& elts, double et);

// ---- Surfaces ----------------------------------------------------------------
struct SubPoint {
    Vec3 spoint{};
    double trgepc = 0;
    Vec3 srfvec{};
};
SubPoint subpnt(std::string_view method, std::string_view target, double et, std::string_view fixref,
                std::string_view abcorr, std::string_view observer);
struct SurfacePoints {
    std::vector<int> npts;
    std::vector<Vec3> points;
    std::vector<double> epochs;
    std::vector<Vec3> vectors;
};
SurfacePoints limbpt(std::string_view method, std::string_view target, double et, std::string_view fixref,
                     std::string_view abcorr, std::string_view corloc, std::string_view observer, const Vec3& refvec,
                     double rolstp, int ncuts, double schstp, double soltol, int maxn);
SurfacePoints termpt(std::string_view method, std::string_view ilusrc, std::string_view target, double et,
                     std::string_view fixref, std::string_view abcorr, std::string_view corloc,
                     std::string_view observer, const Vec3& refvec, double rolstp, int ncuts, double schstp,
                     double soltol, int maxn);
Vec3 recpgr(std::string_view body, const Vec3& rectan, double re, double f);
Vec3 recgeo(const Vec3& rectan, double re, double f);  // lon, lat, alt

// ---- Vectors -------------------------------------------------------------------
Vec3 unorm(const Vec3& v, double& vmag);
double vnorm(const Vec3& v);
Vec3 vcrss(const Vec3& a, const Vec3& b);
Vec3 ucrss(const Vec3& a, const Vec3& b);
double vsep(const Vec3& a, const Vec3& b);
Vec3 reclat(const Vec3& rectan);  // radius, longitude, latitude
Vec3 recrad(const Vec3& rectan);  // range, right ascension, declination
Vec3 latrec(double radius, double lon, double lat);

// ---- Windows and the geometry finder ---------------------------------------
// A window of the toolkit: ordered, disjoint intervals as a flat list of
// endpoints, with a fixed capacity (number of endpoints).
struct Window {
    explicit Window(std::size_t capacity = 0) : capacity(capacity) {}
    std::size_t capacity;
    std::vector<double> endpoints;
};
int wncard(const Window& window);
void wnfetd(const Window& window, int n, double& left, double& right);
void wninsd(double left, double right, Window& window);
void wnfltd(double small, Window& window);
void gfdist(std::string_view target, std::string_view abcorr, std::string_view obsrvr, std::string_view relate,
            double refval, double adjust, double step, int nintvls, const Window& cnfine, Window& result);
void gfoclt(std::string_view occtyp, std::string_view front, std::string_view fshape, std::string_view fframe,
            std::string_view back, std::string_view bshape, std::string_view bframe, std::string_view abcorr,
            std::string_view obsrvr, double step, const Window& cnfine, Window& result);

} // namespace SpiceToolkit
