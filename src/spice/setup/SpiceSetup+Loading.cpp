// Loading a kernel set into the process's kernel pool and unloading it.

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "Support/core/errors/Logging.hpp"
#include "spice/Spice.hpp"
#include "spice/SpiceKernelPool.hpp"
#include "spice/setup/SpiceSetup.hpp"
#include "spice/setup/SpiceUIError.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace Spice {

namespace {

using Path = SpiceSetup::Path;

auto log() { return Support::namedLogger<"SpiceUI.SpiceSetup">(); }

std::string fileName(const Path& url) { return url.filename().string(); }
// The extension includes its dot and is matched exactly, case included: "a.bpc" matches ".bpc" but
// "a.BPC" does not. A PCK entry that is neither .bpc nor .tpc is therefore passed over by both
// loading and unloading, with no error.
bool hasExtension(const Path& url, const char* extension) { return url.extension() == extension; }

// What a load has done so far, undone newest first when a later step fails.
class Rollback {
  public:
    // Steps must own what they use (capture by value), because they run after the function that
    // added them has returned.
    void add(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
    // This runs while another exception is being handled, so it must not throw: a failed step is
    // logged and the older steps still run. The list is cleared at the end, so a second call would
    // do nothing.
    void run() noexcept {
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            try {
                (*it)();
            } catch (const std::exception& error) {
                log()->error("Failed to undo a kernel load: {}", error.what());
            }
        }
        steps_.clear();
    }

