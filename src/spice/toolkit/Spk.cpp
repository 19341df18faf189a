// SPK segments (types 1, 2, 3, 8, 9, 13 and 21), binary PCK segments (types 2
// and 3), chaining of states through their centres, and the aberration
// corrections. Each segment's layout is checked against its size when the file
// is loaded, so evaluation reads only inside the segment.

#include <algorithm>
#include <cmath>

#include "spice/toolkit/Internal.hpp"
#include "spice/toolkit/NumberText.hpp"

namespace SpiceToolkit {
namespace detail {
namespace {

[[noreturn]] void badSegment(const DafFile& daf, const std::string& what) {
    fail("SPICE(BADSEGMENT)", "A segment of " + daf.path + " is damaged: " + what + ".");
}

bool integral(double v) { return std::isfinite(v) && v == std::floor(v); }

// The discrete-state types (8, 9 and 13) interpolate over a window of at most
// this many states plus one; the evaluator's work arrays are sized for it.
constexpr int maxDiscreteDegree = 64;
constexpr int maxWindow = maxDiscreteDegree + 1;

// Reads and checks the type-specific layout words of a segment.
std::vector<double> segmentLayout(const DafFile& daf, int type, long long first, long long last, bool pck) {
    const long long size = last - first + 1;
    auto tail = [&](int n) {
        if (size < n) badSegment(daf, "it is too short for its type");
        std::vector<double> v(static_cast<std::size_t>(n));
        daf.words(last - n + 1, n, v.data());
        return v;
    };
    if (type == 2 || type == 3) {
        auto d = tail(4);  // INIT, INTLEN, RSIZE, N
        const int comps = (type == 2 ? 3 : 6);
        if (!integral(d[2]) || !integral(d[3]) || d[3] < 1 || d[2] < 2 + comps || !(d[1] > 0) || !std::isfinite(d[0]))
            badSegment(daf, "its Chebyshev directory is invalid");
        const long long rsize = static_cast<long long>(d[2]), n = static_cast<long long>(d[3]);
        if ((rsize - 2) % comps != 0 || rsize > 100000 || n > size || n * rsize + 4 != size)
            badSegment(daf, "its Chebyshev records do not fill the segment");
        return d;
    }
    if (pck) badSegment(daf, "binary PCK segment type " + std::to_string(type) + " is not supported");
    if (type == 1 || type == 21) {
        long long maxdim = 15;
        std::vector<double> d;
        if (type == 21) {
            d = tail(2);
            if (!integral(d[0]) || d[0] < 1 || d[0] > 1000) badSegment(daf, "its difference-line size is invalid");
            maxdim = static_cast<long long>(d[0]);
        } else {
            d = tail(1);
            d.insert(d.begin(), 15.0);
        }
        const double nd = d[1];
        if (!integral(nd) || nd < 1 || nd > size) badSegment(daf, "its record count is invalid");
        const long long n = static_cast<long long>(nd);
        const long long rsize = 4 * maxdim + 11;
        const long long expected = n * rsize + n + n / 100 + (type == 21 ? 2 : 1);
        if (expected != size) badSegment(daf, "its difference-line records do not fill the segment");
        return {static_cast<double>(maxdim), nd, static_cast<double>(rsize)};
    }
    if (type == 8) {
        auto d = tail(4);  // START, STEP, DEGREE, N
        if (!integral(d[2]) || !integral(d[3]) || d[3] < 1 || d[2] < 0 || d[2] + 1 > d[3] ||
            d[2] > maxDiscreteDegree || !(d[1] > 0) || !std::isfinite(d[1]) || !std::isfinite(d[0]))
            badSegment(daf, "its state count or window is invalid");
        if (6 * d[3] + 4 != static_cast<double>(size)) badSegment(daf, "its equally spaced states do not fill the segment");
        return d;
    }
    if (type == 9 || type == 13) {
        auto d = tail(2);  // DEGREE (or window size - 1), N
        if (!integral(d[0]) || !integral(d[1]) || d[1] < 1 || d[0] < 0 || d[0] + 1 > d[1] || d[0] > maxDiscreteDegree)
            badSegment(daf, "its state count or window is invalid");
        const long long n = static_cast<long long>(d[1]);
        if (7 * n + (n - 1) / 100 + 2 != size) badSegment(daf, "its states and epochs do not fill the segment");
        return d;
    }
    return {};
}

// Record `index` of `rsize` words starting at word `first`, decoded once and
// kept in the segment's cache.
const double* cachedRecord(const DafFile& daf, RecordCache& cache, long long first, long long index, long long rsize) {
    for (int i = 0; i < RecordCache::slots; ++i)
        if (cache.index[i] == index) return cache.words.data() + static_cast<std::size_t>(i * rsize);
    const std::size_t size = static_cast<std::size_t>(RecordCache::slots * rsize);
    if (cache.words.size() != size) cache.words.assign(size, 0.0);
    const int slot = cache.next;
    cache.next = (slot + 1) % RecordCache::slots;
    cache.index[slot] = -1;  // until the words are read
    double* record = cache.words.data() + static_cast<std::size_t>(slot * rsize);
    daf.words(first + index * rsize, rsize, record);
    cache.index[slot] = index;
    return record;
}

// The sums of a Chebyshev record's coefficients for `comps` components: the
// values and, with `rates`, the sums over the terms' derivatives. Each term
// is used as soon as the recurrence gives it; every sum still takes its terms
// one by one from the first, as from a table of them.
template <int comps, bool rates>
void chebyshevSums(const double* coef, int degree, double s, double* value, double* rate) {
    double v[comps] = {}, dv[comps] = {};
    for (int c = 0; c < comps; ++c) {
        v[c] += coef[c * degree] * 1.0;
        if constexpr (rates) dv[c] += coef[c * degree] * 0.0;
    }
    if (degree > 1)
        for (int c = 0; c < comps; ++c) {
            v[c] += coef[c * degree + 1] * s;
            if constexpr (rates) dv[c] += coef[c * degree + 1] * 1.0;
        }
    // The last two terms stay in registers: each step waits on the previous.
    double t2 = 1, t1 = s, d2 = 0, d1 = 1;
    for (int k = 2; k < degree; ++k) {
        const double tk = 2 * s * t1 - t2;
        const double dk = 2 * t1 + 2 * s * d1 - d2;
        for (int c = 0; c < comps; ++c) {
            v[c] += coef[c * degree + k] * tk;
            if constexpr (rates) dv[c] += coef[c * degree + k] * dk;
        }
        t2 = t1;
        t1 = tk;
        d2 = d1;
        d1 = dk;
    }
    for (int c = 0; c < comps; ++c) {
        value[c] = v[c];
        if constexpr (rates) rate[c] = dv[c];
    }
}

// Chebyshev segments: `comps` components (3 positions, or 6 with their rates).
void evaluateChebyshev(const DafFile& daf, RecordCache& cache, long long first, const std::vector<double>& d, int comps,
                       double et, double* out) {
    const double init = d[0], intlen = d[1];
    const long long rsize = static_cast<long long>(d[2]), n = static_cast<long long>(d[3]);
    long long index = static_cast<long long>(std::floor((et - init) / intlen));
    index = std::clamp(index, 0LL, n - 1);
    const double* record = cachedRecord(daf, cache, first, index, rsize);
    const double mid = record[0], radius = record[1];
    if (!(radius > 0)) badSegment(daf, "a Chebyshev record has no positive radius");
    const int degree = static_cast<int>((rsize - 2) / comps);
    const double s = (et - mid) / radius;
    if (comps == 6) {
        // The rates are coefficients of their own.
        chebyshevSums<6, false>(record + 2, degree, s, out, nullptr);
        return;
    }
    double rate[3];
    chebyshevSums<3, true>(record + 2, degree, s, out, rate);
    for (int c = 0; c < 3; ++c) out[c + 3] = rate[c] / radius;
}

void evaluateDifferenceLines(const DafFile& daf, const SpkSegment& seg, double et, double* state) {
    const int maxdim = static_cast<int>(seg.meta[0]);
    const long long n = static_cast<long long>(seg.meta[1]);
    const long long rsize = static_cast<long long>(seg.meta[2]);
    // The first record whose final epoch is not before et.
    const long long epochs = seg.first + n * rsize;
    long long lo = 0, hi = n - 1;
    while (lo < hi) {
        const long long mid = (lo + hi) / 2;
        if (daf.word(epochs + mid) < et)
            lo = mid + 1;
        else
            hi = mid;
    }
    const double* rec = cachedRecord(daf, seg.records, seg.first, lo, rsize);
    const double tl = rec[0];
    const double* g = &rec[1];
    const double refpos[3] = {rec[maxdim + 1], rec[maxdim + 3], rec[maxdim + 5]};
    const double refvel[3] = {rec[maxdim + 2], rec[maxdim + 4], rec[maxdim + 6]};
    const double* dtTable = &rec[maxdim + 7];  // dt(maxdim, 3), column by column
    const double kqmaxD = rec[4 * maxdim + 7];
    if (!integral(kqmaxD) || kqmaxD < 2 || kqmaxD > maxdim + 1) badSegment(daf, "a difference-line record is invalid");
    const int kqmax1 = static_cast<int>(kqmaxD);
    int kq[3];
    for (int i = 0; i < 3; ++i) {
        const double v = rec[4 * maxdim + 8 + i];
        if (!integral(v) || v < 0 || v > maxdim) badSegment(daf, "a difference-line record is invalid");
        kq[i] = static_cast<int>(v);
    }
    thread_local std::vector<double> fc, wc, w;
    fc.assign(static_cast<std::size_t>(maxdim + 2), 0.0);
    wc.assign(static_cast<std::size_t>(maxdim + 2), 0.0);
    w.assign(static_cast<std::size_t>(maxdim + 4), 0.0);
    const double delta = et - tl;
    double tp = delta;
    const int mq2 = kqmax1 - 2;
    int ks = kqmax1 - 1;
    fc[1] = 1.0;  // fc(1)
    for (int j = 1; j <= mq2; ++j) {
        if (g[j - 1] == 0) badSegment(daf, "a difference-line record has a zero step");
        fc[j + 1] = tp / g[j - 1];
        wc[j] = delta / g[j - 1];
        tp = delta + g[j - 1];
    }
    for (int j = 1; j <= kqmax1; ++j) w[j] = 1.0 / j;
    int jx = 0;
    int ks1 = ks - 1;
    while (ks >= 2) {
        ++jx;
        for (int j = 1; j <= jx; ++j) w[j + ks] = fc[j + 1] * w[j + ks1] - wc[j] * w[j + ks];
        ks = ks1;
        --ks1;
    }
    for (int i = 0; i < 3; ++i) {
        double sum = 0;
        for (int j = kq[i]; j >= 1; --j) sum += dtTable[i * maxdim + (j - 1)] * w[j + ks];
        state[i] = refpos[i] + delta * (refvel[i] + delta * sum);
    }
    for (int j = 1; j <= jx; ++j) w[j + ks] = fc[j + 1] * w[j + ks1] - wc[j] * w[j + ks];
    --ks;
    for (int i = 0; i < 3; ++i) {
        double sum = 0;
        for (int j = kq[i]; j >= 1; --j) sum += dtTable[i * maxdim + (j - 1)] * w[j + ks];
        state[i + 3] = refvel[i] + delta * sum;
    }
}

// First index of an interpolation window of `size` points around et.
long long windowStart(long long low, bool nearerIsNext, long long size, long long n) {
    long long first;
    if (size % 2 == 0)
        first = low - size / 2 + 1;
    else
        first = (nearerIsNext ? low + 1 : low) - (size - 1) / 2;
    return std::clamp(first, 0LL, n - size);
}

void lagrange(const double* x, const double* y, int n, double t, double& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
        double term = y[i];
        for (int j = 0; j < n; ++j)
            if (j != i) term *= (t - x[j]) / (x[i] - x[j]);
        value += term;
    }
}

// Hermite interpolation by Newton's divided differences on doubled nodes; the
// table is kept as its last column, updated in place (n <= maxWindow).
void hermite(const double* x, const double* f, const double* df, int n, double t, double& value, double& deriv) {
    const int m = 2 * n;
    double z[2 * maxWindow], c[2 * maxWindow];
    for (int i = 0; i < n; ++i) {
        z[2 * i] = z[2 * i + 1] = x[i];
        c[2 * i] = c[2 * i + 1] = f[i];
    }
    // First differences: the derivative on a doubled node, else the slope.
    for (int i = m - 1; i >= 1; --i) c[i] = (i % 2 == 1) ? df[i / 2] : (c[i] - c[i - 1]) / (z[i] - z[i - 1]);
    for (int j = 2; j < m; ++j)
        for (int i = m - 1; i >= j; --i) c[i] = (c[i] - c[i - 1]) / (z[i] - z[i - j]);
    double p = c[m - 1], dp = 0;
    for (int j = m - 2; j >= 0; --j) {
        dp = dp * (t - z[j]) + p;
        p = p * (t - z[j]) + c[j];
    }
    value = p;
    deriv = dp;
}

void evaluateDiscrete(const DafFile& daf, const SpkSegment& seg, double et, double* state) {
    const bool uniform = seg.type == 8;
    const long long n = static_cast<long long>(uniform ? seg.meta[3] : seg.meta[1]);
    const long long size = static_cast<long long>(uniform ? seg.meta[2] : seg.meta[0]) + 1;
    // The window was checked when the file was loaded; the work arrays rely on it.
    if (size < 1 || size > maxWindow || size > n) badSegment(daf, "its state count or window is invalid");
    double epochs[maxWindow];
    long long first;
    if (uniform) {
        const double start = seg.meta[0], step = seg.meta[1];
        const double pos = (et - start) / step;
        // Clamped before the conversion: an epoch far outside the states has no integer index.
        if (std::isnan(pos)) badSegment(daf, "its start or step is invalid");
        const long long low = static_cast<long long>(std::clamp(std::floor(pos), 0.0, static_cast<double>(n - 1)));
        first = windowStart(low, pos - std::floor(pos) > 0.5, size, n);
        for (long long i = 0; i < size; ++i) epochs[i] = start + static_cast<double>(first + i) * step;
    } else {
        const long long epochAt = seg.first + 6 * n;
        long long lo = -1, hi = n;  // last epoch <= et
        while (hi - lo > 1) {
            const long long mid = (lo + hi) / 2;
            if (daf.word(epochAt + mid) <= et)
                lo = mid;
            else
                hi = mid;
        }
        const long long low = std::max(0LL, lo);
        bool next = false;
        if (low + 1 < n) next = daf.word(epochAt + low + 1) - et < et - daf.word(epochAt + low);
        first = windowStart(low, next, size, n);
        daf.words(epochAt + first, size, epochs);
        for (long long i = 1; i < size; ++i)
            if (!(epochs[i] > epochs[i - 1])) badSegment(daf, "its epochs are not increasing");
    }
    double states[maxWindow * 6];
    daf.words(seg.first + first * 6, size * 6, states);
    double column[maxWindow], rates[maxWindow];
    const int w = static_cast<int>(size);
    if (seg.type == 13) {
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < w; ++i) {
                column[i] = states[i * 6 + c];
                rates[i] = states[i * 6 + c + 3];
            }
            hermite(epochs, column, rates, w, et, state[c], state[c + 3]);
        }
        return;
    }
    for (int c = 0; c < 6; ++c) {
        for (int i = 0; i < w; ++i) column[i] = states[i * 6 + c];
        lagrange(epochs, column, w, et, state[c]);
    }
}

