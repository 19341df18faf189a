/*
 * Translates between a spectrometer's coding key, its field name and its integer, all from one
 * constant table. Going from a key to its text or integer indexes the table by the key's position
 * in the enum, so the rows must stand in declaration order. Going back scans the rows and gives
 * none for an unknown name or number.
 */
#include "Instruments/spectrometer/Spectrometer+CodingKeys.hpp"

#include <array>

namespace Instruments {

namespace {

using K = SpectrometerCodingKey;

struct Entry {
    K key;
    std::string_view text;
    int value;
};

// Row n must hold the enumerator whose ordinal is n, and the size must grow with the enum. The
// integer is independent of that position: accelerationLength is row 34 with value 47, while
// hasPreprocessedData is row 36 with value 34. Too few rows would still compile and leave blank
// entries at the end.
constexpr std::array<Entry, 49> entries{{
    {K::catalogVersion, "catalogVersion", 0},
    {K::revision, "revision", 1},
    {K::lastSaved, "lastSaved", 2},
    {K::lastRevisedBy, "lastRevisedBy", 3},
    {K::id, "id", 4},
    {K::name, "name", 5},
    {K::family, "family", 6},
    {K::version, "version", 7},
    {K::spectrometerType, "spectrometerType", 8},
    {K::sensorType, "sensorType", 9},
    {K::sensorIdentifier, "sensorIdentifier", 10},
    {K::sensorResponseTime, "sensorResponseTime", 11},
    {K::sensorGain, "sensorGain", 12},
    {K::dynodesNumber, "dynodesNumber", 13},
    {K::dynodesDefinition, "dynodesDefinition", 14},
    {K::referenceTime, "referenceTime", 15},
    {K::targetMaterial, "targetMaterial", 16},
    {K::impactTarget, "impactTarget", 17},
    {K::polarity, "polarity", 18},
    {K::needsSpiceData, "needsSpiceData", 19},
    {K::spiceSC, "spiceSC", 20},
    {K::spiceOrigin, "spiceOrigin", 21},
    {K::isArticulatable, "isArticulatable", 22},
    {K::sensitiveAreaTable, "sensitiveAreaTable", 23},
    {K::sensitiveArea, "sensitiveArea", 24},
    {K::needsLabData, "needsLabData", 25},
    {K::hasTimeRange, "hasTimeRange", 26},
    {K::timeRange, "timeRange", 27},
    {K::hasMassRange, "hasMassRange", 28},
    {K::massRange, "massRange", 29},
    {K::stretchParameterType, "stretchParameterType", 30},
    {K::stretchParameter, "stretchParameter", 31},
    {K::stretchParameterRange, "stretchParameterRange", 32},
    {K::stretchParameterScript, "stretchParameterScript", 33},
    {K::accelerationLength, "accelerationLength", 47},
    {K::reflectronLength, "reflectronLength", 48},
    {K::hasPreprocessedData, "hasPreprocessedData", 34},
    {K::hasAdcNoise, "hasAdcNoise", 35},
    {K::adcNoise, "adcNoise", 36},
    {K::spectrumDefinition, "spectrumDefinition", 37},
    {K::auxiliaryDefinitions, "auxiliaryDefinitions", 38},
    {K::electrodeDefinitions, "electrodeDefinitions", 39},
    {K::artefacts, "artefacts", 40},
    {K::orbitObservables, "orbitObservables", 41},
    {K::uuid, "uuid", 42},
    {K::eventDataSource, "eventDataSource", 43},
    {K::isGainStage, "isGainStage", 44},
    {K::notes, "notes", 45},
    {K::gainStageWaveformDefinition, "gainStageWaveformDefinition", 46},
}};

} // namespace

std::string_view stringValue(SpectrometerCodingKey key) { return entries[size_t(key)].text; }

int intValue(SpectrometerCodingKey key) { return entries[size_t(key)].value; }

std::optional<SpectrometerCodingKey> spectrometerCodingKey(std::string_view text) {
    for (const auto& e : entries)
        if (e.text == text) return e.key;
    return std::nullopt;
}

// Searches the value column because casting the integer would pick another key: 47 finds
// accelerationLength, whereas the enumerator at ordinal 47 is notes.
std::optional<SpectrometerCodingKey> spectrometerCodingKey(int value) {
    for (const auto& e : entries)
        if (e.value == value) return e.key;
    return std::nullopt;
}

} // namespace Instruments
