// C-kernels of types 2 and 3: pointing of an instrument or spacecraft at an
// encoded clock time, within a tolerance, as the toolkit's ckgp gives it.

#include <algorithm>
#include <cmath>

#include "spice/toolkit/Internal.hpp"

namespace SpiceToolkit {
namespace detail {
namespace {

// Being noreturn lets type2Count end with this call instead of a return value.
[[noreturn]] void badCk(const DafFile& daf, const std::string& what) {
    fail("SPICE(BADSEGMENT)", "A segment of the C-kernel " + daf.path + " is damaged: " + what + ".");
}

Mat3 axisAngle(const Vec3& axis, double angle) {
    // The matrix that rotates vectors by angle about axis.
    const double n = norm(axis);
    // A zero axis has no direction and would divide by zero below. It occurs in practice:
    // interpolating between two equal attitudes gives one.
    if (n == 0 || angle == 0) return identity();
    const Vec3 u = scale(1.0 / n, axis);
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Rodrigues' formula for the unit axis u. A quarter turn about z has c = 0, s = 1 and t = 1,
    // which gives the rows (0, -1, 0), (1, 0, 0), (0, 0, 1) and takes x to y.
    return {{{t * u[0] * u[0] + c, t * u[0] * u[1] - s * u[2], t * u[0] * u[2] + s * u[1]},
             {t * u[0] * u[1] + s * u[2], t * u[1] * u[1] + c, t * u[1] * u[2] - s * u[0]},
             {t * u[0] * u[2] - s * u[1], t * u[1] * u[2] + s * u[0], t * u[2] * u[2] + c}}};
}

// The rotation that carries a onto b, interpolated by the fraction f.
Mat3 interpolate(const Mat3& a, const Mat3& b, double f) {
    const Mat3 delta = mxm(b, transpose(a));  // a -> b, acting on the left
    const std::array<double, 4> q = m2q(delta);
    // m2q returns a scalar part that is not negative, so the angle lies between 0 and pi and the
    // interpolation takes the shorter way round. atan2 stays accurate for tiny angles, where an
    // arc cosine would not.
    const double angle = 2 * std::atan2(std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]), q[0]);
    const Vec3 axis{q[1], q[2], q[3]};
    // delta = C_b C_a^T rotates frames; as a matrix of vectors it is q2m(q).
    return mxm(axisAngle(axis, f * angle), a);
}

// The sizes that fix where everything in a type 3 segment lies: nprec pointing records of
// recordSize words each, and nints interpolation intervals.
struct Type3 {
    long long nprec, nints, recordSize;
};

Type3 type3Layout(const CkSegment& seg) {
    const DafFile& daf = *seg.daf;
    const long long size = seg.last - seg.first + 1;
    if (size < 2) badCk(daf, "it is too short");
    // The segment's last two words hold the interval count and then the record count.
    const double nints = daf.word(seg.last - 1), nprec = daf.word(seg.last);
    // Checked while still doubles, before the casts. Written as a negated conjunction, the test
    // also rejects NaN, and the upper bounds keep the products below small.
    if (!(nints >= 1 && nprec >= 1 && nints == std::floor(nints) && nprec == std::floor(nprec) && nprec <= size && nints <= size))
        badCk(daf, "its record counts are invalid");
    Type3 t{static_cast<long long>(nprec), static_cast<long long>(nints), seg.hasAv ? 7 : 4};
    // Records, epochs and interval starts, with one directory word for each full hundred of the
    // latter two, and the two counts. For 250 records of 4 words and 3 intervals this is 1000 +
    // 250 + 2 + 3 + 0 + 2 = 1257.
    const long long expected = t.nprec * t.recordSize + t.nprec + (t.nprec - 1) / 100 + t.nints + (t.nints - 1) / 100 + 2;
    if (expected != size) badCk(daf, "its records do not fill the segment");
    return t;
}

// Type 2 stores no count, so it is derived from the size: ten words a record (eight of data, a
// start and a stop) plus the directory. 250 records fill 2500 + 2 = 2502 words.
long long type2Count(const CkSegment& seg) {
    const long long size = seg.last - seg.first + 1;
    for (long long n = size / 10; n >= 1 && n >= size / 10 - 2; --n)
        if (10 * n + (n - 1) / 100 == size) return n;
    badCk(*seg.daf, "its records do not fill the segment");
}

// Reads only the quaternion at the front of a record. Small rounding errors in its length are
// divided out; a length far from 1, or NaN, is taken as damage.
Mat3 recordMatrix(const DafFile& daf, long long at) {
    double q[4];
    daf.words(at, 4, q);
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(n > 0.5 && n < 2.0)) badCk(daf, "a quaternion is not of unit length");
    return q2m({q[0] / n, q[1] / n, q[2] / n, q[3] / n});
}

