// The toolkit call protocol, the wrappers and the option texts.

#include "spice/Spice.hpp"

#include <cmath>

#include "Support/core/concurrency/Synchronized.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace Spice {
namespace tk = SpiceToolkit;

namespace {

// Walks the text one sequence at a time: the lead byte fixes how many continuation bytes follow,
// and those must start with the bits 10. For the bytes C3 A9, 0xC3 >> 5 is 6, so n is 1, and 0xA9
// >> 6 is 2, so the pair passes and i moves to 2. An empty string passes.
bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n;
        if (c < 0x80) n = 0;
        else if ((c >> 5) == 6) n = 1;
        else if ((c >> 4) == 14) n = 2;
        else if ((c >> 3) == 30) n = 3;
        else return false;
        // Index i + n is the last byte of the sequence, so this test has to come before the loop
        // reads it. A three-byte lead at index 0 of a two-byte string gives 2 >= 2 and is refused.
        if (i + n >= s.size() && n > 0) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n + 1;
    }
    return true;
}

std::optional<std::string> utf8(std::string s) {
    if (!validUtf8(s)) return std::nullopt;
    return s;
}

Support::Synchronized<SpiceObject>& spacecraftValue() {
    static Support::Synchronized<SpiceObject> value(SpiceObject::qorHost);
    return value;
}

// Zero-fills a short vector and cuts a long one: {1, 2} becomes {1, 2, 0} and {1, 2, 3, 4} becomes
// {1, 2, 3}.
std::vector<double> three(const std::vector<double>& v) {
    std::vector<double> out(v);
    out.resize(3, 0.0);
    return out;
}
tk::Vec3 vec(const std::vector<double>& v) {
    const auto t = three(v);
    return {t[0], t[1], t[2]};
}

// Two-way table between an enumeration and its toolkit texts. An enumerator's numeric value is its
// index, so the enumerators must run from zero without gaps and in the same order as the texts.
template <typename E, std::size_t N>
struct Texts {
    std::array<std::string, N> texts;
    const std::string& of(E v) const { return texts[static_cast<std::size_t>(v)]; }
    // Compares whole texts, letter case included: "CN" finds convergedNewtonianLT at index 2,
    // while "cn" finds nothing.
    std::optional<E> find(std::string_view t) const {
        for (std::size_t i = 0; i < N; ++i)
            if (texts[i] == t) return static_cast<E>(i);
        return std::nullopt;
    }
};
// Reordering the enumerators in Spice.hpp without the same change here would silently send the
// toolkit a different option.
const Texts<SpiceAberationCorrection, 5> aberationTexts{{"NONE", "LT", "CN", "XLT", "S"}};
const Texts<SpiceAberrationLocus, 2> locusTexts{{"CENTER", "ELLIPSOID LIMB"}};
const Texts<SpiceDistanceRelation, 7> relationTexts{{">", "=", "<", "ABSMAX", "ABSMIN", "LOCMAX", "LOCMIN"}};
const Texts<SpiceKernelType, 7> kernelTexts{{"SPK", "CK", "PCK", "EK", "TEXT", "META", "ALL"}};
const Texts<SpiceOccultationType, 4> occultationTexts{{"FULL", "ANNULAR", "PARTIAL", "ANY"}};
const Texts<SpiceSubpntMethod, 2> subpntTexts{{"Near point: ellipsoid", "Intercept: ellipsoid"}};
const Texts<TermptMethod::Shadow, 2> shadowTexts{{"UMBRAL", "PENUMBRAL"}};
const Texts<TermptMethod::CurveType, 2> curveTexts{{"TANGENT", "GUIDED"}};

} // namespace

// The returned references stay valid after the call, because they point into the tables, which
// last until the program ends.
const std::string& rawValue(SpiceAberationCorrection v) { return aberationTexts.of(v); }
const std::string& rawValue(SpiceAberrationLocus v) { return locusTexts.of(v); }
const std::string& rawValue(SpiceDistanceRelation v) { return relationTexts.of(v); }
const std::string& rawValue(SpiceKernelType v) { return kernelTexts.of(v); }
const std::string& rawValue(SpiceOccultationType v) { return occultationTexts.of(v); }
const std::string& rawValue(SpiceSubpntMethod v) { return subpntTexts.of(v); }
const std::string& rawValue(TermptMethod::Shadow v) { return shadowTexts.of(v); }
const std::string& rawValue(TermptMethod::CurveType v) { return curveTexts.of(v); }

