#pragma once
// The process-wide record of the SPICE kernels the system has loaded: SPK,
// PCK and CK files with their toolkit handles, at most one meta-kernel with
// its kernel counts, text kernels, and the articulation kernel (a text table of
// the articulated platform's angle over time that this module reads itself).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace Spice {

class SpiceKernelPool {
public:
    using Handles = std::map<std::filesystem::path, std::int32_t>;
    struct Articulation {
        std::vector<double> julianDates;
        std::vector<double> angles;  // degrees
    };

    static void loadSpk(const std::filesystem::path& url);
    static void loadPck(const std::filesystem::path& url);
    static void loadCk(const std::filesystem::path& url);
    static void unloadSpk(const std::filesystem::path& url);
    static void unloadPck(const std::filesystem::path& url);
    static void unloadCk(const std::filesystem::path& url);
    static void loadMetaKernel(const std::filesystem::path& url);
    static void unloadMetaKernel();
    static void loadTextKernel(const std::string& path);
    static void loadArticulationKernel(const std::filesystem::path& url);
    static void unloadArticulationKernel();
    // The articulation angle at an ephemeris time, truncated to whole degrees;
    // -1 before the first record.
    static long getArticulation(double et);

    static bool isMetaKernelLoaded();  // read under the toolkit lock
    static std::optional<std::filesystem::path> metaKernel();
    static bool isArticulationKernelLoaded();
    static std::optional<Articulation> articulation();
    // Puts back a table and its loaded mark as articulation() and
    // isArticulationKernelLoaded() gave them (what a failed load undoes).
    static void restoreArticulation(std::optional<Articulation> table, bool loaded);
    static Handles spkHandles();
    static Handles pckHandles();
    static Handles ckHandles();
    // Whether the file is loaded now through loadSpk, loadPck or loadCk.
    static bool isSpkLoaded(const std::filesystem::path& url);
    static bool isPckLoaded(const std::filesystem::path& url);
    static bool isCkLoaded(const std::filesystem::path& url);
};

} // namespace Spice
