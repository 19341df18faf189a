/*
 * Converts raw database values into the wire records for events, auxiliary waveforms and lines.
 * Most values are copied or moved across unchanged; the work lies in dropping missing array
 * elements, turning integer flags into Booleans, widening floats and cutting the background
 * arrays. The event conversion takes its auxiliary and line records ready made, so those are
 * converted first.
 */
#include "remote-model/QOREventDTO.hpp"

namespace HaldenModels {
namespace {

// Keeps the order of the present values but not their positions: 1, missing, 3 becomes 1, 3. An
// index into the result need not match the raw index.
template <typename T> std::vector<T> compacted(const std::vector<std::optional<T>>& values) {
    std::vector<T> result;
    result.reserve(values.size());
    for (const auto& value : values)
        if (value) result.push_back(*value);
    return result;
}

// The conversion is exact but shows the float's rounding: 0.1f becomes about 0.100000001490116.
std::optional<double> widened(std::optional<float> value) {
    if (!value) return std::nullopt;
    return double(*value);
}

} // namespace

// Takes raw by value so that its strings and vectors can be moved out; raw is spent afterwards.
QORAuxiliaryDTO QORAuxiliaryDTO::fromRaw(Raw raw) {
    QORAuxiliaryDTO r;
    r.name = std::move(raw.name);
    r.length = raw.length;
    r.amplitude = std::move(raw.amplitude);
    r.dnAmplitude = std::move(raw.dnAmplitude);
    r.time = std::move(raw.time);
    r.maximumAmplitude = raw.maximumAmplitude;
    r.baseline = raw.baseline;
    r.rmsNoise = raw.rmsNoise;
    r.timeAt10PercentAmplitude = raw.timeAt10PercentAmplitude;
    r.timeAt90PercentAmplitude = raw.timeAt90PercentAmplitude;
    r.timeAtMaximumAmplitude = raw.timeAtMaximumAmplitude;
    r.preProcessingDenoising = raw.preProcessingDenoising;
    r.preProcessingShrinking = raw.preProcessingShrinking;
    r.wfSwitch = compacted(raw.wfSwitch);
    // Each list is compacted on its own, so their lengths can differ when only one has gaps.
    r.fitParameters = compacted(raw.fitParameters);
    r.fitParameterUncertainties = compacted(raw.fitParameterUncertainties);
    r.fitModel = raw.fitModel;
    r.isFitted = raw.fit == 1;
    // The test is inverted against isFitted: 0 gives true, while 1 and a missing value give false.
    r.isClipped = raw.clipping.has_value() && *raw.clipping != 1;
    r.amplitudeFactor = raw.amplitudeFactor;
    // The grids stay optional, so an absent grid remains distinct from an empty one, unlike the
    // compacted lists.
    r.gridTimes = std::move(raw.gridTimes);
    r.gridAmplitudes = std::move(raw.gridAmplitudes);
    r.mass = raw.mass;
    r.speed = raw.speed;
    r.radius = raw.radius;
    return r;
}

QORLineDTO QORLineDTO::fromRaw(int64_t id, std::optional<std::string> lineType, std::optional<float> timeAtPeak,
                               std::optional<float> timesAtLeftFWHM, std::optional<float> timesAtRightFWHM,
                               std::optional<float> amplitude, std::optional<float> machNumber,
                               std::optional<float> amplitudeAtPeak, std::optional<int64_t> quality,
                               std::optional<float> area) {
    // The values are matched by position to the members of QORLineDTO. Reordering members of the
    // same type there would still compile but mix up the values.
    return {id,
            std::move(lineType),
            widened(timeAtPeak),
            widened(timesAtLeftFWHM),
            widened(timesAtRightFWHM),
            amplitude,
            widened(machNumber),
            amplitudeAtPeak,
            quality,
            widened(area)};
}

QOREventDTO QOREventDTO::fromRaw(Raw raw) {
    QOREventDTO r;
    r.id = raw.id;
    r.eventClassifier = raw.eventClassifier;
    r.calibrationRating = raw.calibrationRating;
    r.eventRating = raw.eventRating;
    r.sclk = raw.sclk;
    r.baseline = raw.baseline;
    r.changed = raw.changed;
    r.generated = raw.generated;
    r.model = std::move(raw.model);
    r.isNoiseEvent = raw.isNoiseEvent;
    r.mpLength = raw.mpLength;
    r.amplitude = std::move(raw.amplitude);
    r.dnAmplitude = std::move(raw.dnAmplitude);
    r.time = std::move(raw.time);
    r.preProcessingDenoising = raw.preProcessingDenoising;
    r.preProcessingShrinking = raw.preProcessingShrinking;
    r.nr = raw.nr;
    r.frameDescriptor = raw.frameDescriptor;
    r.origin = raw.origin;
    r.compositionType = raw.compositionType;
    r.projectilePotential = raw.projectilePotential;
    r.projectileDeltaPotential = raw.projectileDeltaPotential;
    r.projectileSpeed = raw.projectileSpeed;
    r.projectileDeltaSpeed = raw.projectileDeltaSpeed;
    r.projectileMass = raw.projectileMass;
    r.projectileDeltaMass = raw.projectileDeltaMass;
    r.projectileCharge = raw.projectileCharge;
    r.projectileDeltaCharge = raw.projectileDeltaCharge;
    r.impactTarget = raw.impactTarget;
    r.genBasl = raw.genBasl;
    r.rmsNoise = raw.rmsNoise;
    r.scaleId = raw.scaleId;
    r.stretchParameter = raw.stretchParameter;
    r.shiftParameter = raw.shiftParameter;
    r.refLine = std::move(raw.refLine);
    // A missing value compares unequal to 1 and gives false.
    r.lateTrigger = raw.lateTrigger == 1;
    r.triggerChannel = std::move(raw.triggerChannel);
    r.backgroundModel = raw.backgroundModel;
    r.nModel = raw.nModel;
    r.backgroundModelAmplitudes = compacted(raw.backgroundModelAmplitudes);
    r.backgroundModelTimes = compacted(raw.backgroundModelTimes);
    r.clusterLength = compacted(raw.clusterLength);
    // The cut comes after the compacting, so it counts present values: with nModel 2, the values
    // 5, missing, 7, 9 become 5, 7. A missing, zero or negative nModel cuts nothing, and testing
    // the sign first keeps a negative number from turning into a huge cap.
    if (r.nModel && *r.nModel > 0) {
        const auto cap = uint64_t(*r.nModel);
        // The size test is needed because resize would otherwise pad a shorter array with zeros.
        if (r.backgroundModelAmplitudes.size() > cap) r.backgroundModelAmplitudes.resize(size_t(cap));
        if (r.backgroundModelTimes.size() > cap) r.backgroundModelTimes.resize(size_t(cap));
    }
    r.instrumentSpecific = std::move(raw.instrumentSpecific);
    r.auxiliary = std::move(raw.auxiliary);
    r.lines = std::move(raw.lines);
    return r;
}

} // namespace HaldenModels