// Index of the last value <= x in words [at, at+n), or -1.
long long lastNotAfter(const DafFile& daf, long long at, long long n, double x) {
    // Throughout, the word at lo is <= x and the word at hi is > x, with -1 and n standing for the
    // ends. The words must ascend; among equal ones the last is found.
    long long lo = -1, hi = n;
    while (hi - lo > 1) {
        const long long mid = (lo + hi) / 2;
        if (daf.word(at + mid) <= x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Returns false when the segment has no pointing within tol of sclk, and then leaves c and clkout
// untouched. On success clkout is the time the pointing belongs to, which may differ from sclk.
bool pointing(const CkSegment& seg, double sclk, double tol, Mat3& c, double& clkout) {
    const DafFile& daf = *seg.daf;
    if (sclk + tol < seg.begin || sclk - tol > seg.end) return false;
    if (seg.type == 3) {
        const Type3 t = type3Layout(seg);
        // The epochs follow the records, and the interval starts follow the epochs and their
        // directory, which the searches here do not use.
        const long long epochs = seg.first + t.nprec * t.recordSize;
        const long long starts = epochs + t.nprec + (t.nprec - 1) / 100;
        const long long i = lastNotAfter(daf, epochs, t.nprec, sclk);
        // Infinities stand in for a missing neighbour, so the distance comparison below picks the
        // one that exists.
        const double left = i >= 0 ? daf.word(epochs + i) : -HUGE_VAL;
        const double right = i + 1 < t.nprec ? daf.word(epochs + i + 1) : HUGE_VAL;
        if (i >= 0 && left == sclk) {
            c = recordMatrix(daf, seg.first + i * t.recordSize);
            clkout = sclk;
            return true;
        }
        if (i >= 0 && i + 1 < t.nprec) {
            // Interpolate when both records lie in one interpolation interval.
            const long long k = lastNotAfter(daf, starts, t.nints, sclk);
            const double nextStart = k + 1 < t.nints ? daf.word(starts + k + 1) : HUGE_VAL;
            const double thisStart = k >= 0 ? daf.word(starts + k) : -HUGE_VAL;
            // Both records must lie in the interval that holds sclk. With starts at 0 and 100 and
            // records at 90 and 100, a request for 95 is not interpolated, because 100 belongs to
            // the next interval.
            if (left >= thisStart && right < nextStart) {
                const Mat3 a = recordMatrix(daf, seg.first + i * t.recordSize);
                const Mat3 b = recordMatrix(daf, seg.first + (i + 1) * t.recordSize);
                // right is greater than sclk and left is not, so the divisor is positive. Records
                // at 100 and 110 give 104 the fraction 0.4.
                c = interpolate(a, b, (sclk - left) / (right - left));
                clkout = sclk;
                return true;
            }
        }
        // No interpolation is possible here, so the nearer record is used if it is within tol; a
        // tie goes to the earlier one.
        const bool useLeft = (sclk - left) <= (right - sclk);
        const double chosen = useLeft ? left : right;
        if (std::fabs(chosen - sclk) > tol) return false;
        c = recordMatrix(daf, seg.first + (useLeft ? i : i + 1) * t.recordSize);
        clkout = chosen;
        return true;
    }
    if (seg.type == 2) {
        const long long n = type2Count(seg);
        const long long starts = seg.first + 8 * n, stops = starts + n;
        const long long i = lastNotAfter(daf, starts, n, sclk);
        // Turns the record's attitude at a constant rate from the interval's start. With 10 ticks
        // elapsed, rec[7] = 0.5 and a rate of 0.02, the angle is 0.1. The transpose is there
        // because the frame turns, not the vector; multiplying on the right takes the axis in base
        // frame coordinates.
        auto at = [&](long long r, double time) {
            double rec[8];
            daf.words(seg.first + 8 * r, 8, rec);
            const Mat3 c0 = recordMatrix(daf, seg.first + 8 * r);
            const Vec3 av{rec[4], rec[5], rec[6]};
            const double angle = (time - daf.word(starts + r)) * rec[7] * norm(av);
            return mxm(c0, transpose(axisAngle(av, angle)));
        };
        if (i >= 0 && sclk <= daf.word(stops + i)) {
            c = at(i, sclk);
            clkout = sclk;
            return true;
        }
        // In a gap the nearest interval edge is used. Between intervals 0 to 10 and 20 to 30, a
        // request for 14 gets the pointing at 10, provided tol is at least 4.
        const double leftEnd = i >= 0 ? daf.word(stops + i) : -HUGE_VAL;
        const double rightStart = i + 1 < n ? daf.word(starts + i + 1) : HUGE_VAL;
        const bool useLeft = (sclk - leftEnd) <= (rightStart - sclk);
        const double chosen = useLeft ? leftEnd : rightStart;
        if (std::fabs(chosen - sclk) > tol) return false;
        c = at(useLeft ? i : i + 1, chosen);
        clkout = chosen;
        return true;
    }
    // indexCk accepts other segment types, so this appears only when a lookup reaches such a
    // segment with a time it covers.
    fail("SPICE(CKUNKNOWNDATATYPE)", "C-kernel segment type " + std::to_string(seg.type) + " of " + daf.path +
                                         " is not supported by this reader.");
}

// The pool may name the clock explicitly; otherwise the last three digits are dropped, so
// instrument -82905 uses clock -82.
int clockOfInstrument(int inst) {
    if (const auto* v = poolVariable("CK_" + std::to_string(inst) + "_SCLK"); v && v->numeric && !v->numbers.empty())
        return static_cast<int>(v->numbers[0]);
    return inst / 1000;
}

} // namespace

void indexCk(LoadedKernel& kernel) {
    const DafFile& daf = *kernel.daf;
    if (daf.nd != 2 || daf.ni != 6) fail("SPICE(INVALIDFORMAT)", "The file " + daf.path + " is not a C-kernel.");
    for (const auto& s : daf.summaries) {
        CkSegment seg;
        seg.begin = s.doubles[0];
        seg.end = s.doubles[1];
        seg.inst = s.integers[0];
        seg.frame = s.integers[1];
        seg.type = s.integers[2];
        seg.hasAv = s.integers[3] != 0;
        seg.first = s.integers[4];
        seg.last = s.integers[5];
        seg.daf = kernel.daf;
        if (seg.first < 1 || seg.last < seg.first || seg.last > daf.wordCount() || !(seg.begin <= seg.end))
            badCk(daf, "its address range or time span is invalid");
        // The results are dropped: these calls only check the layout, so that damage shows at
        // indexing and not at the first lookup.
        if (seg.type == 3) type3Layout(seg);
        if (seg.type == 2) type2Count(seg);
        kernel.ck.push_back(std::move(seg));
    }
}

// Asks with zero tolerance, so only times the segments cover give an answer. Kernels and their
// segments are searched from the last to the first, so later ones take precedence.
bool ckRotation(int inst, double et, Mat3& cmatrix, int& baseFrame) {
    const double ticks = etToTicks(clockOfInstrument(inst), et);
    const auto& kernels = state().kernels;
    for (auto k = kernels.rbegin(); k != kernels.rend(); ++k)
        for (auto s = k->ck.rbegin(); s != k->ck.rend(); ++s) {
            double clkout = 0;
            if (s->inst == inst && pointing(*s, ticks, 0.0, cmatrix, clkout)) {
                baseFrame = s->frame;
                return true;
            }
        }
    return false;
}

} // namespace detail

using namespace detail;

// The scalar part comes first and q must be of unit length, as no scaling is done here. q and -q
// give the same matrix.
Mat3 q2m(const std::array<double, 4>& q) {
    const double s = q[0], x = q[1], y = q[2], z = q[3];
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - s * z), 2 * (x * z + s * y)},
             {2 * (x * y + s * z), 1 - 2 * (x * x + z * z), 2 * (y * z - s * x)},
             {2 * (x * z - s * y), 2 * (y * z + s * x), 1 - 2 * (x * x + y * y)}}};
}