void evaluateSpk(const SpkSegment& seg, double et, State& out) {
    const DafFile& daf = *seg.daf;
    switch (seg.type) {
    case 2: evaluateChebyshev(daf, seg.records, seg.first, seg.meta, 3, et, out.data()); break;
    case 3: evaluateChebyshev(daf, seg.records, seg.first, seg.meta, 6, et, out.data()); break;
    case 1:
    case 21: evaluateDifferenceLines(daf, seg, et, out.data()); break;
    case 8:
    case 9:
    case 13: evaluateDiscrete(daf, seg, et, out.data()); break;
    default:
        fail("SPICE(SPKTYPENOTSUPP)", "SPK segment type " + std::to_string(seg.type) + " of " + daf.path +
                                          " is not supported by this reader.");
    }
}

// The segment for a body at et: the last loaded one that covers et. The
// epochs [from, to] are narrowed to those for which the search finds the same
// (or, when it finds none, again none).
const SpkSegment* findSegment(const std::vector<LoadedKernel>& kernels, int body, double et, double& from, double& to) {
    for (auto k = kernels.rbegin(); k != kernels.rend(); ++k) {
        const SegmentKey* keys = k->spkKeys.data();
        for (std::size_t i = std::min(k->spkKeys.size(), k->spk.size()); i-- > 0;) {
            if (keys[i].target != body) continue;
            if (keys[i].begin <= et && et <= keys[i].end) {
                from = std::max(from, keys[i].begin);
                to = std::min(to, keys[i].end);
                return &k->spk[i];
            }
            // A segment before the found one in the search, on one side of et.
            if (keys[i].end < et)
                from = std::max(from, std::nextafter(keys[i].end, HUGE_VAL));
            else
                to = std::min(to, std::nextafter(keys[i].begin, -HUGE_VAL));
        }
    }
    return nullptr;
}