template <> std::optional<SpiceAberationCorrection> fromRawValue(std::string_view t) { return aberationTexts.find(t); }
template <> std::optional<SpiceAberrationLocus> fromRawValue(std::string_view t) { return locusTexts.find(t); }
template <> std::optional<SpiceDistanceRelation> fromRawValue(std::string_view t) { return relationTexts.find(t); }
template <> std::optional<SpiceKernelType> fromRawValue(std::string_view t) { return kernelTexts.find(t); }
template <> std::optional<SpiceOccultationType> fromRawValue(std::string_view t) { return occultationTexts.find(t); }
template <> std::optional<SpiceSubpntMethod> fromRawValue(std::string_view t) { return subpntTexts.find(t); }
template <> std::optional<TermptMethod::Shadow> fromRawValue(std::string_view t) { return shadowTexts.find(t); }
template <> std::optional<TermptMethod::CurveType> fromRawValue(std::string_view t) { return curveTexts.find(t); }

// A DSK shape with surfaces "1, 2" gives "DSK/UNPRIORITIZED[/SURFACES = 1, 2]", brackets included;
// with an empty list the bracketed part is dropped.
std::string SpiceBodyShape::description() const {
    switch (kind) {
    case Kind::dsk: return surfaces.empty() ? "DSK/UNPRIORITIZED" : "DSK/UNPRIORITIZED[/SURFACES = " + surfaces + "]";
    case Kind::ellipsoid: return "ELLIPSOID";
    case Kind::point: return "POINT";
    }
    return "";
}

// The two DSK kinds splice surfaces into the text as it stands; the two ellipsoid kinds ignore it.
std::string SpiceLimbptMethod::methodText() const {
    switch (kind) {
    case Kind::tangent: return "TANGENT/DSK/UNPRIORITIZED[/SURFACES = " + surfaces + "]";
    case Kind::guided: return "GUIDED/DSK/UNPRIORITIZED[/SURFACES = " + surfaces + "]";
    case Kind::tangentEllipsoid: return "TANGENT/ELLIPSOID";
    case Kind::guidedEllipsoid: return "GUIDED/ELLIPSOID";
    }
    return "";
}

// The default method reads "umbral/tangent/ELLIPSOID"; its lower-case words differ from the
// upper-case texts that rawValue returns.
std::string TermptMethod::description() const {
    return std::string(shadow == Shadow::umbral ? "umbral" : "penumbral") + "/" +
           (curveType == CurveType::tangent ? "tangent" : "guided") + "/" + bodyShape.description();
}

// Recursive so that a thread holding it across several calls, or a completion run inside
// callToolkit, can enter another wrapper without deadlocking.
std::recursive_mutex& lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Read and written under the toolkit lock, so that a kernel set loaded as one
// step under that lock changes the spacecraft together with its kernels.
SpiceObject spacecraft() {
    std::lock_guard guard(lock());
    return spacecraftValue().read();
}
void setSpacecraft(SpiceObject object) {
    std::lock_guard guard(lock());
    spacecraftValue().write(object);
}

// "RETURN" makes a toolkit error set the failure flag and come back instead of ending the process,
// which callToolkit depends on; "NULL" keeps the toolkit from printing its messages.
void setErrorHandling() {
    std::lock_guard guard(lock());
    std::string action = "RETURN", device = "NULL";
    tk::erract("SET", action);
    tk::errdev("SET", device);
}

// For example, "furnsh(file:caller:completion:)" and 101 give
// "furnsh(file:caller:completion:).101".
std::string callerText(const char* signature, int location) { return std::string(signature) + "." + std::to_string(location); }

