/*
 * Holds an instrument's configuration as one value and lists, through a static table, the key
 * under which each member is exchanged. Several settings come as a flag with a separate optional
 * value, and the struct stores both without deriving one from the other. Waveform definitions are
 * typed records, while the three lists after them are plain strings. Changing a member means
 * changing its table entry as well, since the generic coder is instantiated for this type in one
 * separate source file.
 */
#pragma once
// The instrument record of the remote research database: one time-of-flight
// spectrometer's identity, settings, ranges and lengths, with its
// waveform-channel definitions nested and its electrode definitions, artefacts
// and orbit observables as one JSON text each (never parsed here).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/HaldenWaveformDefinitionDTO.hpp"
#include "remote-model/InstrumentEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

// Scalars that are not optional carry initialisers, so a default-made instrument has version 0,
// area 0 and false flags instead of indeterminate values. Those defaults look the same as values
// set deliberately.
struct HaldenInstrumentDTO {
    std::optional<Support::UUID> id;
    std::string instrumentName;
    std::string instrumentFamily;
    int64_t version = 0;
    SpectrometerType spectrometerType{};
    SensorType sensorType{};
    std::optional<std::string> sensorBrand;
    std::optional<double> sensorResponseTime;
    std::optional<double> sensorGain;
    std::optional<int64_t> dynodesNumber;
    bool isGainStage = false;
    std::optional<std::string> targetMaterial;
    SpectrometerPolarity polarity{};
    ReferenceTime referenceTime{};
    // The flag and the array below it are independent: true with no array and false with a filled
    // array can both be stored. Code that changes one must keep the other in step, and a reader
    // should check the array itself before indexing. The mass range and ADC noise follow the same
    // pattern.
    bool hasTimeRange = false;
    std::optional<std::vector<double>> timeRange;
    bool hasMassRange = false;
    std::optional<std::vector<double>> massRange;
    // One flag stands beside two optionals here, a single stretch value and a range array. Either,
    // both or neither can be present whatever the flag says.
    bool hasVariableStretch = false;
    std::optional<double> stretchParameter;
    std::optional<std::vector<double>> stretchParameterRange;
    std::optional<double> accelerationLength;
    std::optional<double> reflectronLength;
    bool needsLabData = false;
    std::optional<std::string> spiceSC;
    std::optional<std::string> spiceOrigin;
    bool isArticulatable = false;
    double sensitiveArea = 0;
    bool hasPreprocessedData = false;
    bool hasAdcNoise = false;
    std::optional<std::vector<double>> adcNoise;
    EventDataSource eventDataSource{};
    std::optional<std::string> notes;
    // Typed records held by value, so the definition header must be complete at this point. No
    // definitions means an empty vector, not a missing value.
    std::vector<HaldenWaveformDefinitionDTO> waveforms;
    // In this and the next two vectors each element is one complete text. Joining or splitting
    // elements would change what a single entry contains, and the type does not check that an
    // entry is well formed.
    std::vector<std::string> electrodeDefinitions;
    std::vector<std::string> artefacts;
    std::vector<std::string> orbitObservables;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    // The table is built from member pointers alone, so calling it reads no instrument and has no
    // side effects.
    static constexpr auto fields() {
        using R = HaldenInstrumentDTO;
        // Keys are literals independent of the C++ names: after renaming sensorGain only the
        // pointer has to follow, and the key "sensorGain" stays as exchanged. Changing the literal
        // instead changes the record's external form. The 39 entries cover all 39 members.
        return std::tuple(
            field("id", &R::id), field("instrumentName", &R::instrumentName),
            field("instrumentFamily", &R::instrumentFamily), field("version", &R::version),
            field("spectrometerType", &R::spectrometerType), field("sensorType", &R::sensorType),
            field("sensorBrand", &R::sensorBrand), field("sensorResponseTime", &R::sensorResponseTime),
            field("sensorGain", &R::sensorGain), field("dynodesNumber", &R::dynodesNumber),
            field("isGainStage", &R::isGainStage), field("targetMaterial", &R::targetMaterial),
            field("polarity", &R::polarity), field("referenceTime", &R::referenceTime),
            field("hasTimeRange", &R::hasTimeRange), field("timeRange", &R::timeRange),
            field("hasMassRange", &R::hasMassRange), field("massRange", &R::massRange),
            field("hasVariableStretch", &R::hasVariableStretch), field("stretchParameter", &R::stretchParameter),
            field("stretchParameterRange", &R::stretchParameterRange),
            field("accelerationLength", &R::accelerationLength), field("reflectronLength", &R::reflectronLength),
            field("needsLabData", &R::needsLabData), field("spiceSC", &R::spiceSC),
            field("spiceOrigin", &R::spiceOrigin), field("isArticulatable", &R::isArticulatable),
            field("sensitiveArea", &R::sensitiveArea), field("hasPreprocessedData", &R::hasPreprocessedData),
            field("hasAdcNoise", &R::hasAdcNoise), field("adcNoise", &R::adcNoise),
            field("eventDataSource", &R::eventDataSource), field("notes", &R::notes), field("waveforms", &R::waveforms),
            field("electrodeDefinitions", &R::electrodeDefinitions), field("artefacts", &R::artefacts),
            field("orbitObservables", &R::orbitObservables), field("createdAt", &R::createdAt),
            field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenInstrumentDTO>;