State toJ2000(const State& s, int frame, double et) {
    if (frame == 1) return s;
    const Rotation r = rotationToJ2000(frame, et);
    const Vec3 p = mxv(r.r, position(s));
    const Vec3 v = add(mxv(r.r, velocity(s)), mxv(r.dr, position(s)));
    return {p[0], p[1], p[2], v[0], v[1], v[2]};
}

// The bodies a body's state is chained through at one epoch (the body, its
// centre, the centre's centre, ...) and the segments that link them, found
// without evaluating anything and without allocating.
struct Chain {
    static constexpr int capacity = 64;
    int count = 0;
    int bodies[capacity];
    const SpkSegment* segments[capacity];  // segments[i] links bodies[i] to bodies[i + 1]
};

// Walks the chain up from `body`; with `until`, it stops at the first body
// that chain holds as well. [from, to] is narrowed as by `findSegment`.
void chain(const std::vector<LoadedKernel>& kernels, int body, double et, double& from, double& to, Chain& out,
           const Chain* until = nullptr) {
    out.count = 1;
    out.bodies[0] = body;
    auto reached = [&](int b) {
        if (until)
            for (int j = 0; j < until->count; ++j)
                if (until->bodies[j] == b) return true;
        return false;
    };
    int current = body;
    while (out.count < Chain::capacity && !reached(current)) {
        const SpkSegment* seg = findSegment(kernels, current, et, from, to);
        if (!seg) break;
        out.segments[out.count - 1] = seg;
        current = seg->center;
        out.bodies[out.count++] = current;
    }
}

