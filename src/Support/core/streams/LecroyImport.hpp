#pragma once
// Converts one binary trace file saved by a LeCroy WaveSurfer oscilloscope
// into amplitudes in physical units with the trace's time base, trigger time,
// value range, input coupling and probe attenuation. A self-contained tool for
// laboratory traces.
//
// The descriptor and the samples are read in the trace's own byte order:
// COMM_ORDER 1 is least significant byte first, 0 most significant first.
// Samples are 16-bit for COMM_TYPE 1 and 8-bit otherwise; amplitude =
// sample × VERTICAL_GAIN − VERTICAL_OFFSET, negated exactly when inverted.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "Support/core/values/Date.hpp"
#include "Support/core/errors/Error.hpp"
#include "Support/core/streams/WaveSurferHeader.hpp"

namespace Support {

// The input coupling of the traced channel.
enum class VerticalCoupling { dc50Ohms, dc1MOhm, ac1MOhm, ground };

// Why a trace could not be converted; the description is the case name.
class LecroyError : public Error {
public:
    enum class Case { fileAccessFailed, headerError, incompleteFile };
    explicit LecroyError(Case errorCase);
    Case errorCase() const { return case_; }
    friend bool operator==(const LecroyError& a, const LecroyError& b) { return a.case_ == b.case_; }

private:
    Case case_;
};

struct LecroyImport {
    // The converted trace.
    struct Result {
        std::vector<float> amplitudes;
        double startTime = 0;            // HORIZ_OFFSET
        double samplingTime = 0;         // HORIZ_INTERVAL
        std::optional<Date> timeStamp;   // the trigger time, UTC
        std::array<float, 2> range{};    // MIN_VALUE, MAX_VALUE as stored
        VerticalCoupling verticalCoupling = VerticalCoupling::dc50Ohms;
        double probeAttenuation = 0;     // PROBE_ATT
    };

    // Receives the readers' warnings and the import's own error.
    std::shared_ptr<spdlog::logger> logger;

    // Reads and scales the trace. Throws std::system_error when the file
    // cannot be opened, LecroyError::fileAccessFailed for an absent path,
    // headerError for a descriptor that ends early or names an unknown
    // coupling, incompleteFile (after logging "Incomplete wavesurfer file")
    // for a sample array shorter than WAVE_ARRAY_1.
    Result convert(const std::optional<std::filesystem::path>& waveSurferFile, bool inverted) const;

    // The descriptor of the trace file, read in the trace's byte order.
    WaveSurferHeader readHeader(const std::optional<std::filesystem::path>& waveSurferFile) const;
};

} // namespace Support
