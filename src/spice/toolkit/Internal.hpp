#pragma once
// Shared state and helpers of the kernel reader; not part of its interface.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "spice/toolkit/Toolkit.hpp"

namespace SpiceToolkit::detail {

// A failure inside the reader: the short message ("SPICE(NOLEAPSECONDS)") and
// the long one. Public routines turn it into the toolkit's failure state.
struct Failure {
    std::string shortMessage;
    std::string longMessage;
};
[[noreturn]] void fail(std::string shortMessage, std::string longMessage);

// One variable of the kernel pool: numbers or strings, never both.
struct PoolVariable {
    bool numeric = true;
    std::vector<double> numbers;
    std::vector<std::string> strings;
};

// A DAF file read into memory, in either byte order.
struct DafSummary {
    std::vector<double> doubles;
    std::vector<int> integers;
    std::string name;
};
struct DafFile {
    std::string path;
    std::string idWord;  // "DAF/SPK", "DAF/CK", "DAF/PCK", ...
    bool bigEndian = false;
    int nd = 0;
    int ni = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<DafSummary> summaries;
    // The word at a 1-based DAF address; out of range is a failure.
    double word(long long address) const;
    void words(long long first, long long count, double* out) const;
    long long wordCount() const { return static_cast<long long>(bytes.size() / 8); }
};
std::shared_ptr<DafFile> openDaf(const std::string& path);
std::shared_ptr<DafFile> dafFromBytes(std::vector<std::uint8_t> bytes, const std::string& path);

// The last few records of a segment that were evaluated, decoded into native
// doubles, so that states close in time neither copy nor byte-swap their
// record again. Used under the reader's mutex only.
struct RecordCache {
    static constexpr int slots = 4;
    long long index[slots] = {-1, -1, -1, -1};
    std::vector<double> words;  // slots records of one size, one after the other
    int next = 0;
};

struct SpkSegment {
    int target = 0, center = 0, frame = 0, type = 0;
    double begin = 0, end = 0;
    long long first = 0, last = 0;  // word addresses
    std::shared_ptr<DafFile> daf;
    // Type-specific layout read once when the file is loaded.
    std::vector<double> meta;
    mutable RecordCache records;
};
struct PckSegment {
    int body = 0, frame = 0, type = 0;
    double begin = 0, end = 0;
    long long first = 0, last = 0;
    std::shared_ptr<DafFile> daf;
    std::vector<double> meta;
    mutable RecordCache records;
};
struct CkSegment {
    int inst = 0, frame = 0, type = 0;
    bool hasAv = false;
    double begin = 0, end = 0;
    long long first = 0, last = 0;
    std::shared_ptr<DafFile> daf;
};

// What the search for a body's segment compares, packed apart from the
// segments themselves.
struct SegmentKey {
    int target = 0;
    double begin = 0, end = 0;
};

struct LoadedKernel {
    std::string path;
    std::string kind;       // "SPK", "CK", "PCK", "TEXT", "META", "EK"
    int handle = 0;
    bool furnished = false;  // loaded through furnsh (counted by ktotal)
    std::string meta;        // the meta-kernel that loaded it, if any
    std::shared_ptr<DafFile> daf;
    std::vector<SpkSegment> spk;
    std::vector<SegmentKey> spkKeys;  // one per segment of `spk`, in its order
    std::vector<PckSegment> pck;
    std::vector<CkSegment> ck;
};

void indexSpk(LoadedKernel& kernel);
void indexPck(LoadedKernel& kernel);
void indexCk(LoadedKernel& kernel);

struct ToolkitState {
    std::recursive_mutex mutex;
    bool failed = false;
    std::string shortMessage;
    std::string longMessage;
    std::string action = "ABORT";
    std::string device = "SCREEN";
    std::map<std::string, PoolVariable> pool;
    // Load order: later entries have priority.
    std::vector<LoadedKernel> kernels;
    int nextHandle = 1;
    unsigned long long poolGeneration = 0;  // bumped on every pool change
    unsigned long long kernelGeneration = 0;  // bumped around every change of `kernels` (KernelChange)
};

ToolkitState& state();

// Marks a change of the loaded kernels: every change of `kernels` is made
// inside one, with no state asked for between the change and the end of the
// scope, however it ends. What was found in the kernels before it (segments
// found for an epoch, kept between requests) is looked up again after it.
struct KernelChange {
    KernelChange() { ++state().kernelGeneration; }
    ~KernelChange() { ++state().kernelGeneration; }
    KernelChange(const KernelChange&) = delete;
    KernelChange& operator=(const KernelChange&) = delete;
};

// Runs `body` as a public routine: under the reader's mutex, returning
// `fallback` at once while a failure is pending, and turning a Failure into the
// failure state.
template <typename R, typename F>
R entry(R fallback, F&& body) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.failed) return fallback;
    try {
        return body();
    } catch (const Failure& f) {
        s.failed = true;
        s.shortMessage = f.shortMessage;
        s.longMessage = f.longMessage;
        return fallback;
    }
}
template <typename F>
void entryVoid(F&& body) {
    entry<int>(0, [&] {
        body();
        return 0;
    });
}

