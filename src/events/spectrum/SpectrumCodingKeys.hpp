#pragma once
// The keys of a spectrum's keyed form in project documents: 60 cases in their
// declared order, each with its text (the case name, by which property lists
// key the entry) and its integer form (for coders that key by integers; the
// integers do not follow the declared order). Five keys are declared only
// ("dataBase", "triggerLine", "triggerLineID", "diagnostics",
// "processedEvent"), two are read but never written ("compositionType",
// "referenceLineID").

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Events {

enum class SpectrumCodingKeys : uint8_t {
    dataBase,
    nr,
    eventCount,
    isComplete,
    uuid,
    eventType,
    eventClassifier,
    eventTime,
    impactTime,
    compositionType,
    compositionTypeUUID,
    calibrationRating,
    calibrationState,
    impactTarget,
    polarity,
    accelerator,
    auxiliary,
    projectile,
    targetMaterial,
    waveform,
    bulge,
    tarFeatN,
    background,
    electrodeVoltage,
    stretchParameter,
    shiftParameter,
    stretchParameterFit,
    shiftParameterFit,
    lines,
    protectAssignedLineTypes,
    triggerLine,
    triggerLineID,
    referenceLineID,
    wfIntegral,
    spectrumArea,
    isHdrWaveform,
    gainStageWaveforms,
    isDoubleSpectrum,
    notes,
    regionsOfInterest,
    diagnostics,
    referenceTime,
    referenceLineUUID,
    instrumentTime,
    triggerLineUUID,
    instrumentValues,
    instrumentID,
    dataSetID,
    projectileMaterialID,
    packetIDs,
    instrumentSpecific,
    processingIssues,
    metaDataSource,
    processedEvent,
    instrumentTimeRange,
    hasAdcNoise,
    hasPreprocessedData,
    evaluation,
    isSyncedWithHalden,
    processedEventUUID,
};

namespace SpectrumCodingKey {

inline constexpr size_t count = 60;

struct Entry {
    SpectrumCodingKeys key;
    std::string_view text;
    int64_t intValue;
};

// In declared order.
extern const std::array<Entry, count> entries;

// The case's text, equal to its name.
std::string_view stringValue(SpectrumCodingKeys key);
int64_t intValue(SpectrumCodingKeys key);
// The key of exactly this text (case-sensitive, whole text); none otherwise.
std::optional<SpectrumCodingKeys> fromString(std::string_view text);
// The key of this integer form (0 to 59); none otherwise.
std::optional<SpectrumCodingKeys> fromInt(int64_t value);
// The generic description of a coding key: its text and integer form.
std::string description(SpectrumCodingKeys key);

} // namespace SpectrumCodingKey

} // namespace Events
