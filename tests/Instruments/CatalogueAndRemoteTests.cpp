/*
 * Follows waveform definitions in from two sources: a loosely typed catalogue dictionary and a
 * flat record. Catalogue reading is lenient, and the entries tried here that are missing, mistyped
 * or unknown fall back to defaults. Records are built from a definition and converted back, which
 * shows what each of the three kinds (auxiliary, time-of-flight, gain stage) keeps or loses.
 * Unlike the catalogue, the record conversion throws on JSON text it cannot decode.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Instruments/definitions/InstrumentError.hpp"
#include "Instruments/definitions/WaveformDefinition+Remote.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/EncodingError.hpp"

using namespace Instruments;
using Support::CodingValue;
using Waveforms::WaveformModel;

namespace {

// Lets a test write its catalogue entries inline as key and value pairs.
CodingValue::Dictionary dictionary(std::initializer_list<std::pair<std::string, CodingValue>> entries) {
    CodingValue::Dictionary d;
    for (const auto& [key, value] : entries) d.insertOrAssign(key, value);
    return d;
}

} // namespace

TEST(WaveformCatalogue, EmptyDictionaryGivesTheDefaults) {
    // Built twice because the uuid is the one default that must differ from call to call.
    const auto a = WaveformDefinition::fromCatalogue({});
    const auto b = WaveformDefinition::fromCatalogue({});
    EXPECT_NE(a.uuid, b.uuid);
    EXPECT_EQ(a.channel, AuxiliaryChannel::wf1);
    EXPECT_EQ(a.waveformType, Waveforms::WaveformType::undefined);
    EXPECT_EQ(a.symbol, "?");
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.rawDataSource, Waveforms::RawDataSource::waveform);
    EXPECT_EQ(a.conversion, 1.0f);
    EXPECT_EQ(a.transmission, 0.0f);
    EXPECT_EQ(a.scalingFactor, 1.0f);
    EXPECT_EQ(a.electrodeType, AuxiliaryElectrodeType::grid);
    EXPECT_EQ(a.signalType, SignalType::collection);
    EXPECT_TRUE(a.waveformModel.isNone());
    EXPECT_FALSE(a.gridSensorDefinition);
    EXPECT_FALSE(a.minimumNoise);
}

TEST(WaveformCatalogue, Entries) {
    // The id is a zero-based index, one less than the channel's raw value: 7 gives wf8 and 998
    // gives undefined (999). An index without a channel, such as 8 or -1, gives wf1, and so does a
    // number held as text. INT64_MAX checks the upper end, where adding one would overflow.
    const std::pair<CodingValue, AuxiliaryChannel> ids[] = {
        {CodingValue(int64_t(0)), AuxiliaryChannel::wf1},   {CodingValue(int64_t(7)), AuxiliaryChannel::wf8},
        {CodingValue(int64_t(8)), AuxiliaryChannel::wf1},   {CodingValue(int64_t(998)), AuxiliaryChannel::undefined},
        {CodingValue(int64_t(-1)), AuxiliaryChannel::wf1},  {CodingValue("3"), AuxiliaryChannel::wf1},
        {CodingValue(INT64_MAX), AuxiliaryChannel::wf1},
    };
    for (const auto& [id, channel] : ids) EXPECT_EQ(WaveformDefinition::fromCatalogue(dictionary({{"id", id}})).channel, channel);
    // The codes have a gap: 10 and 100 are cases, but 11 is not and reads as undefined.
    const std::pair<int64_t, Waveforms::WaveformType> types[] = {{10, Waveforms::WaveformType::secondaryTargetWaveform},
                                                                 {11, Waveforms::WaveformType::undefined},
                                                                 {100, Waveforms::WaveformType::other}};
    for (const auto& [raw, type] : types)
        EXPECT_EQ(WaveformDefinition::fromCatalogue(dictionary({{"waveformType", CodingValue(raw)}})).waveformType, type);

    const auto d = WaveformDefinition::fromCatalogue(dictionary({
        {"transmission", CodingValue(0.9)},
        {"symbol", CodingValue("")},
        {"rawDataSource", CodingValue("DNSignal")},
        {"signalType", CodingValue("Influence")},
        {"electrodeType", CodingValue("Electrode")},
        {"waveformModel", CodingValue("Diffuse")},
        {"auxiliaryHasGridFeature", CodingValue(true)},
        {"uuid", CodingValue("not a uuid")},
    }));
    EXPECT_EQ(d.transmission, 0.9f);
    // The catalogue's transmission also becomes the scaling factor. Without the entry the two
    // differ: transmission is 0 and scaling is 1.
    EXPECT_EQ(d.scalingFactor, 0.9f);
    // An empty symbol that is present is kept; the question mark stands in only for a missing one.
    EXPECT_EQ(d.symbol, "");
    // These three texts differ from the accepted case names in their capitals, so each falls back
    // to its default.
    EXPECT_EQ(d.rawDataSource, Waveforms::RawDataSource::waveform);
    EXPECT_EQ(d.signalType, SignalType::collection);
    EXPECT_EQ(d.electrodeType, AuxiliaryElectrodeType::grid);
    // The waveform model goes the other way: the capitalised Diffuse matches, and the lower-case
    // form checked below gives no model.
    EXPECT_EQ(d.waveformModel.kind(), WaveformModel::Case::diffuse);
    // The flag alone is enough to create a sensor: a triangle feature with a single grid at
    // position 0 and full transmission.
    ASSERT_TRUE(d.gridSensorDefinition);
    EXPECT_EQ(d.gridSensorDefinition->featureType, GridFeatureType::triangle);
    ASSERT_EQ(d.gridSensorDefinition->grids.size(), 1u);
    EXPECT_EQ(d.gridSensorDefinition->grids[0].transmission, 1.0);
    EXPECT_EQ(d.gridSensorDefinition->grids[0].positionInMeters(), 0.0);
    EXPECT_TRUE(WaveformDefinition::fromCatalogue(dictionary({{"waveformModel", CodingValue("diffuse")}}))
                    .waveformModel.isNone());
    // The flag must be a real boolean; the text "true" does not count and no sensor is made.
    EXPECT_FALSE(WaveformDefinition::fromCatalogue(dictionary({{"auxiliaryHasGridFeature", CodingValue("true")}}))
                     .gridSensorDefinition);
    const auto uuid = Support::UUID();
    EXPECT_EQ(WaveformDefinition::fromCatalogue(dictionary({{"uuid", CodingValue(uuid.uuidString())}})).uuid, uuid);
}

TEST(InstrumentError, Descriptions) {
    EXPECT_STREQ(HaldenInstrumentError::undefinedProperty("id").what(), "Undefined property: id");
    EXPECT_STREQ(HaldenInstrumentError::waveformUncompressionFailed("x").what(), "Waveform uncompression failed x");
    // With an empty detail the message still ends in a colon and a space.
    EXPECT_STREQ(HaldenInstrumentError::failedJSONDecoding("").what(), "JSON decoding failed: ");
}

namespace {

// Gives a definition whose fields mostly differ from the defaults, so that a field dropped on the
// way through a record shows up as a difference.
WaveformDefinition auxiliaryDefinition() {
    WaveformDefinition d;
    d.channel = AuxiliaryChannel::wf3;
    d.waveformType = Waveforms::WaveformType::targetWaveform;
    d.name = "Target";
    d.shortName = "TG";
    d.symbol = "Q";
    d.unit = "C";
    d.electrodeType = AuxiliaryElectrodeType::electrode;
    d.signalType = SignalType::influence;
    d.transmission = 0.1f;
    d.rawDataSource = Waveforms::RawDataSource::dnSignal;
    d.rawDataConversionMethod = Waveforms::RawDataConversionMethod::table;
    d.fixedGainRecording = false;
    d.conversion = 0.3f;
    d.conversionTable = "CT";
    d.minimumNoise = 1e-3;
    d.hasImpactChargeFeature = true;
    d.auxiliaryHasDustChargeFeature = true;
    d.gridSensorDefinition = d.legacyGridSensor(GridFeatureType::qpOskel);
    d.gridToTargetDistance = 0.02;
    d.isReference = true;
    d.scalingFactor = 2.5f;
    d.processingScript = "script";
    d.waveformModel = WaveformModel(WaveformModel::Case::shielding);
    d.waveformModelParameterInfo = {NumericalMethods::ParameterInfo::make()};
    d.baselineTrendModel = Waveforms::TrendingModel::powerLaw;
    return d;
}

} // namespace

TEST(WaveformDefinitionRecord, AuxiliaryRoundTripLosesOnlyTheListedFields) {
    const auto d = auxiliaryDefinition();
    const Support::UUID instrument;
    // The last argument picks the kind of record: true for auxiliary, false for time-of-flight.
    const auto record = waveformDefinitionRecord(d, instrument, true);
    EXPECT_TRUE(record.isAuxiliaryWaveform);
    EXPECT_EQ(record.instrumentID, instrument);
    EXPECT_EQ(record.waveformModelParameterInfo.size(), 1u);
    // The float is widened, not rounded again: 0.1f becomes about 0.10000000149 as a double, so
    // comparing with plain 0.1 would fail.
    EXPECT_EQ(record.transmission, double(0.1f));
    auto back = waveformDefinition(record);
    // What a record does not carry comes back fixed.
    EXPECT_TRUE(back.fixedGainRecording);
    EXPECT_FALSE(back.minimumNoise);
    EXPECT_EQ(back.processingScript, "");
    ASSERT_EQ(back.waveformModelParameterInfo.size(), 1u);
    // The fit parameter comes back as one entry, but it does not compare equal to the one that was
    // stored.
    EXPECT_NE(back.waveformModelParameterInfo[0], d.waveformModelParameterInfo[0]);
    // Putting the four known losses back and then comparing whole definitions proves that nothing
    // else the equality looks at was lost. A new field that records do not carry would need a line
    // here.
    back.fixedGainRecording = d.fixedGainRecording;
    back.minimumNoise = d.minimumNoise;
    back.processingScript = d.processingScript;
    back.waveformModelParameterInfo = d.waveformModelParameterInfo;
    EXPECT_EQ(back, d);
}

TEST(WaveformDefinitionRecord, TimeOfFlightAndGainStageRecords) {
    auto d = auxiliaryDefinition();
    const Support::UUID instrument;
    // The same definition stored as time-of-flight leaves out its short name, grid sensor and fit
    // parameters, although all three are set.
    const auto tof = waveformDefinitionRecord(d, instrument, false);
    EXPECT_TRUE(tof.isTimeOfFlightWaveform);
    EXPECT_FALSE(tof.shortName);
    EXPECT_FALSE(tof.gridSensorDefinition);
    EXPECT_TRUE(tof.waveformModelParameterInfo.empty());
    const auto tofBack = waveformDefinition(tof);
    // Channel wf3, signal type influence and the target waveform type are not restored; fixed
    // values come back instead. The uuid does survive, so the definition can still be identified.
    EXPECT_EQ(tofBack.channel, AuxiliaryChannel::undefined);
    EXPECT_EQ(tofBack.electrodeType, AuxiliaryElectrodeType::electrode);
    EXPECT_EQ(tofBack.signalType, SignalType::collection);
    EXPECT_EQ(tofBack.waveformType, Waveforms::WaveformType::undefined);
    EXPECT_EQ(tofBack.shortName + tofBack.symbol + tofBack.unit, "");
    EXPECT_EQ(tofBack.uuid, d.uuid);

    GainStageDefinition stage(Support::UUID(), "ID2", 2, 10, Waveforms::WaveformType::highGainWaveform, 1, 1, 2e-9,
                              0.5, true, false, false, true);
    const auto gain = waveformDefinitionRecord(stage, d, instrument);
    EXPECT_EQ(gain.stageNumber, 2);
    // A gain stage record uses its symbol field for the uuid of the definition it belongs to, not
    // for the symbol Q. Code that shows or edits symbols must not treat this one as display text.
    EXPECT_EQ(gain.symbol, d.uuid.uuidString());
    // The name comes from the stage's waveform type, while the stage's own label ID2 goes into the
    // short name.
    EXPECT_EQ(gain.name, "High Gain Waveform");
    EXPECT_EQ(gain.shortName, "ID2");
    EXPECT_EQ(gain.id, stage.uuid());
    EXPECT_TRUE(gain.isGainStageWaveform);
}

TEST(WaveformDefinitionRecord, ModelsAndDefaults) {
    auto d = auxiliaryDefinition();
    // This model does not survive the record and reads back as none.
    d.waveformModel = WaveformModel(WaveformModel::Case::triangularGridFeature);
    EXPECT_TRUE(waveformDefinition(waveformDefinitionRecord(d, Support::UUID(), true)).waveformModel.isNone());
    const auto user = Support::UUID();
    d.waveformModel = WaveformModel::userModel(user);
    const auto back = waveformDefinition(waveformDefinitionRecord(d, Support::UUID(), true)).waveformModel;
    // A user model keeps its kind but not its identifier, so the restored model no longer points
    // to the same user model.
    EXPECT_TRUE(back.isUserModel());
    EXPECT_NE(back.userModelID(), user);

    // With no field filled in, the numbers match the catalogue defaults, the flags are false, and
    // each conversion makes a new uuid.
    HaldenModels::HaldenWaveformDefinitionDTO bare;
    const auto a = waveformDefinition(bare), b = waveformDefinition(bare);
    EXPECT_NE(a.uuid, b.uuid);
    EXPECT_EQ(a.conversion, 1.0f);
    EXPECT_EQ(a.transmission, 0.0f);
    EXPECT_EQ(a.scalingFactor, 1.0f);
    EXPECT_FALSE(a.hasBulge || a.isReference || a.hasImpactChargeFeature);
}

TEST(WaveformDefinitionRecord, BadTexts) {
    HaldenModels::HaldenWaveformDefinitionDTO record;
    // An empty text is present, unlike an unset optional, so it is decoded and fails.
    record.gridSensorDefinition = "";
    try {
        waveformDefinition(record);
        FAIL() << "an empty grid-sensor text must fail";
    } catch (const HaldenInstrumentError& error) {
        EXPECT_EQ(error.kind(), HaldenInstrumentError::Kind::failedJSONDecoding);
        // Searching backwards from position 0 can match only there, so a result of 0 means the
        // message starts with this text. The decoder's own wording after the dash is left open.
        EXPECT_EQ(std::string(error.what())
                      .rfind("JSON decoding failed: Failed to decode gridSensorDefinition data because it appears to "
                             "be invalid JSON \u2013 ",
                             0),
                  0u)
            << error.what();
    }
    // Valid JSON this time, but without featureType; the message must name the missing key.
    record.gridSensorDefinition = R"({"uuid":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"x","grids":[]})";
    try {
        waveformDefinition(record);
        FAIL();
    } catch (const HaldenInstrumentError& error) {
        EXPECT_NE(std::string(error.what()).find("due to missing key 'featureType' not found \u2013 "),
                  std::string::npos)
            << error.what();
    }
    // The bad sensor text has to go first, or the next failure could come from it instead of from
    // the fit parameter.
    record.gridSensorDefinition.reset();
    record.waveformModelParameterInfo = {"{\"value\": \"x\"}"};
    // A bad fit parameter surfaces as the decoder's own error, not wrapped in
    // HaldenInstrumentError as a bad grid sensor is.
    EXPECT_THROW(waveformDefinition(record), Support::DecodingError);

    // A fit parameter that cannot be written as JSON fails the conversion.
    auto d = auxiliaryDefinition();
    // JSON has no way to write NaN as a number, so the encoder refuses it.
    d.waveformModelParameterInfo[0]->setValue(std::nan(""));
    EXPECT_THROW(waveformDefinitionRecord(d, Support::UUID(), true), Support::EncodingError);
}
