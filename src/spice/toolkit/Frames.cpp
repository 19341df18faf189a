// Reference frames: the built-in inertial frames, IAU body-fixed frames from
// text PCK constants, binary PCK frames, and the TK and CK frames of frames
// kernels. Rotations are chained through J2000.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "spice/toolkit/Internal.hpp"
#include "spice/toolkit/NumberText.hpp"

namespace SpiceToolkit {
namespace detail {

Mat3 identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// The product a * b applies b first and a second when it multiplies a vector; the rotation chains
// below depend on that order.
Mat3 mxm(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

Mat3 transpose(const Mat3& a) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[j][i];
    return r;
}

// Turns the coordinate axes, not the vector: a quarter turn about axis 3 takes (1, 0, 0) to (0,
// -1, 0). The angle is in radians, and an axis other than 1 or 2 is treated as 3, so callers check
// the axis first.
Mat3 rotationAbout(int axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case 1: return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
    case 2: return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
    default: return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
    }
}

namespace {

constexpr double arcsec = pi / 180.0 / 3600.0;
constexpr double degree = pi / 180.0;

struct Inertial {
    int id;
    const char* name;
};
// An id listed here needs its own case in inertialFromJ2000, whose default is the identity and
// would raise no error.
const Inertial inertialFrames[] = {{1, "J2000"},     {2, "B1950"},       {3, "FK4"},        {13, "GALACTIC"},
                                   {16, "MARSIAU"}, {17, "ECLIPJ2000"}, {18, "ECLIPB1950"}};

// Vectors of J2000 to the inertial frame.
Mat3 inertialFromJ2000(int id) {
    const Mat3 b1950 = mxm(mxm(rotationAbout(3, 1152.84248596724 * arcsec), rotationAbout(2, -1002.26108439117 * arcsec)),
                           rotationAbout(3, 1153.04066200330 * arcsec));
    // FK4 is reached by a further turn of the B1950 axes about axis 3, which is why b1950 is the
    // factor on the right and acts first.
    const Mat3 fk4 = mxm(rotationAbout(3, 0.525 * arcsec), b1950);
    switch (id) {
    case 1: return identity();
    case 2: return b1950;
    case 3: return fk4;
    case 13:
        // The three turns start from FK4 axes, so a vector goes from J2000 to B1950, to FK4 and
        // then to the galactic axes.
        return mxm(mxm(mxm(rotationAbout(3, 327.0 * degree), rotationAbout(1, 62.6 * degree)),
                       rotationAbout(3, 282.25 * degree)),
                   fk4);
    case 16: return mxm(rotationAbout(1, (90.0 - 52.886) * degree), rotationAbout(3, (90.0 + 317.681) * degree));
    case 17: return rotationAbout(1, 84381.448 * arcsec);
    case 18: return mxm(rotationAbout(1, 84404.836 * arcsec), b1950);
    default: return identity();
    }
}

// Built-in frame codes of the IAU frames of the major bodies.
const std::unordered_map<int, int>& iauFrameIds() {
    // frameById searches this table backwards by frame id, so two bodies must not share one id.
    static const std::unordered_map<int, int> ids = {
        {10, 10010},  {199, 10011}, {299, 10012}, {399, 10013}, {499, 10014}, {599, 10015}, {699, 10016},
        {799, 10017}, {899, 10018}, {999, 10019}, {301, 10020}, {401, 10021}, {402, 10022}, {501, 10023},
        {502, 10024}, {503, 10025}, {504, 10026}};
    return ids;
}

int iauFrameId(int body) {
    const auto& ids = iauFrameIds();
    auto it = ids.find(body);
    // Bodies without a table entry get an id computed from their code, for example 602 gives
    // 100000602. frameById undoes this by subtracting the same offset, so the two must change
    // together.
    return it != ids.end() ? it->second : 100000000 + body;
}

// Resolves IAU_ names through the built-in body names, not through a frame definition in the
// kernel pool. The caller passes the name already in upper case. The class id and the centre are
// both the body code, which textPck later uses to find the constants.
std::optional<FrameInfo> iauFrame(const std::string& name) {
    if (name.rfind("IAU_", 0) != 0 || name.size() <= 4) return std::nullopt;
    std::string bodyName = name.substr(4);
    auto code = builtInBodyCode(normalizeName(bodyName));
    // The name is tried as written first and then with underscores turned into spaces, since a
    // frame name joins the words of a body name with underscores.
    if (!code) {
        std::string spaced = bodyName;
        for (auto& c : spaced)
            if (c == '_') c = ' ';
        code = builtInBodyCode(normalizeName(spaced));
    }
    if (!code) return std::nullopt;
    return FrameInfo{iauFrameId(*code), name, 2, *code, *code};
}

// A frame's CENTER may be given as a number or as a body name, so both forms are accepted; a
// variable without values raises an error.
int numberOrBody(const PoolVariable& v) {
    if (v.numeric && !v.numbers.empty()) return static_cast<int>(v.numbers[0]);
    if (!v.numeric && !v.strings.empty()) return bodyCode(v.strings[0]);
    fail("SPICE(INVALIDFRAMEDEF)", "A frame definition holds an empty value.");
}

// Returns nothing when FRAME_<id>_NAME is absent, so that callers can go on to the built-in
// frames. Once that name exists, a missing or wrongly typed CLASS, CLASS_ID or CENTER is an error
// and not a reason to look elsewhere.
std::optional<FrameInfo> pooledFrame(int id) {
    const std::string prefix = "FRAME_" + std::to_string(id) + "_";
    const auto* name = poolVariable(prefix + "NAME");
    if (!name) return std::nullopt;
    const auto* cls = poolVariable(prefix + "CLASS");
    const auto* clsId = poolVariable(prefix + "CLASS_ID");
    const auto* center = poolVariable(prefix + "CENTER");
    if (name->numeric || name->strings.empty() || !cls || !cls->numeric || cls->numbers.empty() || !clsId ||
        !clsId->numeric || clsId->numbers.empty() || !center)
        fail("SPICE(INCOMPLETEFRAME)", "The frame " + std::to_string(id) + " is defined incompletely in the kernel pool.");
    FrameInfo info;
    info.id = id;
    info.name = upper(trim(name->strings[0]));
    info.frameClass = static_cast<int>(cls->numbers[0]);
    info.classId = static_cast<int>(clsId->numbers[0]);
    info.center = numberOrBody(*center);
    return info;
}

} // namespace

std::optional<FrameInfo> frameByName(std::string_view input) {
    const std::string name = upper(trim(input));
    // The built-in inertial frames cannot be redefined.
    for (const auto& f : inertialFrames)
        if (name == f.name) return FrameInfo{f.id, f.name, 1, f.id, 0};
    // The lookup takes two steps: FRAME_<name> gives the id, and pooledFrame then reads the
    // definition stored under that id. If the second step finds no name, the search goes on with
    // the built-in frames.
    if (const auto* v = poolVariable("FRAME_" + name); v && v->numeric && !v->numbers.empty())
        if (auto f = pooledFrame(static_cast<int>(v->numbers[0]))) return f;
    // The frame id 13000 and the class id 3000 differ: rotationAt looks up orientation data by the
    // class id. Because the pool is asked first, a loaded frame kernel can replace this
    // definition.
    if (name == "ITRF93") return FrameInfo{13000, "ITRF93", 2, 3000, 399};
    return iauFrame(name);
}

// The reverse lookup used while frames are chained, where relative frames are known by id. It must
// give the same class, class id and centre as frameByName for the built-in frames, or a frame
// would behave differently by name and by id.
std::optional<FrameInfo> frameById(int id) {
    if (auto f = pooledFrame(id)) return f;
    for (const auto& f : inertialFrames)
        if (id == f.id) return FrameInfo{f.id, f.name, 1, f.id, 0};
    if (id == 13000) return FrameInfo{13000, "ITRF93", 2, 3000, 399};
    // Zero marks that no body was found, either because the id is below the computed range and not
    // in the table or because the subtraction gives zero.
    int body = 0;
    if (id >= 100000000)
        body = id - 100000000;
    else
        for (const auto& [b, fid] : iauFrameIds())
            if (fid == id) body = b;
    if (body == 0) return std::nullopt;
    // The name is rebuilt from the built-in body name, so an id in the computed range whose body
    // has no such name is not recognized.
    auto name = builtInBodyName(body);
    if (!name) return std::nullopt;
    std::string n = "IAU_" + *name;
    for (auto& c : n)
        if (c == ' ') c = '_';
    return FrameInfo{id, n, 2, body, body};
}

namespace {

[[noreturn]] void noFrame(int id) {
    fail("SPICE(UNKNOWNFRAME)", "The frame with ID code " + std::to_string(id) + " is not recognized.");
}

// Missing and non-numeric variables both come back empty. textPck treats that as an error for the
// pole and the prime meridian, but as no correction for the nutation terms.
std::vector<double> bodyTerms(int body, const char* item) {
    const auto* v = poolVariable("BODY" + std::to_string(body) + "_" + item);
    if (!v || !v->numeric) return {};
    return v->numbers;
}

// Vectors of the body-fixed frame of `body` to J2000, from text PCK constants.
Mat3 textPck(int body, double et, const std::string& frameName) {
    auto ra = bodyTerms(body, "POLE_RA");
    auto dec = bodyTerms(body, "POLE_DEC");
    auto pm = bodyTerms(body, "PM");
    if (ra.empty() || dec.empty() || pm.empty())
        fail("SPICE(FRAMEDATANOTFOUND)", "The data describing the frame " + frameName + " (body " + std::to_string(body) +
                                             ") have not been loaded: POLE_RA, POLE_DEC or PM is missing.");
    // Padding with zeros lets the quadratics below read three coefficients: a POLE_RA of two
    // values simply has no quadratic term. Coefficients beyond the third are not used.
    ra.resize(std::max<std::size_t>(ra.size(), 3), 0.0);
    dec.resize(std::max<std::size_t>(dec.size(), 3), 0.0);
    pm.resize(std::max<std::size_t>(pm.size(), 3), 0.0);
    // The pole polynomials run in centuries t, the prime meridian in days d, so the two must not
    // be exchanged: d = 36525 is t = 1.
    const double d = et / secondsPerDay;
    const double t = d / 36525.0;
    double alpha = ra[0] + t * (ra[1] + t * ra[2]);
    double delta = dec[0] + t * (dec[1] + t * dec[2]);
    double w = pm[0] + d * (pm[1] + d * pm[2]);
    const auto nra = bodyTerms(body, "NUT_PREC_RA");
    const auto ndec = bodyTerms(body, "NUT_PREC_DEC");
    const auto npm = bodyTerms(body, "NUT_PREC_PM");
    if (!nra.empty() || !ndec.empty() || !npm.empty()) {
        // Nutation angles are stored under the planetary system, not the single body: 301 and 399
        // both give 3, 501 gives 5. Codes up to 10 and from 1000 on are used unchanged.
        const int system = (body > 10 && body < 1000) ? body / 100 : body;
        const auto angles = bodyTerms(system, "NUT_PREC_ANGLES");
        const auto degreeTerms = bodyTerms(system, "MAX_PHASE_DEGREE");
        // The number of coefficients for an angle is its highest power of t plus one: a degree of
        // 3 means four values, and without the variable the angles are linear, with two.
        const int perAngle = degreeTerms.empty() ? 2 : static_cast<int>(degreeTerms[0]) + 1;
        if (perAngle < 2 || perAngle > 4) fail("SPICE(BADPHASEDEGREE)", "The phase degree of body " + std::to_string(system) + " is out of range.");
        // Integer division leaves out an incomplete group at the end, so seven values at two per
        // angle count as three angles.
        const std::size_t count = angles.size() / perAngle;
        // Evaluates angle i in rising powers of t and returns radians. With two values per angle,
        // theta(2) is angles[4] + angles[5] * t. It makes no range check, which is why the needed
        // count is compared with the available one before it is used.
        auto theta = [&](std::size_t i) {
            double v = 0, tp = 1;
            for (int k = 0; k < perAngle; ++k, tp *= t) v += angles[i * perAngle + k] * tp;
            return v * degree;
        };
        const std::size_t needed = std::max({nra.size(), ndec.size(), npm.size()});
        if (needed > count)
            fail("SPICE(INSUFFICIENTANGLES)", "Body " + std::to_string(body) + " has more nutation terms than BODY" +
                                                  std::to_string(system) + "_NUT_PREC_ANGLES angles.");
        // Right ascension and the prime meridian take sines while declination takes cosines. The
        // corrections are in degrees, like the polynomials they are added to.
        for (std::size_t i = 0; i < nra.size(); ++i) alpha += nra[i] * std::sin(theta(i));
        for (std::size_t i = 0; i < ndec.size(); ++i) delta += ndec[i] * std::cos(theta(i));
        for (std::size_t i = 0; i < npm.size(); ++i) w += npm[i] * std::sin(theta(i));
    }
    // This product takes J2000 vectors to the body-fixed frame: the first two turns bring axis 3
    // onto the pole at (alpha, delta), and the last turns by w about it. The transpose below
    // reverses the direction, which works because the inverse of a rotation is its transpose.
    const Mat3 m = mxm(mxm(rotationAbout(3, w * degree), rotationAbout(1, (90.0 - delta) * degree)),
                       rotationAbout(3, (90.0 + alpha) * degree));
    Mat3 base = transpose(m);
    const auto* refFrame = poolVariable("BODY" + std::to_string(body) + "_CONSTANTS_REF_FRAME");
    // When the constants refer to another inertial frame, m starts from that frame instead of
    // J2000, so the way from it to J2000 is multiplied on the left and applied last.
    if (refFrame && refFrame->numeric && !refFrame->numbers.empty() && refFrame->numbers[0] != 1) {
        const int inertial = static_cast<int>(refFrame->numbers[0]);
        base = mxm(transpose(inertialFromJ2000(inertial)), base);
    }
    return base;
}

// Returns the fixed matrix of a TK frame and sets `relative` to the id of the frame it is given
// against. rotationAt applies the matrix first and then goes on from `relative` towards J2000.
Mat3 tkMatrix(const FrameInfo& f, int& relative) {
    auto lookup = [&](const std::string& item) -> const PoolVariable* {
        // The keyword with the class id wins over the one with the frame name. The choice is made
        // for each item, so one definition may mix both forms.
        if (const auto* v = poolVariable("TKFRAME_" + std::to_string(f.classId) + "_" + item)) return v;
        return poolVariable("TKFRAME_" + f.name + "_" + item);
    };
    const auto* rel = lookup("RELATIVE");
    const auto* spec = lookup("SPEC");
    if (!rel || rel->numeric || rel->strings.empty() || !spec || spec->numeric || spec->strings.empty())
        fail("SPICE(INCOMPLETEFRAME)", "The TK frame " + f.name + " has no RELATIVE frame or SPEC.");
    auto base = frameByName(rel->strings[0]);
    if (!base) fail("SPICE(UNKNOWNFRAME)", "The frame " + rel->strings[0] + ", to which " + f.name + " is relative, is not known.");
    relative = base->id;
    const std::string how = upper(trim(spec->strings[0]));
    if (how == "MATRIX") {
        const auto* m = lookup("MATRIX");
        if (!m || !m->numeric || m->numbers.size() != 9) fail("SPICE(BADMATRIX)", "The TK frame " + f.name + " needs nine MATRIX values.");
        Mat3 r{};  // columns given in order; frame to relative
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) r[row][c] = m->numbers[c * 3 + row];
        return r;
    }
    if (how == "ANGLES") {
        const auto* a = lookup("ANGLES");
        const auto* ax = lookup("AXES");
        const auto* un = lookup("UNITS");
        if (!a || !ax || !un || !a->numeric || !ax->numeric || un->numeric || a->numbers.size() != 3 ||
            ax->numbers.size() != 3 || un->strings.empty())
            fail("SPICE(INCOMPLETEFRAME)", "The TK frame " + f.name + " needs three ANGLES, AXES and UNITS.");
        const std::string u = upper(trim(un->strings[0]));
        // The factor turns the given unit into radians. Unknown units stop here, so the initial
        // zero is not used as a factor.
        double factor = 0;
        if (u == "DEGREES") factor = degree;
        else if (u == "RADIANS") factor = 1.0;
        else if (u == "ARCSECONDS") factor = arcsec;
        else if (u == "ARCMINUTES") factor = arcsec * 60;
        else fail("SPICE(BADUNITS)", "The TK frame " + f.name + " uses unknown UNITS " + u + ".");
        Mat3 m = identity();
        for (int i = 0; i < 3; ++i) {
            const int axis = static_cast<int>(ax->numbers[i]);
            if (axis < 1 || axis > 3) fail("SPICE(BADAXIS)", "The TK frame " + f.name + " names an axis outside 1 to 3.");
            m = mxm(rotationAbout(axis, a->numbers[i] * factor), m);
        }
        return transpose(m);
    }
    if (how == "QUATERNION") {
        const auto* q = lookup("Q");
        if (!q || !q->numeric || q->numbers.size() != 4) fail("SPICE(INCOMPLETEFRAME)", "The TK frame " + f.name + " needs four Q values.");
        const Mat3 m = q2m({q->numbers[0], q->numbers[1], q->numbers[2], q->numbers[3]});
        return transpose(m);
    }
    fail("SPICE(NOTSUPPORTED)", "The TK frame specification " + how + " of " + f.name + " is not supported.");
}

Mat3 rotationAt(int frame, double et, int depth);

// Vectors of `frame` to J2000 at et.
Mat3 rotationAt(int frame, double et, int depth) {
    // A frame defined relative to itself, directly or through others, would recurse without end;
    // the depth limit turns that into an error.
    if (depth > 20) fail("SPICE(FRAMECHAINTOOLONG)", "The chain of frames from " + std::to_string(frame) + " to J2000 is too long or circular.");
    // J2000 ends the recursion, and it is answered before the frame lookup.
    if (frame == 1) return identity();
    const auto f = frameById(frame);
    if (!f) noFrame(frame);
    switch (f->frameClass) {
    case 1: return transpose(inertialFromJ2000(f->classId));
    case 2: {
        double angles[6];
        int base = 1;
        // Binary PCK data take precedence; the text constants are used when pckAngles finds
        // nothing for this class id and time. Its angles go into the rotations without a factor,
        // so they must be radians.
        if (pckAngles(f->classId, et, angles, base)) {
            const Mat3 m = mxm(mxm(rotationAbout(3, angles[2]), rotationAbout(1, angles[1])), rotationAbout(3, angles[0]));
            // The transposed matrix brings the vector to the base frame, and the recursive call
            // carries it on to J2000. The data may refer to a base other than J2000, so this step
            // cannot be left out.
            return mxm(rotationAt(base, et, depth + 1), transpose(m));
        }
        return textPck(f->classId, et, f->name);
    }
    case 3: {
        Mat3 c{};
        int base = 1;
        // Without pointing at this time there is no fallback as there is for class 2, so the
        // lookup ends with an error.
        if (!ckRotation(f->classId, et, c, base))
            fail("SPICE(NOFRAMECONNECT)", "At epoch " + fixedText(et, 6) + " there is no pointing for the CK frame " +
                                              f->name + " in the loaded C-kernels.");
        return mxm(rotationAt(base, et, depth + 1), transpose(c));
    }
    case 4: {
        int relative = 1;
        const Mat3 m = tkMatrix(*f, relative);
        return mxm(rotationAt(relative, et, depth + 1), m);
    }
    default:
        fail("SPICE(NOTSUPPORTED)", "The frame " + f->name + " is of class " + std::to_string(f->frameClass) +
                                        ", which this reader does not evaluate.");
    }
}

// Tells rotationToJ2000 whether a derivative has to be computed. Inertial frames do not turn; a TK
// frame is fixed to its relative frame, so the answer is that of the relative frame. Other classes
// count as turning.
bool rotates(int frame, int depth = 0) {
    if (frame == 1 || depth > 20) return false;
    const auto f = frameById(frame);
    if (!f) noFrame(frame);
    if (f->frameClass == 1) return false;
    if (f->frameClass == 4) {
        int relative = 1;
        tkMatrix(*f, relative);
        return rotates(relative, depth + 1);
    }
    return true;
}

} // namespace

