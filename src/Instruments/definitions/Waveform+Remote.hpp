#pragma once
// Waveforms rebuilt from waveform records of the remote research database:
// a waveform described by a time-of-flight or auxiliary definition, the
// waveform of one gain stage, and a plain waveform.
//
// Sample blocks are decompressed with the record's algorithm: `amplitudes`
// as 32-bit floats, `amplitudesDN` as unsigned 16-bit integers and `times` as
// 64-bit floats, all little-endian (trailing bytes that fill no value are
// dropped). A block that cannot be decompressed is reported to the import
// issues (the definition's uuid, "<shortName>: <error>") and the waveform
// goes on without it. A record without startTime, samplingTime or id throws
// HaldenInstrumentError::undefinedProperty before anything else happens; a
// fit-parameter or changed-gain text that does not decode throws the
// decoder's error. A `times` block of fewer than two values counts as absent.

#include <memory>
#include <optional>

#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/InstrumentError.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "remote-model/HaldenWaveformDTO.hpp"

namespace Instruments {

// The block decompressed (none: unchanged); absent stays absent. Throws
// HaldenInstrumentError::waveformUncompressionFailed.
std::optional<Support::Data> decompressedData(const std::optional<Support::Data>& block,
                                              HaldenModels::CompressionAlgorithm algorithm);

// A waveform of a time-of-flight (`isAuxiliary` false) or auxiliary channel:
// samples, flags, features, baseline trend, fit and gain changes.
std::shared_ptr<Waveforms::Waveform> waveform(const HaldenModels::HaldenWaveformDTO& dto,
                                              const WaveformDefinition& definition,
                                              std::optional<int64_t> preProcessingDenoising,
                                              std::optional<int64_t> preProcessingShrinking, bool isAuxiliary,
                                              InstrumentImportIssues& importIssues);
// The waveform of one gain stage; `definition` describes the gain-stage waveforms.
std::shared_ptr<Waveforms::Waveform> waveform(const HaldenModels::HaldenWaveformDTO& dto,
                                              const GainStageDefinition& gainStage,
                                              const WaveformDefinition& definition,
                                              InstrumentImportIssues& importIssues);
// A plain waveform: samples, flags and noise; `definition` names it in reports.
std::shared_ptr<Waveforms::Waveform> plainWaveform(const HaldenModels::HaldenWaveformDTO& dto,
                                                   InstrumentImportIssues& importIssues,
                                                   const WaveformDefinition& definition);

} // namespace Instruments