// The state of a chain's first body relative to its body `links` steps up, in
// J2000: the segments' states summed from the first.
State chainedState(const SpkSegment* const* segments, int links, double et) {
    State total{};
    for (int i = 0; i < links; ++i) {
        const SpkSegment& seg = *segments[i];
        State s{};
        evaluateSpk(seg, et, s);
        s = toJ2000(s, seg.frame, et);
        for (int k = 0; k < 6; ++k) total[k] += s[k];
    }
    return total;
}

// The links of a target and an observer up to their nearest common centre,
// as found for the epochs [from, to] of one set of loaded kernels: requests
// come again and again for the same pair at nearby epochs, and the search
// would find the same segments for all of them. Used under the reader's mutex
// only.
struct ResolvedLinks {
    static constexpr int capacity = 8;
    int target = 0, observer = 0;
    unsigned long long generation = 0;
    double from = 0, to = 0;
    int targetLinks = 0, observerLinks = 0;
    const SpkSegment* segments[2 * capacity];  // the target's links, then the observer's
};
constexpr int resolvedLinkSlots = 8;

std::string bodyText(int code) {
    if (auto name = builtInBodyName(code)) return *name;
    return std::to_string(code);
}

std::string epochText(double et) { return generalText(et, 17); }

} // namespace

void indexSpk(LoadedKernel& kernel) {
    const DafFile& daf = *kernel.daf;
    if (daf.nd != 2 || daf.ni != 6) fail("SPICE(INVALIDFORMAT)", "The file " + daf.path + " is not an SPK file.");
    for (const auto& s : daf.summaries) {
        SpkSegment seg;
        seg.begin = s.doubles[0];
        seg.end = s.doubles[1];
        seg.target = s.integers[0];
        seg.center = s.integers[1];
        seg.frame = s.integers[2];
        seg.type = s.integers[3];
        seg.first = s.integers[4];
        seg.last = s.integers[5];
        seg.daf = kernel.daf;
        if (seg.first < 1 || seg.last < seg.first || seg.last > daf.wordCount() || !(seg.begin <= seg.end))
            badSegment(daf, "its address range or time span is invalid");
        seg.meta = segmentLayout(daf, seg.type, seg.first, seg.last, false);
        kernel.spkKeys.push_back({seg.target, seg.begin, seg.end});
        kernel.spk.push_back(std::move(seg));
    }
}