// Kernel pool.
void loadTextKernel(const std::string& path, std::map<std::string, PoolVariable>& pool);
void parseTextKernel(std::string_view text, const std::string& path, std::map<std::string, PoolVariable>& pool);
const PoolVariable* poolVariable(const std::string& name);
std::vector<double> poolNumbers(const std::string& name);  // fails when missing
std::vector<std::string> poolStrings(const std::string& name);
// Joins strings continued with a trailing '+'.
std::vector<std::string> joinContinued(const std::vector<std::string>& strings);
double parseNumber(std::string_view text, bool& ok);

// Time.
double utcToEt(std::string_view text);
double tdbMinusTt(double tt);
double etToTt(double et);
double ttToEt(double tt);
// Formal calendar seconds past J2000 of a UTC calendar date (no leap seconds counted).
double formalSeconds(long long year, int month, int day, int hour, int minute, double second);
bool parseCalendar(std::string_view text, double& formal, bool& isJulianDate);
bool parseCalendarSeconds(std::string_view text, double& formal, bool& isJulianDate, double& secondOfMinute);

// Bodies and frames.
int bodyCode(std::string_view name);  // name or number; fails when unknown
std::optional<int> builtInBodyCode(const std::string& normalizedName);
std::optional<std::string> builtInBodyName(int code);
std::string normalizeName(std::string_view name);

struct FrameInfo {
    int id = 0;
    std::string name;
    int frameClass = 1;  // 1 inertial, 2 PCK, 3 CK, 4 TK, 5 dynamic
    int classId = 0;
    int center = 0;
};
std::optional<FrameInfo> frameByName(std::string_view name);
std::optional<FrameInfo> frameById(int id);
// The rotation from frame `from` to frame `to` at et, with its time derivative.
struct Rotation {
    Mat3 r{};
    Mat3 dr{};
};
Rotation frameRotation(int from, int to, double et);
Rotation rotationToJ2000(int frame, double et);  // vectors of `frame` to J2000

// Ephemerides.
bool pckAngles(int classId, double et, double angles[6], int& baseFrame);
bool ckRotation(int inst, double et, Mat3& cmatrix, int& baseFrame);
State spkGeometric(int target, double et, int frame, int observer);  // frame id
State spkSsb(int body, double et);  // J2000, relative to the solar-system barycentre
State spkCorrected(int target, double et, std::string_view ref, std::string_view abcorr, int observer, double& lt);

// Spacecraft clock.
double sclkToEt(int sc, double ticks);
double etToTicks(int sc, double et);

// Small linear algebra.
inline Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 scale(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec3 mxv(const Mat3& m, const Vec3& v) {
    return {dot(m[0], v), dot(m[1], v), dot(m[2], v)};
}
inline Vec3 mtxv(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2], m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2],
            m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2]};
}
Mat3 mxm(const Mat3& a, const Mat3& b);
Mat3 transpose(const Mat3& a);
Mat3 identity();
Mat3 rotationAbout(int axis, double angle);  // the toolkit's rotate(): frame rotation
inline Vec3 position(const State& s) { return {s[0], s[1], s[2]}; }
inline Vec3 velocity(const State& s) { return {s[3], s[4], s[5]}; }

constexpr double pi = 3.141592653589793;
constexpr double clight = 299792.458;
constexpr double secondsPerDay = 86400.0;
constexpr double julianDateJ2000 = 2451545.0;

std::string upper(std::string_view text);
std::string trim(std::string_view text);

} // namespace SpiceToolkit::detail
