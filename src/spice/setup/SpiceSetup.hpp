#pragma once
// The SPICE kernel files one project uses: the spacecraft whose geometry it
// computes and either a meta kernel or the individual kernels by kind (clock,
// leap seconds, ephemerides, pointing, instrument, frames, planetary
// constants), plus an optional articulation kernel. A plain value; the
// project keeps at most one and stores it under "spiceSetup".
//
// Stored form: "sclkKernel", "leapSecondKernel" (a URL or null),
// "spkKernels", "ckKernels", "instrumentKernels", "frameKernels",
// "pckKernels" (arrays of URLs, required), "metaKernel" (URL or null),
// "useMetaKernel", "articulationKernel" (URL or null),
// "useArticulationKernel", "spacecraft" (the NAIF ID code; missing or null
// reads as `defaultSpacecraft`). A URL is a record {"relative": file URL
// text}. `id` and `isLoaded` are not stored: a record read gets a new `id`
// and is not loaded.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"
#include "spice/SpiceObject.hpp"

namespace Spice {

class SpiceSetup {
  public:
    using Path = std::filesystem::path;

    // The stored keys in their written order; each key's integer value is its
    // position, 0 for "sclkKernel" to 11 for "spacecraft".
    enum class CodingKeys {
        sclkKernel,
        leapSecondKernel,
        spkKernels,
        ckKernels,
        instrumentKernels,
        frameKernels,
        pckKernels,
        metaKernel,
        useMetaKernel,
        articulationKernel,
        useArticulationKernel,
        spacecraft,
    };
    static constexpr std::array<std::string_view, 12> codingKeyNames{"sclkKernel",
                                                                     "leapSecondKernel",
                                                                     "spkKernels",
                                                                     "ckKernels",
                                                                     "instrumentKernels",
                                                                     "frameKernels",
                                                                     "pckKernels",
                                                                     "metaKernel",
                                                                     "useMetaKernel",
                                                                     "articulationKernel",
                                                                     "useArticulationKernel",
                                                                     "spacecraft"};
    static constexpr std::string_view name(CodingKeys key) { return codingKeyNames[size_t(key)]; }
    static constexpr int64_t intValue(CodingKeys key) { return int64_t(key); }
    // The key of an integer value; none outside 0 to 11.
    static constexpr std::optional<CodingKeys> codingKey(int64_t intValue) {
        if (intValue < 0 || intValue >= int64_t(codingKeyNames.size())) return std::nullopt;
        return CodingKeys(intValue);
    }

    // The spacecraft of records that name none, and of the kernels that older
    // project files kept under "spiceMetaKernel" and "articulationKernel".
    static constexpr SpiceObject::Case defaultSpacecraft = SpiceObject::tavoHost;

    SpiceSetup(std::optional<Support::UUID> id, SpiceObject spacecraft, std::optional<Path> sclkKernel,
               std::optional<Path> leapSecondKernel, std::vector<Path> spKernels, std::vector<Path> cKernels,
               std::vector<Path> iKernels, std::vector<Path> fKernels, std::vector<Path> pcKernels,
               std::optional<Path> metaKernel, bool useMetaKernel, std::optional<Path> articulationKernel,
               bool useArticulationKernel);
    // A meta kernel alone (useMetaKernel true, useArticulationKernel false).
    static SpiceSetup withMetaKernel(SpiceObject spacecraft, std::optional<Path> metaKernel);
    // An articulation kernel alone (useMetaKernel false, useArticulationKernel true).
    static SpiceSetup withArticulationKernel(SpiceObject spacecraft, std::optional<Path> articulationKernel);
    // Both (both flags true).
    static SpiceSetup withArticulationAndMetaKernel(SpiceObject spacecraft, std::optional<Path> articulationKernel,
                                                    std::optional<Path> metaKernel);

    Support::UUID id;
    SpiceObject spacecraft;
    std::optional<Path> sclkKernel;
    std::optional<Path> leapSecondKernel;
    std::vector<Path> spKernels;
    std::vector<Path> cKernels;
    std::vector<Path> iKernels;
    std::vector<Path> fKernels;
    std::vector<Path> pcKernels;
    std::optional<Path> metaKernel;
    bool useMetaKernel = false;
    std::optional<Path> articulationKernel;
    bool useArticulationKernel = false;

    // True only after the last load of this record succeeded in full.
    bool isLoaded() const { return isLoaded_; }

    // Makes the spacecraft the process's clock spacecraft, then loads the
    // meta kernel (when `useMetaKernel`) or the individual kernels (clock,
    // leap seconds, binary then text PCKs, SPKs, CKs), then the articulation
    // kernel when used; loaded only when every step succeeded. Instrument and
    // frame kernels are kept, not loaded.
    //
    // The whole load runs under the toolkit lock, so no query of another
    // thread sees a partly loaded set. A failure throws SpiceUIError after
    // unloading what this load had loaded and restoring the previous
    // spacecraft, meta kernel, articulation table and pool variables. Logs
    // under "SpiceUI.SpiceSetup".
    void load();
    // Unloads this set's meta kernel when it is the one loaded, or its
    // individual kernels (in loading order), and the articulation table when
    // used; no longer loaded afterwards. Throws SpiceUIError at the first
    // failure and then keeps its loaded state.
    void unload();

    // "uses metakernel <path or nil>", or "uses individual kernel
    // definitions: <n> PCK, <n> SPK, <n>" (the CK count last).
    std::string description() const;
    // "spacecraft: <name>\n" and the description.
    std::string debugDescription() const;

    void encode(Support::Encoder& encoder) const;
    static SpiceSetup decode(const Support::Decoder& decoder);

    // Same spacecraft, flags, kernels that are in use, clock and leap-second
    // kernels, and lists holding the same files (compared after sorting by file name).
    friend bool operator==(const SpiceSetup& a, const SpiceSetup& b);

  private:
    bool isLoaded_ = false;
};

// A file path as a stored URL, and back (the URL coding of the project files).
void encodeFileURL(Support::Encoder& encoder, const std::filesystem::path& path);
std::filesystem::path decodeFileURL(const Support::Decoder& decoder);

} // namespace Spice