  private:
    std::vector<std::function<void()>> steps_;
};

// Text kernels are not recorded by the toolkit: a failed load puts the pool's
// variables back as a whole instead (see SpiceSetup::load).
void loadText(const Path& url) { Spice::ldpool(url.string()); }

// A binary kernel loaded before this load stays loaded when the load fails.
template <typename Load, typename Unload, typename IsLoaded>
void loadBinary(const Path& url, Rollback& rollback, Load load, Unload unload, IsLoaded isLoaded) {
    // This has to be asked before the load, since afterwards the answer no longer tells who loaded
    // the file. With SPKs A, B and C, where A was loaded earlier and C fails, the rollback unloads
    // B and leaves A. C gets no step because its load threw before add was reached.
    const bool before = isLoaded(url);
    load(url);
    if (!before) rollback.add([url, unload] { unload(url); });
}

void loadMetaKernel(const SpiceSetup& setup, Rollback& rollback) {
    if (!setup.metaKernel) {
        log()->error("Meta kernel is not defined!");
        throw SpiceUIError::undefinedKernel("Undefined meta kernel!");
    }
    // These three values are copied before anything changes, because the restore step needs the
    // state from before this load, and may run much later, after an articulation failure.
    const Path url = *setup.metaKernel;
    const auto previous = SpiceKernelPool::metaKernel();
    const bool previousLoaded = SpiceKernelPool::isMetaKernelLoaded();
    // The wrapper unloads the meta kernel it holds before it loads another one;
    // a failure brings that one back.
    const auto restore = [previous, previousLoaded, url] {
        // When the same file was already the held meta kernel, there is no other one to bring
        // back, so it stays as it is.
        if (previous == url) return;
        SpiceKernelPool::unloadMetaKernel();
        if (previous && previousLoaded) SpiceKernelPool::loadMetaKernel(*previous);
    };
    try {
        SpiceKernelPool::loadMetaKernel(url);
    } catch (const SpiceError& error) {
        log()->error("Failed to load {}: {}", url.string(), error.what());
        // The step is added on failure too, unlike in loadBinary: the previous meta kernel may
        // already be gone when the new one fails to load.
        rollback.add(restore);
        throw SpiceUIError::loadingError("Failed to load meta kernel from " + url.string(), error);
    }
    rollback.add(restore);
}

// Loads the individual kernels by kind and stops at the first failure. SpiceError is rethrown as
// SpiceUIError with the kind in its text; another exception type passes through unchanged, and
// load() rolls back in either case. Absent optional kernels and empty lists are skipped, so a set
// with only an articulation kernel passes through here without effect.
void loadKernels(const SpiceSetup& setup, Rollback& rollback) {
    if (const auto& url = setup.sclkKernel) {
        try {
            loadText(*url);
        } catch (const SpiceError& error) {
            log()->error("Failed to load SCLK {}: {}", url->string(), error.what());
            throw SpiceUIError::loadingError("Failed to load SCLK from " + url->string(), error);
        }
        log()->info("loaded SCLK {}", fileName(*url));
    }
    if (const auto& url = setup.leapSecondKernel) {
        try {
            loadText(*url);
        } catch (const SpiceError& error) {
            log()->error("Failed to load leap seconds kernel {}: {}", url->string(), error.what());
            throw SpiceUIError::loadingError("Failed to load leap seconds kernel from " + url->string(), error);
        }
        log()->info("loaded leap seconds kernel {}", fileName(*url));
    }
    try {
        // Two passes over the same list put the binary PCKs ahead of the text ones, whatever their
        // order in the list. The binary ones get undo steps; the text ones rely on the saved pool
        // variables.
        for (const auto& url : setup.pcKernels)
            if (hasExtension(url, ".bpc"))
                loadBinary(url, rollback, SpiceKernelPool::loadPck, SpiceKernelPool::unloadPck,
                           SpiceKernelPool::isPckLoaded);
        for (const auto& url : setup.pcKernels)
            if (hasExtension(url, ".tpc")) {
                loadText(url);
                log()->info("loaded PCK {}", fileName(url));
            }
    } catch (const SpiceError& error) {
        log()->error("Failed to load PCK: {}", error.what());
        throw SpiceUIError::loadingError("Failed to load PCK", error);
    }
    try {
        for (const auto& url : setup.spKernels)
            loadBinary(url, rollback, SpiceKernelPool::loadSpk, SpiceKernelPool::unloadSpk,
                       SpiceKernelPool::isSpkLoaded);
    } catch (const SpiceError& error) {
        log()->error("Failed to load SPK: {}", error.what());
        throw SpiceUIError::loadingError("Failed to load SPK", error);
    }
    try {
        for (const auto& url : setup.cKernels)
            loadBinary(url, rollback, SpiceKernelPool::loadCk, SpiceKernelPool::unloadCk, SpiceKernelPool::isCkLoaded);
    } catch (const SpiceError& error) {
        log()->error("Failed to load CK: {}", error.what());
        throw SpiceUIError::loadingError("Failed to load CK", error);
    }
}

void loadArticulationKernel(const SpiceSetup& setup, Rollback& rollback) {
    if (!setup.articulationKernel) {
        log()->error("Articulation kernel is not defined!");
        throw SpiceUIError::undefinedKernel("Undefined Articulation kernel!");
    }
    const Path& url = *setup.articulationKernel;
    // The error_code overload keeps exists() from throwing a filesystem error. A path that cannot
    // be examined gives false and is reported as not existing. The check comes before the wrapper
    // is called, so a missing file leaves the loaded table untouched.
    std::error_code ignored;
    if (!std::filesystem::exists(url, ignored))
        throw SpiceUIError::kernelDoesNotExist("Articulation Kernel " + fileName(url) + " does not exist!");
    // The wrapper drops the loaded table when it starts reading another one.
    rollback.add([table = SpiceKernelPool::articulation(), loaded = SpiceKernelPool::isArticulationKernelLoaded()] {
        SpiceKernelPool::restoreArticulation(table, loaded);
    });
    try {
        // The undo step is already in place here. The captures above were evaluated when it was
        // added, so they hold the previous table even if this call fails halfway.
        SpiceKernelPool::loadArticulationKernel(url);
    } catch (const SpiceError& error) {
        throw SpiceUIError::loadingError("Time conversion error", error);
    }
    log()->info("Loaded articulation kernel <{}>", fileName(url));
}

// One kind of individual kernel to unload: its entries, the call and its texts.
template <typename Unload>
void unloadEach(const std::vector<Path>& urls, Unload unload, const char* done, const char* failure) {
    for (const auto& url : urls) {
        try {
            unload(url);
        } catch (const SpiceError& error) {
            throw SpiceUIError::unloadingError(failure + fileName(url), error);
        }
        log()->info("{} {}", done, fileName(url));
    }
}

std::vector<Path> withExtension(const std::vector<Path>& urls, const char* extension) {
    std::vector<Path> result;
    for (const auto& url : urls)
        if (hasExtension(url, extension)) result.push_back(url);
    return result;
}

void unloadKernels(const SpiceSetup& setup) {
    const auto unloadText = [](const Path& url) { Spice::unload(url.string()); };
    // Turns an optional path into a list of zero or one entries, so the single kernels can go
    // through unloadEach as well.
    const auto one = [](const std::optional<Path>& url) { return url ? std::vector<Path>{*url} : std::vector<Path>{}; };
    unloadEach(one(setup.sclkKernel), unloadText, "unloaded SCLK", "Failed to unload SCLK ");
    unloadEach(one(setup.leapSecondKernel), unloadText, "unloaded leap seconds kernel",
               "Failed to unload leap seconds kernel ");
    // Splits PCKs by the same extensions as loadKernels, because binary ones are unloaded through
    // SpiceKernelPool and text ones through the toolkit call. The two filters must stay in step
    // with loading.
    unloadEach(withExtension(setup.pcKernels, ".bpc"), SpiceKernelPool::unloadPck, "unloaded PCK",
               "Failed to unload PCK ");
    unloadEach(withExtension(setup.pcKernels, ".tpc"), unloadText, "unloaded PCK", "Failed to unload PCK ");
    unloadEach(setup.spKernels, SpiceKernelPool::unloadSpk, "unloaded SPK", "Failed to unload SPK ");
    unloadEach(setup.cKernels, SpiceKernelPool::unloadCk, "unloaded CK", "Failed to unload CK ");
}

} // namespace

