/*
 * Holds an event in two shapes: the nested Raw struct, where flags are integers and array elements
 * may be missing, and the outer record, which is what goes on the wire. Control runs one way, from
 * a filled Raw through fromRaw to the record. The fields function then pairs each wire key with
 * its member for the keyed record coder, whose instantiation is declared at the end. Absent
 * optional values stay absent in the conversion, whereas arrays with missing elements become
 * plain, possibly shorter, vectors.
 */
#pragma once
// The wire record of one event of the Qor instruments' event database: its
// identifiers, ratings, clock value, signal texts, projectile values,
// background model, mass scale and its auxiliary waveforms and lines. It keeps
// the database's codes and texts as they come and maps none of them to the
// system's enumerations.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/QORLineDTO.hpp"

namespace HaldenModels {

// A plain aggregate that checks nothing itself: the rules on flags and array lengths come from
// fromRaw, so a record filled in another way need not keep them.
struct QOREventDTO {
    int64_t id = 0;
    std::optional<int64_t> eventClassifier;
    std::optional<int64_t> calibrationRating;
    std::optional<int64_t> eventRating;
    // Not optional, so a default-made record holds 0 here, which cannot be told from a real 0.
    int64_t sclk = 0;
    double baseline = 0;
    std::optional<Support::Date> changed;
    std::optional<Support::Date> generated;
    std::string model;
    int64_t isNoiseEvent = 0; // an integer on the wire, not a Boolean
    int64_t mpLength = 0;
    // The signal stays as text; nothing here splits or parses it into numbers.
    std::string amplitude;
    std::optional<std::string> dnAmplitude;
    std::string time;
    std::optional<int64_t> preProcessingDenoising;
    std::optional<int64_t> preProcessingShrinking;
    std::optional<int64_t> nr;
    std::optional<int64_t> frameDescriptor;
    std::optional<int64_t> origin;
    std::optional<int64_t> compositionType;
    std::optional<double> projectilePotential;
    std::optional<double> projectileDeltaPotential;
    std::optional<double> projectileSpeed;
    std::optional<double> projectileDeltaSpeed;
    std::optional<double> projectileMass;
    std::optional<double> projectileDeltaMass;
    std::optional<double> projectileCharge;
    std::optional<double> projectileDeltaCharge;
    std::optional<int64_t> impactTarget;
    std::optional<double> genBasl;
    std::optional<double> rmsNoise;
    std::optional<int64_t> scaleId;
    std::optional<double> stretchParameter;
    std::optional<double> shiftParameter;
    std::optional<std::string> refLine;
    // By the time it is a Boolean, a missing raw value and any raw value other than 1 look the
    // same.
    bool lateTrigger = false;
    std::optional<std::string> triggerChannel;
    std::optional<int64_t> backgroundModel;
    // Copied as received, even when the arrays below hold fewer values. With nModel 5 and three
    // present amplitudes the vector has size 3, so loop over the vector's size and not this
    // number.
    std::optional<int64_t> nModel;
    // Compacted and cut separately from backgroundModelTimes, so the two sizes can differ.
    std::vector<double> backgroundModelAmplitudes;
    std::vector<double> backgroundModelTimes;
    // Loses its missing elements like the background arrays, but keeps its full remaining length
    // whatever nModel says.
    std::vector<int64_t> clusterLength;
    // An absent map and an empty one are different values, and fromRaw keeps the difference.
    std::optional<std::map<std::string, std::string>> instrumentSpecific;
    std::vector<QORAuxiliaryDTO> auxiliary;
    std::vector<QORLineDTO> lines;

