/*
 * Maps each key of the enum to its text and integer form and back through one constant table.
 * Going from a key to its forms is a direct index by the enum's own value, so the table's row
 * order has to follow the declared order. Going back from text is a search over the rows, while
 * going back from an integer uses a second table, derived from the first on first use. Both
 * reverse lookups return an empty optional for input that matches no key.
 */
#include "events/spectrum/SpectrumCodingKeys.hpp"

#include <algorithm>

namespace Events::SpectrumCodingKey {

using K = SpectrumCodingKeys;

// Row n must hold the enum case whose value is n, because stringValue() and intValue() index by
// the key and never compare the key field. The integers must be a permutation of 0 to 59: byInt()
// uses them as positions in an array of the same size. A new case therefore needs its row at the
// matching place, an unused integer and a larger count.
const std::array<Entry, count> entries{{
    {K::dataBase, "dataBase", 0},
    {K::nr, "nr", 1},
    {K::eventCount, "eventCount", 58},
    {K::isComplete, "isComplete", 59},
    {K::uuid, "uuid", 2},
    {K::eventType, "eventType", 3},
    {K::eventClassifier, "eventClassifier", 4},
    {K::eventTime, "eventTime", 5},
    {K::impactTime, "impactTime", 6},
    {K::compositionType, "compositionType", 7},
    {K::compositionTypeUUID, "compositionTypeUUID", 44},
    {K::calibrationRating, "calibrationRating", 8},
    {K::calibrationState, "calibrationState", 50},
    {K::impactTarget, "impactTarget", 9},
    {K::polarity, "polarity", 10},
    {K::accelerator, "accelerator", 11},
    {K::auxiliary, "auxiliary", 12},
    {K::projectile, "projectile", 13},
    {K::targetMaterial, "targetMaterial", 14},
    {K::waveform, "waveform", 15},
    {K::bulge, "bulge", 16},
    {K::tarFeatN, "tarFeatN", 17},
    {K::background, "background", 18},
    {K::electrodeVoltage, "electrodeVoltage", 19},
    {K::stretchParameter, "stretchParameter", 20},
    {K::shiftParameter, "shiftParameter", 21},
    {K::stretchParameterFit, "stretchParameterFit", 22},
    {K::shiftParameterFit, "shiftParameterFit", 23},
    {K::lines, "lines", 24},
    {K::protectAssignedLineTypes, "protectAssignedLineTypes", 25},
    {K::triggerLine, "triggerLine", 26},
    {K::triggerLineID, "triggerLineID", 27},
    {K::referenceLineID, "referenceLineID", 28},
    {K::wfIntegral, "wfIntegral", 29},
    {K::spectrumArea, "spectrumArea", 30},
    {K::isHdrWaveform, "isHdrWaveform", 31},
    {K::gainStageWaveforms, "gainStageWaveforms", 32},
    {K::isDoubleSpectrum, "isDoubleSpectrum", 33},
    {K::notes, "notes", 34},
    {K::regionsOfInterest, "regionsOfInterest", 35},
    {K::diagnostics, "diagnostics", 36},
    {K::referenceTime, "referenceTime", 37},
    {K::referenceLineUUID, "referenceLineUUID", 38},
    {K::instrumentTime, "instrumentTime", 39},
    {K::triggerLineUUID, "triggerLineUUID", 40},
    {K::instrumentValues, "instrumentValues", 41},
    {K::instrumentID, "instrumentID", 42},
    {K::dataSetID, "dataSetID", 43},
    {K::projectileMaterialID, "projectileMaterialID", 45},
    {K::packetIDs, "packetIDs", 46},
    {K::instrumentSpecific, "instrumentSpecific", 47},
    {K::processingIssues, "processingIssues", 48},
    {K::metaDataSource, "metaDataSource", 49},
    {K::processedEvent, "processedEvent", 51},
    {K::instrumentTimeRange, "instrumentTimeRange", 52},
    {K::hasAdcNoise, "hasAdcNoise", 53},
    {K::hasPreprocessedData, "hasPreprocessedData", 54},
    {K::evaluation, "evaluation", 55},
    {K::isSyncedWithHalden, "isSyncedWithHalden", 56},
    {K::processedEventUUID, "processedEventUUID", 57},
}};

namespace {

// The inverse of the integer forms.
const std::array<SpectrumCodingKeys, count>& byInt() {
    // Built once, on the first call; initialisation of a local static is thread-safe.
    static const std::array<SpectrumCodingKeys, count> table = [] {
        std::array<SpectrumCodingKeys, count> inverse{};
        // The eventCount row, third in the table with integer 58, puts its key at inverse[58]. A
        // repeated integer would overwrite an earlier key and leave another slot at the zero
        // value, dataBase.
        for (const auto& entry : entries)
            inverse[size_t(entry.intValue)] = entry.key;
        return inverse;
    }();
    return table;
}

} // namespace

// The index is unchecked, so the key must be a declared case. The view points at a string literal
// and stays valid for the whole run.
std::string_view stringValue(SpectrumCodingKeys key) { return entries[size_t(key)].text; }

int64_t intValue(SpectrumCodingKeys key) { return entries[size_t(key)].intValue; }

std::optional<SpectrumCodingKeys> fromString(std::string_view text) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.text == text; });
    if (found == entries.end()) return std::nullopt;
    return found->key;
}

std::optional<SpectrumCodingKeys> fromInt(int64_t value) {
    // The range test comes before the cast to size_t, which would turn -1 into a huge index.
    if (value < 0 || value >= int64_t(count)) return std::nullopt;
    return byInt()[size_t(value)];
}

// For eventCount this gives SpectrumCodingKeys(stringValue: "eventCount", intValue: 58).
std::string description(SpectrumCodingKeys key) {
    return "SpectrumCodingKeys(stringValue: \"" + std::string(stringValue(key)) +
           "\", intValue: " + std::to_string(intValue(key)) + ")";
}

} // namespace Events::SpectrumCodingKey