// Runs the call before returning, which is why the wrappers' lambdas may capture locals by
// reference. On failure the throw skips the wrapper's return, so a result's initial value does not
// reach the caller.
void callToolkit(const std::function<void()>& call, std::optional<double> et, const std::string& caller,
                 const Completion& completion) {
    std::unique_lock guard(lock());
    call();
    if (!tk::failed()) return;
    // The message has to be fetched before reset(), which clears it.
    std::string message = tk::getmsg("LONG");
    if (message.size() > 2046) message.resize(2046);
    // Comes after the cut because cutting by bytes can split a character: a two-byte character
    // starting at index 2045 loses its second byte, and then the whole message is replaced by the
    // fallback.
    if (!validUtf8(message)) message = "Failed to obtain error string";
    // Runs with the failure flag still set, so a wrapper called from it would report the old
    // failure as its own. A completion must not throw, because that would skip the reset.
    if (completion) completion();
    // Without this the flag would stay set and the next call through here would be taken as
    // failed.
    tk::reset();
    // Gives up this function's own hold; a thread that had already taken lock() further out still
    // owns it while the exception travels.
    guard.unlock();
    throw SpiceError(SpiceError::ErrorKind::spiceError, et, std::nullopt, message, caller);
}

void furnsh(const std::string& file, const std::string& caller, const Completion& completion) {
    callToolkit([&] { tk::furnsh(file); }, std::nullopt, caller, completion);
}
void unload(const std::string& file, const std::string& caller, const Completion& completion) {
    callToolkit([&] { tk::unload(file); }, std::nullopt, caller, completion);
}
void ldpool(const std::string& filename, const std::string& caller, const Completion& completion) {
    callToolkit([&] { tk::ldpool(filename); }, std::nullopt, caller, completion);
}
std::int32_t spklef(const std::string& file, const std::string& caller, const Completion& completion) {
    std::int32_t handle = -1;
    callToolkit([&] { handle = tk::spklef(file); }, std::nullopt, caller, completion);
    return handle;
}
void spkuef(std::int32_t handle, const std::string& caller, const Completion& completion) {
    callToolkit([&] { tk::spkuef(handle); }, std::nullopt, caller, completion);
}
std::int32_t pcklof(const std::string& file, const std::string& caller, const Completion& completion) {
    std::int32_t handle = -1;
    callToolkit([&] { handle = tk::pcklof(file); }, std::nullopt, caller, completion);
    return handle;
}
void pckuof(std::int32_t handle, const std::string& caller, const Completion& completion) {
    callToolkit([&] { tk::pckuof(handle); }, std::nullopt, caller, completion);
}
std::int32_t cklpf(const std::string& file, const std::string& caller, const Completion& completion) {
    std::int32_t handle = -1;
    callToolkit([&] { handle = tk::cklpf(file); }, std::nullopt, caller, completion);
    return handle;
}
void ckupf(std::int32_t handle, const std::string& caller, const Completion& completion) {
    callToolkit([&] { tk::ckupf(handle); }, std::nullopt, caller, completion);
}
int ktotal(SpiceKernelType kind, const std::string& caller, const Completion& completion) {
    int count = 0;
    callToolkit([&] { count = tk::ktotal(rawValue(kind)); }, std::nullopt, caller, completion);
    return count;
}