void indexPck(LoadedKernel& kernel) {
    const DafFile& daf = *kernel.daf;
    if (daf.nd != 2 || daf.ni != 5) fail("SPICE(INVALIDFORMAT)", "The file " + daf.path + " is not a binary PCK file.");
    for (const auto& s : daf.summaries) {
        PckSegment seg;
        seg.begin = s.doubles[0];
        seg.end = s.doubles[1];
        seg.body = s.integers[0];
        seg.frame = s.integers[1];
        seg.type = s.integers[2];
        seg.first = s.integers[3];
        seg.last = s.integers[4];
        seg.daf = kernel.daf;
        if (seg.first < 1 || seg.last < seg.first || seg.last > daf.wordCount() || !(seg.begin <= seg.end))
            badSegment(daf, "its address range or time span is invalid");
        seg.meta = segmentLayout(daf, seg.type, seg.first, seg.last, true);
        kernel.pck.push_back(std::move(seg));
    }
}

// Euler angles (and their rates) of a binary PCK frame class id, or false.
bool pckAngles(int classId, double et, double angles[6], int& baseFrame) {
    const auto& kernels = state().kernels;
    for (auto k = kernels.rbegin(); k != kernels.rend(); ++k)
        for (auto s = k->pck.rbegin(); s != k->pck.rend(); ++s)
            if (s->body == classId && s->begin <= et && et <= s->end) {
                evaluateChebyshev(*s->daf, s->records, s->first, s->meta, s->type == 2 ? 3 : 6, et, angles);
                baseFrame = s->frame;
                return true;
            }
    return false;
}