std::array<double, 4> m2q(const Mat3& m) {
    const double trace = m[0][0] + m[1][1] + m[2][2];
    std::array<double, 4> q{};
    // For a rotation these are four times the squares of the quaternion's parts and add up to 4,
    // so the largest is at least 1. Starting from that part keeps g from dividing by a value near
    // zero.
    const double c[4] = {1 + trace, 1 + m[0][0] - m[1][1] - m[2][2], 1 - m[0][0] + m[1][1] - m[2][2],
                         1 - m[0][0] - m[1][1] + m[2][2]};
    int big = 0;
    for (int i = 1; i < 4; ++i)
        if (c[i] > c[big]) big = i;
    const double f = 0.5 * std::sqrt(std::max(c[big], 0.0));
    const double g = 0.25 / f;
    switch (big) {
    case 0: q = {f, (m[2][1] - m[1][2]) * g, (m[0][2] - m[2][0]) * g, (m[1][0] - m[0][1]) * g}; break;
    case 1: q = {(m[2][1] - m[1][2]) * g, f, (m[0][1] + m[1][0]) * g, (m[0][2] + m[2][0]) * g}; break;
    case 2: q = {(m[0][2] - m[2][0]) * g, (m[0][1] + m[1][0]) * g, f, (m[1][2] + m[2][1]) * g}; break;
    default: q = {(m[1][0] - m[0][1]) * g, (m[0][2] + m[2][0]) * g, (m[1][2] + m[2][1]) * g, f}; break;
    }
    // Both signs mean the same rotation; interpolate relies on this choice.
    if (q[0] < 0)
        for (auto& v : q) v = -v;
    return q;
}

