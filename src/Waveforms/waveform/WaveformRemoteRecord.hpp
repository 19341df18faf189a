#pragma once
// A waveform as the remote research database's waveform record: the full
// record with its sample blocks compressed by the chosen algorithm, or the
// summary record with measured values and fit results but no samples.

#include <optional>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/CompressionAlgorithm.hpp"
#include "remote-model/HaldenWaveformDTO.hpp"

namespace Waveforms {

class Waveform;

// The block compressed with the algorithm (none: unchanged); a failure throws
// HaldenWaveformError naming the algorithm, the block size and the cause.
Support::Data compressWaveformData(const Support::Data& data, HaldenModels::CompressionAlgorithm algorithm);

// The full record: physical amplitudes (with an optional factor override) as
// packed 32-bit floats, DN samples as packed 16-bit integers and, for a
// waveform that is not equidistant, its sample times as packed 64-bit floats,
// each compressed. Throws HaldenWaveformError or the JSON encoder's error.
HaldenModels::HaldenWaveformDTO remoteRecord(const Waveform& waveform, const Support::UUID& eventID,
                                             const Support::UUID& definitionID, std::optional<float> factor,
                                             HaldenModels::CompressionAlgorithm compression);
// The same values without samples and without compression.
HaldenModels::HaldenWaveformDTO remoteSummary(const Waveform& waveform, const Support::UUID& eventID,
                                              const Support::UUID& definitionID);

} // namespace Waveforms