namespace {

// A J2000 state in the frame `frame`.
State toFrame(const State& s, int frame, double et) {
    if (frame == 1) return s;
    const Rotation r = frameRotation(1, frame, et);
    const Vec3 p = mxv(r.r, position(s));
    const Vec3 v = add(mxv(r.r, velocity(s)), mxv(r.dr, position(s)));
    return {p[0], p[1], p[2], v[0], v[1], v[2]};
}

} // namespace

State spkGeometric(int target, double et, int frame, int observer) {
    State s{};
    if (target != observer) {
        static ResolvedLinks slots[resolvedLinkSlots];
        static int used = 0, next = 0;
        const unsigned long long generation = state().kernelGeneration;
        const ResolvedLinks* links = nullptr;
        for (int n = 0; n < used && !links; ++n) {
            const ResolvedLinks& l = slots[n];
            if (l.target == target && l.observer == observer && l.generation == generation && l.from <= et &&
                et <= l.to)
                links = &l;
        }
        if (!links) {
            // The first body of the target's chain that the observer's chain
            // reaches: the nearest common centre. The target's chain is walked
            // no further, and only the links up to it are evaluated.
            const auto& kernels = state().kernels;
            double from = -HUGE_VAL, to = HUGE_VAL;
            Chain t, o;
            chain(kernels, observer, et, from, to, o);
            chain(kernels, target, et, from, to, t, &o);
            int i = -1, j = -1;
            for (int a = 0; a < t.count && i < 0; ++a)
                for (int b = 0; b < o.count; ++b)
                    if (t.bodies[a] == o.bodies[b]) {
                        i = a;
                        j = b;
                        break;
                    }
            if (i < 0)
                fail("SPICE(SPKINSUFFDATA)", "Insufficient ephemeris data has been loaded to compute the state of " +
                                                 bodyText(target) + " relative to " + bodyText(observer) +
                                                 " at the ephemeris epoch " + epochText(et) + ".");
            if (i > ResolvedLinks::capacity || j > ResolvedLinks::capacity || !(from <= et && et <= to)) {
                const State a = chainedState(t.segments, i, et), b = chainedState(o.segments, j, et);
                for (int k = 0; k < 6; ++k) s[k] = a[k] - b[k];
                return toFrame(s, frame, et);
            }
            const int slot = used < resolvedLinkSlots ? used++ : next;
            next = (slot + 1) % resolvedLinkSlots;
            ResolvedLinks& l = slots[slot];
            l.target = target;
            l.observer = observer;
            l.generation = generation;
            l.from = from;
            l.to = to;
            l.targetLinks = i;
            l.observerLinks = j;
            std::copy(t.segments, t.segments + i, l.segments);
            std::copy(o.segments, o.segments + j, l.segments + i);
            links = &l;
        }
        const State a = chainedState(links->segments, links->targetLinks, et),
                    b = chainedState(links->segments + links->targetLinks, links->observerLinks, et);
        for (int k = 0; k < 6; ++k) s[k] = a[k] - b[k];
    }
    return toFrame(s, frame, et);
}

