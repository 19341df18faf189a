/*
 * Gathers what is kept about one event into a single value, with child records nested by value and
 * other records referred to by UUID. The lines and waveforms are vectors of records, while the
 * data set, orbit and processing are optional single records. The static fields() table pairs each
 * member with its exchanged key and gives generic code a way to walk the record. Copying an event
 * therefore copies the whole tree, including the material and target inside its data set.
 */
#pragma once
// The record of one processed dust-impact event in the remote research
// database: identity and times, its data set, lines, waveforms, orbit and
// processing nested whole, mass scale, background and noise models,
// calibration, projectile values, classification and notes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/FlagSets.hpp"
#include "remote-model/HaldenDataSetDTO.hpp"
#include "remote-model/HaldenLineDTO.hpp"
#include "remote-model/HaldenOrbitDTO.hpp"
#include "remote-model/HaldenProcessingDTO.hpp"
#include "remote-model/HaldenWaveformDTO.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/ModelEnumerations.hpp"

namespace HaldenModels {

// Nested record types are used by value in optionals and vectors, so their headers come before
// this one and none of them can contain an event by value in return.
struct HaldenEventDTO {
    std::optional<Support::UUID> id;
    std::optional<int64_t> orderedID;
    // The full data set is stored inline when present. Its own instrumentID is separate from the
    // event's instrumentID below, and the struct does not compare the two.
    std::optional<HaldenDataSetDTO> dataSet;
    Support::UUID instrumentID;
    Support::Date eventTime;
    std::optional<double> instrumentTime;
    std::optional<double> eventSCLK;
    IonType ionType{};
    // Lines and waveforms are not optional, so an event without them is represented by an empty
    // vector and loops need no presence check.
    std::vector<HaldenLineDTO> lines;
    std::vector<HaldenWaveformDTO> waveforms;
    std::optional<double> stretchParameter;
    std::optional<double> shiftParameter;
    std::optional<double> baseline;
    std::optional<double> rmsNoise;
    // The model choice is present in every record, whereas its times and amplitudes may be
    // missing. These are two independent arrays, so equal lengths are not enforced by the type and
    // must be checked before indexing both with one counter.
    BackgroundModel backgroundModel{};
    std::optional<std::vector<double>> backgroundModelTimes;
    std::optional<std::vector<double>> backgroundModelAmplitudes;
    std::optional<NoiseModel> noiseModel;
    std::optional<double> volts2Ions;
    // Absent, false and true are three different states. An optional holding false still converts
    // to true in a condition, so test the contained value, for example with value_or(false).
    std::optional<bool> isHdrWaveform;
    Quality calibrationRating{};
    std::optional<CalibrationState> calibrationState;
    std::optional<double> spectrumArea;
    std::optional<Support::UUID> projectileMaterialID;
    std::optional<Support::UUID> compositionTypeID;
    EventType eventType{};
    // This and the following projectile quantities are optional arrays rather than single numbers.
    // A present array may still be empty, so check both presence and size before taking an
    // element.
    std::optional<std::vector<double>> projectileMass;
    std::optional<std::vector<double>> projectileRadius;
    std::optional<std::vector<double>> projectileSpeed;
    std::optional<std::vector<double>> projectileCharge;
    std::optional<std::vector<double>> projectileReferenceCharge;
    std::optional<std::vector<double>> projectilePotential;
    std::optional<std::vector<double>> projectileImpactCharge;
    std::optional<std::string> notes;
    std::optional<std::vector<std::string>> instrumentValues;
    // std::map keeps one value per key and iterates in sorted key order, so neither duplicate keys
    // nor insertion order survive in it.
    std::optional<std::map<std::string, std::string>> instrumentSpecific;
    std::optional<HaldenOrbitDTO> orbit;
    std::optional<HaldenProcessingDTO> processing;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    // Returns a fresh tuple of keys and member pointers, not of values; a caller applies each
    // pointer to an event to reach the data. No event instance is needed for the call.
    static constexpr auto fields() {
        using R = HaldenEventDTO;
        // Each entry must name its own member, because swapping two pointers of the same type,
        // such as those of baseline and rmsNoise, would still compile and would exchange their
        // values under the wrong keys. All 40 members are listed, in declaration order.
        return std::tuple(
            field("id", &R::id), field("orderedID", &R::orderedID), field("dataSet", &R::dataSet),
            field("instrumentID", &R::instrumentID), field("eventTime", &R::eventTime),
            field("instrumentTime", &R::instrumentTime), field("eventSCLK", &R::eventSCLK),
            field("ionType", &R::ionType), field("lines", &R::lines), field("waveforms", &R::waveforms),
            field("stretchParameter", &R::stretchParameter), field("shiftParameter", &R::shiftParameter),
            field("baseline", &R::baseline), field("rmsNoise", &R::rmsNoise),
            field("backgroundModel", &R::backgroundModel), field("backgroundModelTimes", &R::backgroundModelTimes),
            field("backgroundModelAmplitudes", &R::backgroundModelAmplitudes), field("noiseModel", &R::noiseModel),
            field("volts2Ions", &R::volts2Ions), field("isHdrWaveform", &R::isHdrWaveform),
            field("calibrationRating", &R::calibrationRating), field("calibrationState", &R::calibrationState),
            field("spectrumArea", &R::spectrumArea), field("projectileMaterialID", &R::projectileMaterialID),
            field("compositionTypeID", &R::compositionTypeID), field("eventType", &R::eventType),
            field("projectileMass", &R::projectileMass), field("projectileRadius", &R::projectileRadius),
            field("projectileSpeed", &R::projectileSpeed), field("projectileCharge", &R::projectileCharge),
            field("projectileReferenceCharge", &R::projectileReferenceCharge),
            field("projectilePotential", &R::projectilePotential),
            field("projectileImpactCharge", &R::projectileImpactCharge), field("notes", &R::notes),
            field("instrumentValues", &R::instrumentValues), field("instrumentSpecific", &R::instrumentSpecific),
            field("orbit", &R::orbit), field("processing", &R::processing), field("createdAt", &R::createdAt),
            field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenEventDTO>;