double utc2et(const std::string& utcstr, const std::string& caller, const Completion& completion) {
    double et = 0;
    callToolkit([&] { et = tk::utc2et(utcstr); }, std::nullopt, caller, completion);
    return et;
}
std::optional<std::string> et2utc(double et, const std::string& format, int prec, const std::string& caller, const Completion& completion) {
    std::string out;
    callToolkit([&] { out = tk::et2utc(et, format, prec); }, et, caller, completion);
    // The cut to 38 bytes precedes the UTF-8 check, so a character split by it yields an empty
    // optional; a toolkit failure throws instead.
    if (out.size() > 38) out.resize(38);
    return utf8(out);
}
std::optional<std::string> sce2s(std::int32_t sc, double et, const std::string& caller, const Completion& completion) {
    std::string out;
    callToolkit([&] { out = tk::sce2s(sc, et); }, et, caller, completion);
    if (out.size() > 38) out.resize(38);
    return utf8(out);
}
double sce2c(std::int32_t sc, double et, const std::string& caller, const Completion& completion) {
    double ticks = 0;
    callToolkit([&] { ticks = tk::sce2c(sc, et); }, et, caller, completion);
    return ticks;
}
double sct2e(std::int32_t sc, double sclkdp, const std::string& caller, const Completion& completion) {
    double et = 0;
    callToolkit([&] { et = tk::sct2e(sc, sclkdp); }, std::nullopt, caller, completion);
    return et;
}
namespace {
// Shared path for two readings of the same clock text: toEt selects ephemeris seconds, otherwise
// the result is encoded ticks.
double clockText(bool toEt, std::int32_t sc, const std::string& text, const std::string& caller, const Completion& completion) {
    double out = 0;
    callToolkit([&] { out = toEt ? tk::scs2e(sc, text) : tk::scencd(sc, text); }, std::nullopt, caller, completion);
    return out;
}
} // namespace
double scencd(std::int32_t sc, const std::string& sclkch, const std::string& caller, const Completion& completion) {
    return clockText(false, sc, sclkch, caller, completion);
}
double scs2e(std::int32_t sc, const std::string& sclkch, const std::string& caller, const Completion& completion) {
    return clockText(true, sc, sclkch, caller, completion);
}
double j2000() {
    std::lock_guard guard(lock());
    return tk::j2000();
}
double spd() {
    std::lock_guard guard(lock());
    return tk::spd();
}

std::array<double, 6> spkez(SpiceObject target, double epoch, const std::string& frame, const std::string& abcorr,
                            SpiceObject observer, const std::string& caller, const Completion& completion) {
    std::array<double, 6> state{};
    const int t = target.spiceId(), o = observer.spiceId();
    callToolkit([&] {
        double lt = 0;
        state = tk::spkez(t, epoch, frame, abcorr, o, lt);
    }, epoch, caller, completion);
    return state;
}
std::array<double, 3> spkezp(SpiceObject target, double epoch, const std::string& frame, const std::string& abcorr,
                             SpiceObject observer, const std::string& caller, const Completion& completion) {
    std::array<double, 3> position{};
    const int t = target.spiceId(), o = observer.spiceId();
    callToolkit([&] {
        double lt = 0;
        position = tk::spkezp(t, epoch, frame, abcorr, o, lt);
    }, epoch, caller, completion);
    return position;
}
std::array<double, 8> oscelt(const std::vector<double>& state, double et, double mu, const std::string& caller, const Completion& completion) {
    std::array<double, 8> elements{};
    tk::State s{};
    // Copies at most six numbers into a zeroed state: a shorter list leaves the rest zero, and
    // extra numbers are ignored.
    for (std::size_t i = 0; i < 6 && i < state.size(); ++i) s[i] = state[i];
    callToolkit([&] { elements = tk::oscelt(s, et, mu); }, et, caller, completion);
    return elements;
}
std::array<double, 6> conics(const std::vector<double>& elts, double et, const std::string& caller, const Completion& completion) {
    std::array<double, 6> state{};
    std::array<double, 8> e{};
    // Elements 6 and 7 are the epoch and the gravitational parameter in SPICE's element set, so a
    // list of six leaves both at zero.
    for (std::size_t i = 0; i < 8 && i < elts.size(); ++i) e[i] = elts[i];
    callToolkit([&] { state = tk::conics(e, et); }, et, caller, completion);
    return state;
}
SubpntResult subpnt(SpiceSubpntMethod method, SpiceObject target, double et, SpiceFrame bodyFrame, SpiceAberationCorrection aberation,
                    SpiceObject observer, const std::string& caller, const Completion& completion) {
    SubpntResult r;
    const std::string t = std::to_string(target.spiceId()), o = std::to_string(observer.spiceId());
    callToolkit([&] {
        const auto p = tk::subpnt(rawValue(method), t, et, bodyFrame.name(), rawValue(aberation), o);
        r.point = p.spoint;
        r.targetEpoch = p.trgepc;
        r.surfaceVector = p.srfvec;
    }, et, caller, completion);
    return r;
}