Rotation rotationToJ2000(int frame, double et) {
    Rotation r;
    r.r = rotationAt(frame, et, 0);
    if (rotates(frame)) {
        // The derivative is a central difference over two seconds, in units of 1/s, so a turning
        // frame must also have orientation data one second before and one second after et. For
        // other frames dr is left as Rotation sets it up.
        const double h = 1.0;
        const Mat3 a = rotationAt(frame, et + h, 0);
        const Mat3 b = rotationAt(frame, et - h, 0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.dr[i][j] = (a[i][j] - b[i][j]) / (2 * h);
    }
    return r;
}

Rotation frameRotation(int from, int to, double et) {
    // Equal ids return the identity and a zero derivative without a lookup, so this needs no
    // orientation data.
    if (from == to) return {identity(), {}};
    const Rotation a = rotationToJ2000(from, et);
    const Rotation b = rotationToJ2000(to, et);
    const Mat3 bt = transpose(b.r), dbt = transpose(b.dr);
    Rotation r;
    // The path runs from `from` to J2000 and on to `to`; the transpose of b.r is the way from
    // J2000 to `to`.
    r.r = mxm(bt, a.r);
    // Both frames may turn, so the product rule gives two terms: the derivative of the transposed
    // b times a, plus the transposed b times the derivative of a. Leaving out either would lose
    // the spin of one frame.
    const Mat3 x = mxm(dbt, a.r), y = mxm(bt, a.dr);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.dr[i][j] = x[i][j] + y[i][j];
    return r;
}

} // namespace detail

