// Loading and unloading kernels, and the articulation kernel.

#include "spice/SpiceKernelPool.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/StreamReader.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "spice/Spice.hpp"
#include "spice/TimeConversions.hpp"
#include "spice/toolkit/NumberText.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace Spice {
namespace {

// The bookkeeping behind the static functions of SpiceKernelPool. Handles and loaded marks are
// keyed by path, and paths compare by their text, so two spellings of one file are two entries.
struct PoolState {
    SpiceKernelPool::Handles spk, pck, ck;
    // Loads whose handles are still loaded: a second unload of a file must not
    // pass a handle that may since belong to another file.
    std::map<std::filesystem::path, bool> spkLoaded, pckLoaded, ckLoaded;
    // Set only after the toolkit has accepted the file, so it names the set to unload before the
    // next one is loaded.
    std::optional<std::filesystem::path> metaKernel;
    bool isMetaKernelLoaded = false;
    // Kept apart from the table because the table is filled line by line: it may be present while
    // this is still false.
    bool isArticulationKernelLoaded = false;
    std::optional<SpiceKernelPool::Articulation> articulation;
};

// The pool has its own lock, distinct from the toolkit's lock(). Where both are held, lock() is
// taken first; a block passed to withLock must not take lock(), or two threads could wait for each
// other. Toolkit calls stay outside these blocks.
Support::Synchronized<PoolState>& pool() {
    static Support::Synchronized<PoolState> state;
    return state;
}

auto log() { return Support::namedLogger<"Spice.SpiceKernelPool">(); }

// Cuts at the first dot, not the last: "tour.v2.tm" is logged as "tour".
std::string metaName(const std::filesystem::path& url) {
    const std::string file = url.filename().string();
    const auto dot = file.find('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Lenient reading: leading blanks skipped, the longest numeric prefix, else 0.
double leadingNumber(const std::string& text) { return SpiceToolkit::leadingNumber(text); }

enum class Kind { spk, pck, ck };

// Loads through the toolkit first and records the handle afterwards, so a load that throws leaves
// the records as they were.
void loadKernel(const std::filesystem::path& url, Kind kind) {
    {
        // The guard covers only the error setup and is released before the load call.
        std::lock_guard guard(lock());
        setErrorHandling();
    }
    std::int32_t handle;
    const std::string path = url.string();
    switch (kind) {
    case Kind::spk: handle = spklef(path, callerText("spklef(file:caller:completion:)", 201)); break;
    case Kind::pck: handle = pcklof(path, callerText("pcklof(file:caller:completion:)", 202)); break;
    default: handle = cklpf(path, callerText("cklpf(file:caller:completion:)", 203)); break;
    }
    pool().withLock([&](PoolState& s) {
        auto& handles = kind == Kind::spk ? s.spk : kind == Kind::pck ? s.pck : s.ck;
        auto& loaded = kind == Kind::spk ? s.spkLoaded : kind == Kind::pck ? s.pckLoaded : s.ckLoaded;
        // Loading a path again replaces its earlier handle; only the latest can be unloaded
        // through the pool.
        handles[url] = handle;
        loaded[url] = true;
    });
    if (kind == Kind::spk) log()->info("Loaded SPK {}", url.filename().string());
    if (kind == Kind::ck) log()->info("Loaded CK {}", url.filename().string());
}

// Works in three steps: read the handle under the pool lock, unload without it, then clear the
// mark under it again. The handle itself stays in the map.
void unloadKernel(const std::filesystem::path& url, Kind kind) {
    const auto handle = pool().withLock([&](PoolState& s) -> std::optional<std::int32_t> {
        auto& handles = kind == Kind::spk ? s.spk : kind == Kind::pck ? s.pck : s.ck;
        auto& loaded = kind == Kind::spk ? s.spkLoaded : kind == Kind::pck ? s.pckLoaded : s.ckLoaded;
        auto it = handles.find(url);
        if (it == handles.end() || !loaded[url]) return std::nullopt;
        return it->second;
    });
    // A file never loaded, or already unloaded, is passed over without an error.
    if (!handle) return;
    switch (kind) {
    case Kind::spk: spkuef(*handle, callerText("spkuef(handle:caller:completion:)", 204)); break;
    case Kind::pck: pckuof(*handle, callerText("pckuof(handle:caller:completion:)", 205)); break;
    default: ckupf(*handle, callerText("ckupf(handle:caller:completion:)", 206)); break;
    }
    pool().withLock([&](PoolState& s) {
        auto& loaded = kind == Kind::spk ? s.spkLoaded : kind == Kind::pck ? s.pckLoaded : s.ckLoaded;
        // Cleared only once the toolkit call has returned; if it throws, the file still counts as
        // loaded and the unload can be tried again.
        loaded[url] = false;
    });
    const std::string name = url.filename().string();
    if (kind == Kind::spk) log()->info("Unloaded SPK {}", name);
    if (kind == Kind::pck) log()->info("Unloaded PCK {}", name);
    if (kind == Kind::ck) log()->info("Unloaded CK {}", name);
}

// The order is SPK, CK, PCK, which the log lines rely on when they print c[0], c[1] and c[2].
std::array<int, 3> counts() {
    const std::string caller = callerText("ktotal(kind:caller:completion:)", 207);
    return {ktotal(SpiceKernelType::spk, caller), ktotal(SpiceKernelType::ck, caller), ktotal(SpiceKernelType::pck, caller)};
}

} // namespace

void SpiceKernelPool::loadSpk(const std::filesystem::path& url) { loadKernel(url, Kind::spk); }
void SpiceKernelPool::loadPck(const std::filesystem::path& url) { loadKernel(url, Kind::pck); }
void SpiceKernelPool::loadCk(const std::filesystem::path& url) { loadKernel(url, Kind::ck); }
void SpiceKernelPool::unloadSpk(const std::filesystem::path& url) { unloadKernel(url, Kind::spk); }
void SpiceKernelPool::unloadPck(const std::filesystem::path& url) { unloadKernel(url, Kind::pck); }
void SpiceKernelPool::unloadCk(const std::filesystem::path& url) { unloadKernel(url, Kind::ck); }

// Keeps one meta kernel at a time: a different one is unloaded before the new one is furnished.
// Asking for the recorded path again only sets the flag, so a file changed on disk is not read
// anew.
void SpiceKernelPool::loadMetaKernel(const std::filesystem::path& url) {
    const bool same = pool().withLock([&](PoolState& s) {
        if (s.metaKernel && *s.metaKernel == url) {
            s.isMetaKernelLoaded = true;
            return true;
        }
        // Lowered before anything can fail, so an error further down leaves the state at not
        // loaded.
        s.isMetaKernelLoaded = false;
        return false;
    });
    if (same) return;
    {
        std::lock_guard guard(lock());
        setErrorHandling();
    }
    if (metaKernel()) unloadMetaKernel();
    pool().withLock([](PoolState& s) { s.metaKernel.reset(); });
    furnsh(url.string(), callerText("furnsh(file:caller:completion:)", 208));
    const auto c = counts();
    log()->info("Loaded meta kernel <{}> -> kernels: {} SPKs, {} CKs, {} PCKs", metaName(url), c[0], c[1], c[2]);
    // Path and flag change under one lock, so no reader sees one without the other.
    pool().withLock([&](PoolState& s) {
        s.metaKernel = url;
        s.isMetaKernelLoaded = true;
    });
}

void SpiceKernelPool::unloadMetaKernel() {
    if (!metaKernel()) return;
    const auto url = metaKernel();
    // The path is read twice under separate locks, so another thread may have cleared it since the
    // first check.
    if (!url) {
        log()->error("Invalid kernel path");
        throw SpiceError(SpiceError::ErrorKind::spiceDataNotFound, std::nullopt, std::nullopt,
                         "Spice.unloadMetaKernel():209 Invalid kernel path", "");
    }
    unload(url->string(), callerText("unload(file:caller:completion:)", 210));
    const auto c = counts();
    log()->info("Unloaded meta kernel <{}> -> kernels: {} SPKs, {} CKs, {} PCKs", metaName(*url), c[0], c[1], c[2]);
    // Done after the toolkit call, so a failing unload keeps the path on record.
    pool().withLock([](PoolState& s) {
        s.metaKernel.reset();
        s.isMetaKernelLoaded = false;
    });
}

// Leaves no entry in the pool state: a text kernel has no handle here, and no function of this
// pool unloads it singly.
void SpiceKernelPool::loadTextKernel(const std::string& path) {
    {
        std::lock_guard guard(lock());
        setErrorHandling();
    }
    ldpool(path, callerText("ldpool(filename:caller:completion:)", 211));
}

// Reads lines of the form "time angle" into two parallel lists, turning the time into a Julian
// date by way of ephemeris time.
void SpiceKernelPool::loadArticulationKernel(const std::filesystem::path& url) {
    {
        std::lock_guard guard(lock());
        setErrorHandling();
    }
    // Makes getArticulation refuse requests while the table is being replaced.
    pool().withLock([](PoolState& s) { s.isArticulationKernelLoaded = false; });
    // A folder opens as a stream but holds no lines: it is no articulation data either.
    std::error_code folderError;
    // The error code overload keeps a failing directory query from throwing; the path then goes on
    // to the reader.
    auto reader = std::filesystem::is_directory(url, folderError)
                      ? nullptr
                      : Support::StreamReader::fromPath(url, "\n", Support::StreamReader::Encoding::ascii, 4048);
    if (!reader) {
        log()->error("Articulation data not found");
        throw SpiceError(SpiceError::ErrorKind::articulationDataNotFound, std::nullopt, std::nullopt, "Articulation data not found", "");
    }
    // Closes the reader on every way out, including an exception from a time conversion in the
    // loop.
    struct Closer {
        std::shared_ptr<Support::StreamReader> r;
        ~Closer() { r->close(); }
    } closer{reader};
    pool().withLock([](PoolState& s) { s.articulation = Articulation{}; });
    while (auto line = reader->nextLine()) {
        const auto space = line->find(' ');
        // Lines without a space hold no pair of values and are skipped.
        if (space == std::string::npos) continue;
        const double et = Spice::utc2et(line->substr(0, space), callerText("utc2et(utcstr:caller:completion:)", 212));
        const auto text = et2utc(et, "J", 12, callerText("et2utc(et:format:prec:caller:completion:)", 213));
        if (!text) {
            pool().withLock([](PoolState& s) { s.articulation.reset(); });
            log()->error("Failed conversion to double");
            throw SpiceError(SpiceError::ErrorKind::failedDoubleConversion, std::nullopt, std::nullopt,
                             "Spice.load(articulationKernel:).214 Failed conversion to double", "");
        }
        // The "J" format puts "JD " before the number, hence the cut of three characters: "JD
        // 2451545.25" gives 2451545.25. Text of three characters or fewer gives 0.
        const double jd = text->size() > 3 ? leadingNumber(text->substr(3)) : 0.0;
        const double angle = leadingNumber(line->substr(space + 1));
        // Date and angle are added under one lock, so the lists stay equally long and index i
        // means the same line in both.
        pool().withLock([&](PoolState& s) {
            if (!s.articulation) s.articulation = Articulation{};
            s.articulation->julianDates.push_back(jd);
            s.articulation->angles.push_back(angle);
        });
    }
    // Raised last: if a line fails, the flag stays false and a partly filled table is not used for
    // lookups.
    pool().withLock([](PoolState& s) { s.isArticulationKernelLoaded = true; });
}

void SpiceKernelPool::unloadArticulationKernel() {
    pool().withLock([](PoolState& s) {
        if (!s.isArticulationKernelLoaded) return;
        s.articulation.reset();
        s.isArticulationKernelLoaded = false;
    });
}

// Sets table and flag together and checks neither against the other; getArticulation needs both.
void SpiceKernelPool::restoreArticulation(std::optional<Articulation> table, bool loaded) {
    pool().withLock([&](PoolState& s) {
        s.articulation = std::move(table);
        s.isArticulationKernelLoaded = loaded;
    });
}

// Returns the angle of the entry at or before the time in an ascending table, without
// interpolation and cut to a whole number. The result is -1 for an empty table or a time ahead of
// the first entry.
long SpiceKernelPool::getArticulation(double et) {
    // Under the toolkit lock: a kernel set that loads under it replaces the
    // table as one step.
    std::lock_guard guard(lock());
    // Works on a copy, so the search below does not hold the pool lock.
    const auto table = pool().withLock([](const PoolState& s) -> std::optional<Articulation> {
        if (!s.isArticulationKernelLoaded || !s.articulation) return std::nullopt;
        return s.articulation;
    });
    if (!table) {
        log()->error("Articulation kernel not loaded");
        throw SpiceError(SpiceError::ErrorKind::articulationDataNotLoaded, std::nullopt, std::nullopt,
                         "Spice.getArticulation(at:).215 Articulation kernel not loaded", "");
    }
    const double jd = et2jd(et);
    const auto& x = table->julianDates;
    const long n = static_cast<long>(x.size());
    if (n == 0) return -1;
    // Bisection in an ascending or descending list (the rule of the system's locate).
    long lower = -1, upper = n;
    const bool ascending = x[n - 1] >= x[0];
    // Keeps the sought place between lower and upper. With dates 10, 20, 30 and jd 25: middle 1
    // sets lower to 1, middle 2 sets upper to 2, so the result is 1. For jd 5 lower stays -1, for
    // jd 35 it ends at 2.
    while (upper - lower > 1) {
        const long middle = (lower + upper) / 2;
        if ((x[middle] <= jd) == ascending)
            lower = middle;
        else
            upper = middle;
    }
    long i = lower;
    // An exact hit on the first date must give 0; in a descending list the bisection would leave
    // -1. Testing it first also covers a single entry, for which n - 2 would be -1. A hit on the
    // last of three dates gives 1.
    if (jd == x[0]) i = 0;
    else if (jd == x[n - 1]) i = n - 2;
    if (i < 0) return -1;
    // Past the end the last angle goes on applying.
    const double angle = i >= n - 1 ? table->angles[n - 1] : table->angles[i];
    // Converting such a value to long is undefined behaviour. The limit 9e18 lies just below the
    // largest 64-bit integer, about 9.22e18.
    if (!std::isfinite(angle) || std::fabs(angle) > 9e18)
        throw SpiceError(SpiceError::ErrorKind::articulationDataNotFound, et, std::nullopt,
                         "Spice.getArticulation(at:).216 The articulation angle is not a finite number", "");
    // Cuts toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<long>(std::trunc(angle));
}

bool SpiceKernelPool::isMetaKernelLoaded() {
    // Waits for whoever holds the toolkit lock, unlike the getters below, which take the pool lock
    // only.
    std::lock_guard guard(lock());
    return pool().withLock([](const PoolState& s) { return s.isMetaKernelLoaded; });
}
std::optional<std::filesystem::path> SpiceKernelPool::metaKernel() {
    return pool().withLock([](const PoolState& s) { return s.metaKernel; });
}
bool SpiceKernelPool::isArticulationKernelLoaded() {
    return pool().withLock([](const PoolState& s) { return s.isArticulationKernelLoaded; });
}
// Returns a copy whatever the loaded flag says, so check isArticulationKernelLoaded for a complete
// table.
std::optional<SpiceKernelPool::Articulation> SpiceKernelPool::articulation() {
    return pool().withLock([](const PoolState& s) { return s.articulation; });
}
// Also lists files that have since been unloaded, as their handles stay in the map; isSpkLoaded
// tells the two apart.
SpiceKernelPool::Handles SpiceKernelPool::spkHandles() { return pool().withLock([](const PoolState& s) { return s.spk; }); }
SpiceKernelPool::Handles SpiceKernelPool::pckHandles() { return pool().withLock([](const PoolState& s) { return s.pck; }); }
bool SpiceKernelPool::isSpkLoaded(const std::filesystem::path& url) {
    // The contains test comes first because at throws for a path that was never loaded.
    return pool().withLock([&](const PoolState& s) { return s.spkLoaded.contains(url) && s.spkLoaded.at(url); });
}
bool SpiceKernelPool::isPckLoaded(const std::filesystem::path& url) {
    return pool().withLock([&](const PoolState& s) { return s.pckLoaded.contains(url) && s.pckLoaded.at(url); });
}
bool SpiceKernelPool::isCkLoaded(const std::filesystem::path& url) {
    return pool().withLock([&](const PoolState& s) { return s.ckLoaded.contains(url) && s.ckLoaded.at(url); });
}
SpiceKernelPool::Handles SpiceKernelPool::ckHandles() { return pool().withLock([](const PoolState& s) { return s.ck; }); }

} // namespace Spice