std::vector<double> bodvcd(std::int32_t bodyid, const std::string& item, const std::string& caller, const Completion& completion) {
    std::vector<double> values;
    callToolkit([&] { values = tk::bodvcd(bodyid, item, 8); }, std::nullopt, caller, completion);
    return values;
}
// An unknown name comes back as an empty optional without a toolkit error, so nothing is thrown
// for it.
std::optional<std::int32_t> bodn2c(const std::string& name, const std::string& caller, const Completion& completion) {
    std::optional<int> code;
    callToolkit([&] { code = tk::bodn2c(name); }, std::nullopt, caller, completion);
    return code;
}
// Two cases give an empty optional: the code has no name, or the name, cut to 1022 bytes, is not
// valid UTF-8.
std::optional<std::string> bodc2n(std::int32_t code, const std::string& caller, const Completion& completion) {
    std::optional<std::string> name;
    callToolkit([&] { name = tk::bodc2n(code); }, std::nullopt, caller, completion);
    if (!name) return std::nullopt;
    if (name->size() > 1022) name->resize(1022);
    return utf8(*name);
}
std::array<double, 3> recpgr(std::int32_t bodyID, const std::vector<double>& rectan, const std::string& caller, const Completion& completion) {
    const auto name = bodc2n(bodyID, callerText("bodc2n(code:caller:completion:)", 125), completion);
    if (!name) {
        // callToolkit treats a missing name as success and has run no completion, so it is run
        // here, before the reset and the throw.
        if (completion) completion();
        {
            std::lock_guard guard(lock());
            tk::reset();
        }
        throw SpiceError(SpiceError::ErrorKind::spiceError, std::nullopt, std::nullopt, "Undefined body ID " + std::to_string(bodyID), caller);
    }
    const auto radii = bodvcd(bodyID, "RADII");
    if (radii.size() < 3)
        throw SpiceError(SpiceError::ErrorKind::spiceError, std::nullopt, std::nullopt,
                         "The body " + std::to_string(bodyID) + " has fewer than three radii", caller);
    // The first radius serves as equatorial and the third as polar. With 100 and 90 the flattening
    // passed on is (100 - 90) / 100 = 0.1; a sphere gives 0.
    const double re = radii[0], rp = radii[2];
    std::array<double, 3> out{};
    callToolkit([&] { out = tk::recpgr(*name, vec(rectan), re, (re - rp) / re); }, std::nullopt, caller, completion);
    return out;
}

std::pair<std::array<double, 3>, double> unorm(const std::vector<double>& v) {
    std::lock_guard guard(lock());
    double m = 0;
    const auto u = tk::unorm(vec(v), m);
    return {u, m};
}
double vnorm(const std::vector<double>& v) {
    std::lock_guard guard(lock());
    return tk::vnorm(vec(v));
}
std::array<double, 3> vcrss(const std::vector<double>& a, const std::vector<double>& b) {
    std::lock_guard guard(lock());
    return tk::vcrss(vec(a), vec(b));
}
std::array<double, 3> ucrss(const std::vector<double>& a, const std::vector<double>& b) {
    std::lock_guard guard(lock());
    return tk::ucrss(vec(a), vec(b));
}
double vsep(const std::vector<double>& a, const std::vector<double>& b) {
    std::lock_guard guard(lock());
    return tk::vsep(vec(a), vec(b));
}
std::array<double, 3> reclat(const std::vector<double>& rectan) {
    std::lock_guard guard(lock());
    const auto r = tk::reclat(vec(rectan));
    // The toolkit gives radius, longitude, latitude, and the radius is moved to the end: {0, 2, 0}
    // comes back as {pi/2, 0, 2}.
    return {r[1], r[2], r[0]};
}
std::array<double, 3> recrad(const std::vector<double>& rectan) {
    std::lock_guard guard(lock());
    const auto r = tk::recrad(vec(rectan));
    // Right ascension runs from 0 to 2 pi, whereas reclat's longitude runs from -pi to pi: {0, -1,
    // 0} gives 3 pi/2 here and -pi/2 there.
    return {r[1], r[2], r[0]};
}
// Takes the radius first, unlike reclat's result r, so the way back is latrec(r[2], r[0], r[1]).
std::array<double, 3> latrec(double radius, double longitude, double latitude) {
    std::lock_guard guard(lock());
    return tk::latrec(radius, longitude, latitude);
}

} // namespace Spice