using namespace detail;

std::optional<int> namfrm(std::string_view name) {
    return entry<std::optional<int>>(std::nullopt, [&]() -> std::optional<int> {
        auto f = frameByName(name);
        if (!f) return std::nullopt;
        return f->id;
    });
}

std::optional<std::string> frmnam(int frameId) {
    return entry<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
        auto f = frameById(frameId);
        if (!f) return std::nullopt;
        return f->name;
    });
}

// The result multiplies a vector given in `from` to express it in `to`. The derivative is computed
// on the way and dropped; sxform keeps it.
Mat3 pxform(std::string_view from, std::string_view to, double et) {
    return entry(Mat3{}, [&] {
        auto a = frameByName(from);
        auto b = frameByName(to);
        if (!a) fail("SPICE(UNKNOWNFRAME)", "The frame '" + std::string(from) + "' is not recognized.");
        if (!b) fail("SPICE(UNKNOWNFRAME)", "The frame '" + std::string(to) + "' is not recognized.");
        return frameRotation(a->id, b->id, et).r;
    });
}

std::array<std::array<double, 6>, 6> sxform(std::string_view from, std::string_view to, double et) {
    return entry(std::array<std::array<double, 6>, 6>{}, [&] {
        auto a = frameByName(from);
        auto b = frameByName(to);
        if (!a) fail("SPICE(UNKNOWNFRAME)", "The frame '" + std::string(from) + "' is not recognized.");
        if (!b) fail("SPICE(UNKNOWNFRAME)", "The frame '" + std::string(to) + "' is not recognized.");
        const Rotation r = frameRotation(a->id, b->id, et);
        // The upper right block stays zero from this initialization, because a position does not
        // depend on the velocity.
        std::array<std::array<double, 6>, 6> m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                m[i][j] = r.r[i][j];
                m[i + 3][j + 3] = r.r[i][j];
                // The lower left block adds dr times the position to the turned velocity; without
                // it the velocity would miss the motion of the axes themselves.
                m[i + 3][j] = r.dr[i][j];
            }
        return m;
    });
}

} // namespace SpiceToolkit