bool ckgp(int inst, double sclkdp, double tol, std::string_view ref, Mat3& cmat, double& clkout) {
    // Cleared before the search, so a lookup that finds nothing leaves zeros and not old values.
    cmat = Mat3{};
    clkout = 0;
    return entry(false, [&] {
        const auto frame = frameByName(ref);
        if (!frame) fail("SPICE(UNKNOWNFRAME)", "The reference frame '" + std::string(ref) + "' is not recognized.");
        if (tol < 0) fail("SPICE(VALUEOUTOFRANGE)", "The tolerance must not be negative.");
        const auto& kernels = state().kernels;
        for (auto k = kernels.rbegin(); k != kernels.rend(); ++k)
            for (auto s = k->ck.rbegin(); s != k->ck.rend(); ++s) {
                Mat3 c{};
                double out = 0;
                if (s->inst != inst || !pointing(*s, sclkdp, tol, c, out)) continue;
                // The segment's pointing starts from its own base frame, so the rotation from ref
                // into that frame is applied first, on the right. It is taken at the time of the
                // pointing found, not at the requested one.
                if (s->frame != frame->id) {
                    const double et = sclkToEt(clockOfInstrument(inst), out);
                    c = mxm(c, frameRotation(frame->id, s->frame, et).r);
                }
                cmat = c;
                clkout = out;
                return true;
            }
        return false;
    });
}

} // namespace SpiceToolkit