void SpiceSetup::load() {
    std::lock_guard guard(Spice::lock());
    // Cleared before any work, so a reload that fails leaves the set marked as not loaded even if
    // it was loaded before.
    isLoaded_ = false;
    const SpiceObject previousSpacecraft = Spice::spacecraft();
    Spice::setSpacecraft(spacecraft);
    // The snapshot must precede the first kernel, as it is the only way back for text kernels,
    // which add no undo steps.
    const auto variables = SpiceToolkit::savePool();
    Rollback rollback;
    try {
        if (useMetaKernel)
            loadMetaKernel(*this, rollback);
        else
            loadKernels(*this, rollback);
        if (useArticulationKernel) loadArticulationKernel(*this, rollback);
    } catch (...) {
        // The order matters: undo steps may load or unload kernels and so change the pool's
        // variables, so the snapshot is put back after them. The original exception is then
        // rethrown.
        rollback.run();
        SpiceToolkit::restorePool(*variables);
        Spice::setSpacecraft(previousSpacecraft);
        throw;
    }
    isLoaded_ = true;
}

void SpiceSetup::unload() {
    std::lock_guard guard(Spice::lock());
    // When another meta kernel is now held, nothing is unloaded for this one, yet the set still
    // ends up marked as not loaded.
    if (useMetaKernel) {
        // Only this set's own meta kernel: another set may have loaded its own since.
        if (metaKernel && SpiceKernelPool::metaKernel() == *metaKernel) {
            try {
                SpiceKernelPool::unloadMetaKernel();
            } catch (const SpiceError& error) {
                log()->error("Failed to unload kernel");
                throw SpiceUIError::spiceError("Failed to unload kernel", error);
            }
        }
    } else {
        unloadKernels(*this);
    }
    if (useArticulationKernel) SpiceKernelPool::unloadArticulationKernel();
    // Reached only when nothing above threw. After a failure the flag keeps its value, although
    // some kernels may already be unloaded.
    isLoaded_ = false;
}

} // namespace Spice