State spkSsb(int body, double et) { return spkGeometric(body, et, 1, 0); }

namespace {

struct Correction {
    bool none = true, lightTime = false, converged = false, stellar = false, transmit = false;
};

Correction parseCorrection(std::string_view text) {
    std::string t;
    for (char c : upper(text))
        if (c != ' ') t += c;
    Correction c;
    if (t == "NONE") return c;
    c.none = false;
    if (t.rfind("X", 0) == 0) {
        c.transmit = true;
        t = t.substr(1);
    }
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, "+S") == 0) {
        c.stellar = true;
        t = t.substr(0, t.size() - 2);
    }
    if (t == "LT")
        c.lightTime = true;
    else if (t == "CN")
        c.lightTime = c.converged = true;
    else
        fail("SPICE(INVALIDOPTION)", "The aberration correction '" + std::string(text) + "' is not recognised.");
    return c;
}

// Frame and correction texts resolved once per distinct text: callers ask with
// the same few texts again and again. A frame's meaning can change with the
// kernel pool, so its entries hold for one pool generation only; failures are
// not kept.
struct ResolvedFrame {
    std::string text;
    unsigned long long generation = 0;
    FrameInfo frame;
};
struct ResolvedCorrection {
    std::string text;
    Correction correction;
};
constexpr int resolvedSlots = 4;

const FrameInfo& resolvedFrame(std::string_view text) {
    static ResolvedFrame slots[resolvedSlots];
    static int used = 0, next = 0;
    const unsigned long long generation = state().poolGeneration;
    for (int i = 0; i < used; ++i)
        if (slots[i].generation == generation && slots[i].text == text) return slots[i].frame;
    const auto frame = frameByName(text);
    if (!frame) fail("SPICE(UNKNOWNFRAME)", "The requested output frame '" + std::string(text) + "' is not recognized by the reference frame subsystem.");
    const int slot = used < resolvedSlots ? used++ : next;
    next = (slot + 1) % resolvedSlots;
    slots[slot] = {std::string(text), generation, *frame};
    return slots[slot].frame;
}

const Correction& resolvedCorrection(std::string_view text) {
    static ResolvedCorrection slots[resolvedSlots];
    static int used = 0, next = 0;
    for (int i = 0; i < used; ++i)
        if (slots[i].text == text) return slots[i].correction;
    const Correction c = parseCorrection(text);
    const int slot = used < resolvedSlots ? used++ : next;
    next = (slot + 1) % resolvedSlots;
    slots[slot] = {std::string(text), c};
    return slots[slot].correction;
}

Vec3 stellarAberration(const Vec3& p, const Vec3& v) {
    const Vec3 u = scale(1.0 / norm(p), p);
    const Vec3 vbyc = scale(1.0 / clight, v);
    if (dot(vbyc, vbyc) >= 1.0) fail("SPICE(VALUEOUTOFRANGE)", "The observer's speed is not below the speed of light.");
    const Vec3 h = cross(u, vbyc);
    const double sinphi = norm(h);
    if (sinphi == 0) return p;
    const double phi = std::asin(std::min(1.0, sinphi));
    // Rotate p by phi about h.
    const Vec3 axis = scale(1.0 / sinphi, h);
    const double c = std::cos(phi), s = std::sin(phi);
    return add(add(scale(c, p), scale(s, cross(axis, p))), scale(dot(axis, p) * (1 - c), axis));
}

} // namespace