    // The database's raw values, in its column order.
    struct Raw {
        int64_t id = 0;
        // eventRating comes before calibrationRating here, the reverse of the outer record.
        // fromRaw copies by name and is not affected, but code that fills Raw by position would
        // swap the two without a compiler error.
        std::optional<int64_t> eventClassifier, eventRating, calibrationRating;
        int64_t sclk = 0;
        double baseline = 0;
        // These two are also in the reverse order of the outer record.
        std::optional<Support::Date> generated, changed;
        std::string model;
        int64_t isNoiseEvent = 0;
        int64_t mpLength = 0;
        std::string amplitude;
        std::optional<std::string> dnAmplitude;
        std::string time;
        std::optional<int64_t> preProcessingDenoising, preProcessingShrinking, nr;
        std::optional<std::string> triggerChannel;
        std::optional<int64_t> frameDescriptor, origin, compositionType;
        std::optional<double> projectilePotential, projectileDeltaPotential, projectileSpeed, projectileDeltaSpeed,
            projectileMass, projectileDeltaMass, projectileCharge, projectileDeltaCharge;
        std::optional<int64_t> impactTarget;
        std::optional<double> genBasl, rmsNoise;
        std::optional<int64_t> scaleId;
        std::optional<double> stretchParameter, shiftParameter;
        std::optional<std::string> refLine;
        std::optional<int64_t> lateTrigger; // 1 means a late trigger
        std::optional<int64_t> backgroundModel, nModel;
        // The elements are optional, so a gap inside an array can be represented until fromRaw
        // drops it.
        std::vector<std::optional<double>> backgroundModelAmplitudes, backgroundModelTimes;
        std::vector<std::optional<int64_t>> clusterLength;
        std::optional<std::map<std::string, std::string>> instrumentSpecific;
        // Already in record form: build these with QORAuxiliaryDTO::fromRaw and the lines with
        // QORLineDTO::fromRaw first, because the event's fromRaw only moves them.
        std::vector<QORAuxiliaryDTO> auxiliary;
        std::vector<QORLineDTO> lines;
    };
    // A late trigger exactly when `lateTrigger` is 1; missing array elements
    // are dropped; with a positive `nModel` each background array keeps at
    // most its first nModel values (clusterLength is never cut).
    static QOREventDTO fromRaw(Raw raw);

    // The strings are the wire keys and are independent of the C++ names: renaming a member leaves
    // the key alone, while editing a string changes the format. The entries follow the declaration
    // order of the members, and a new member needs an entry of its own to be part of the tuple.
    static constexpr auto fields() {
        using R = QOREventDTO;
        return std::tuple(
            field("id", &R::id), field("eventClassifier", &R::eventClassifier),
            field("calibrationRating", &R::calibrationRating), field("eventRating", &R::eventRating),
            field("sclk", &R::sclk), field("baseline", &R::baseline), field("changed", &R::changed),
            field("generated", &R::generated), field("model", &R::model), field("isNoiseEvent", &R::isNoiseEvent),
            field("mpLength", &R::mpLength), field("amplitude", &R::amplitude), field("dnAmplitude", &R::dnAmplitude),
            field("time", &R::time), field("preProcessingDenoising", &R::preProcessingDenoising),
            field("preProcessingShrinking", &R::preProcessingShrinking), field("nr", &R::nr),
            field("frameDescriptor", &R::frameDescriptor), field("origin", &R::origin),
            field("compositionType", &R::compositionType), field("projectilePotential", &R::projectilePotential),
            field("projectileDeltaPotential", &R::projectileDeltaPotential),
            field("projectileSpeed", &R::projectileSpeed), field("projectileDeltaSpeed", &R::projectileDeltaSpeed),
            field("projectileMass", &R::projectileMass), field("projectileDeltaMass", &R::projectileDeltaMass),
            field("projectileCharge", &R::projectileCharge), field("projectileDeltaCharge", &R::projectileDeltaCharge),
            field("impactTarget", &R::impactTarget), field("genBasl", &R::genBasl), field("rmsNoise", &R::rmsNoise),
            field("scaleId", &R::scaleId), field("stretchParameter", &R::stretchParameter),
            field("shiftParameter", &R::shiftParameter), field("refLine", &R::refLine),
            field("lateTrigger", &R::lateTrigger), field("triggerChannel", &R::triggerChannel),
            field("backgroundModel", &R::backgroundModel), field("nModel", &R::nModel),
            field("backgroundModelAmplitudes", &R::backgroundModelAmplitudes),
            field("backgroundModelTimes", &R::backgroundModelTimes), field("clusterLength", &R::clusterLength),
            field("instrumentSpecific", &R::instrumentSpecific), field("auxiliary", &R::auxiliary),
            field("lines", &R::lines));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::QOREventDTO>;
