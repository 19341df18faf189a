#pragma once
// The keys of a spectrometer's keyed form, as stored in instrument archives:
// each has its text (the stored field name) and an integer value. The
// integers follow the declaration order except accelerationLength (47) and
// reflectronLength (48); "id" is a key although nothing is stored under it.

#include <optional>
#include <string_view>

namespace Instruments {

enum class SpectrometerCodingKey {
    catalogVersion,
    revision,
    lastSaved,
    lastRevisedBy,
    id,
    name,
    family,
    version,
    spectrometerType,
    sensorType,
    sensorIdentifier,
    sensorResponseTime,
    sensorGain,
    dynodesNumber,
    dynodesDefinition,
    referenceTime,
    targetMaterial,
    impactTarget,
    polarity,
    needsSpiceData,
    spiceSC,
    spiceOrigin,
    isArticulatable,
    sensitiveAreaTable,
    sensitiveArea,
    needsLabData,
    hasTimeRange,
    timeRange,
    hasMassRange,
    massRange,
    stretchParameterType,
    stretchParameter,
    stretchParameterRange,
    stretchParameterScript,
    accelerationLength,
    reflectronLength,
    hasPreprocessedData,
    hasAdcNoise,
    adcNoise,
    spectrumDefinition,
    auxiliaryDefinitions,
    electrodeDefinitions,
    artefacts,
    orbitObservables,
    uuid,
    eventDataSource,
    isGainStage,
    notes,
    gainStageWaveformDefinition,
};

std::string_view stringValue(SpectrometerCodingKey key);
int intValue(SpectrometerCodingKey key);
// The key of exactly this text, or of this integer (0 to 48); none otherwise.
std::optional<SpectrometerCodingKey> spectrometerCodingKey(std::string_view text);
std::optional<SpectrometerCodingKey> spectrometerCodingKey(int value);

} // namespace Instruments