State spkCorrected(int target, double et, std::string_view ref, std::string_view abcorr, int observer, double& lt) {
    // Copied out: a nested request may reuse the slot.
    const FrameInfo& found = resolvedFrame(ref);
    const struct {
        int id, frameClass, center;
    } resolved{found.id, found.frameClass, found.center};
    const auto* frame = &resolved;
    const Correction c = resolvedCorrection(abcorr);
    State s{};
    double frameEt = et;
    if (c.none) {
        s = spkGeometric(target, et, 1, observer);
        lt = norm(position(s)) / clight;
    } else {
        const double sign = c.transmit ? 1.0 : -1.0;
        // The light-time corrected vector from the observer to the target at t.
        auto lightTimeCorrected = [&](double t, State& obs, State& tgt, double& l) {
            obs = spkSsb(observer, t);
            tgt = spkSsb(target, t);
            Vec3 r = sub(position(tgt), position(obs));
            l = norm(r) / clight;
            const int iterations = c.converged ? 5 : 1;
            for (int i = 0; i < iterations; ++i) {
                tgt = spkSsb(target, t + sign * l);
                r = sub(position(tgt), position(obs));
                const double next = norm(r) / clight;
                const bool done = std::fabs(next - l) <= 1e-15 * std::fabs(next);
                l = next;
                if (done && i > 0) break;
            }
            return r;
        };
        State obs{}, tgt{};
        const Vec3 r = lightTimeCorrected(et, obs, tgt, lt);
        const Vec3 u = scale(1.0 / std::max(norm(r), 1e-300), r);
        const Vec3 vt = velocity(tgt), vo = velocity(obs);
        const double dlt = dot(u, sub(vt, vo)) / (clight - sign * dot(u, vt));
        Vec3 v = sub(scale(1.0 + sign * dlt, vt), vo);
        Vec3 p = r;
        if (c.stellar) {
            auto apparent = [&](double t) {
                State o{}, g{};
                double l = 0;
                const Vec3 rr = lightTimeCorrected(t, o, g, l);
                return stellarAberration(rr, c.transmit ? scale(-1.0, velocity(o)) : velocity(o));
            };
            p = stellarAberration(r, c.transmit ? scale(-1.0, vo) : vo);
            // The apparent position's rate, by a central difference over one
            // second; at the very edge of the data the light-time rate stands.
            try {
                v = scale(0.5, sub(apparent(et + 1.0), apparent(et - 1.0)));
            } catch (const Failure&) {
            }
        }
        s = {p[0], p[1], p[2], v[0], v[1], v[2]};
        if (frame->frameClass != 1 && frame->center != observer) {
            // A non-inertial frame is taken at the epoch its centre is seen.
            double centreLt = 0;
            if (frame->center == target) {
                centreLt = lt;
            } else {
                const State centre = spkSsb(frame->center, et);
                centreLt = norm(sub(position(centre), position(obs))) / clight;
            }
            frameEt = et + sign * centreLt;
        }
    }
    if (frame->id == 1) return s;
    const Rotation r = frameRotation(1, frame->id, frameEt);
    const Vec3 p = mxv(r.r, position(s));
    const Vec3 v = add(mxv(r.r, velocity(s)), mxv(r.dr, position(s)));
    return {p[0], p[1], p[2], v[0], v[1], v[2]};
}

} // namespace detail

using namespace detail;

State spkez(int target, double et, std::string_view ref, std::string_view abcorr, int observer, double& lt) {
    lt = 0;
    return entry(State{}, [&] { return spkCorrected(target, et, ref, abcorr, observer, lt); });
}

Vec3 spkezp(int target, double et, std::string_view ref, std::string_view abcorr, int observer, double& lt) {
    lt = 0;
    return entry(Vec3{}, [&] { return position(spkCorrected(target, et, ref, abcorr, observer, lt)); });
}

} // namespace SpiceToolkit
