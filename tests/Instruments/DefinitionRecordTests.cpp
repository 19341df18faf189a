/*
 * Checks how electrode, gain stage and waveform records survive a trip through JSON, which fields
 * count for equality and hashing, and how the list searches behave. The tests encode a record, cut
 * or replace pieces of the resulting text to imitate absent, unknown or older keys, and decode it
 * again. These edits match literal fragments, so they depend on the encoder writing no spaces and
 * on the commas that its key order puts round a fragment. Several records compare equal although
 * their uuids differ, which is why identity is checked apart from equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Instruments;
using Support::CodingValue;

namespace {

// Removes the first occurrence of the fragment. The caller includes one neighbouring comma in it,
// so that what remains is still valid JSON. A fragment that isn't found fails the test but returns
// the text unchanged; without the second test, erase would throw on npos.
std::string eraseFragment(std::string json, std::string_view fragment) {
    const auto at = json.find(fragment);
    EXPECT_NE(at, std::string::npos) << fragment << " in " << json;
    if (at != std::string::npos) json.erase(at, fragment.size());
    return json;
}

template <typename T>
T decodeJSON(std::string_view json) {
    return Support::JSONDecoder().decode<T>(json);
}

} // namespace

// Equality of electrodes ignores uuid and index, so both need their own checks wherever they
// matter.
TEST(ElectrodeDefinition, KeyedFormCatalogueAndSearches) {
    const ElectrodeDefinition e(3, std::nullopt, 2, "Target", "TV", "U", "V", ElectrodeType::accelerationV);
    const auto json = Support::JSONEncoder().encode(e);
    // The index isn't part of the keyed form: the 2 given above comes back as 0, and the records
    // still compare equal.
    EXPECT_EQ(json.find("index"), std::string::npos);
    // The uuid follows the type, so the fragment cut out below can start with a comma.
    EXPECT_LT(json.find("\"type\":1"), json.find("\"uuid\""));
    const auto back = decodeJSON<ElectrodeDefinition>(json);
    EXPECT_EQ(back, e);
    EXPECT_EQ(back.uuid, e.uuid);
    EXPECT_EQ(back.index, 0);

    // A missing uuid is no error. Each decoding makes a new one, so two readings of the same text
    // are equal records with different identities.
    const auto noUuid = eraseFragment(json, ",\"uuid\":\"" + e.uuid.uuidString() + "\"");
    const auto a = decodeJSON<ElectrodeDefinition>(noUuid), b = decodeJSON<ElectrodeDefinition>(noUuid);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.uuid, b.uuid);
    EXPECT_EQ(std::hash<ElectrodeDefinition>()(a), std::hash<ElectrodeDefinition>()(b)); // hash follows equality
    // JSON accepts the type only as a number that has a case. Both an unknown number and the name
    // of a case throw. The 8 is the length of "type":1 with its quotes.
    for (std::string_view bad : {"\"type\":7", "\"type\":\"accelerationV\""}) {
        auto broken = json;
        broken.replace(broken.find("\"type\":1"), 8, bad);
        EXPECT_THROW(decodeJSON<ElectrodeDefinition>(broken), Support::DecodingError) << bad;
    }

    // A catalogue dictionary names the type by text, unlike the JSON form. The id given as the
    // text "4" isn't converted and reads as 0, and the missing name becomes "?".
    CodingValue::Dictionary dictionary;
    dictionary.insertOrAssign("type", CodingValue("detectorV"));
    dictionary.insertOrAssign("id", CodingValue("4"));
    const ElectrodeDefinition fromCatalogue(dictionary), again(dictionary);
    EXPECT_EQ(fromCatalogue.type, ElectrodeType::detectorV);
    EXPECT_EQ(fromCatalogue.id, 0);
    EXPECT_EQ(fromCatalogue.name, "?");
    EXPECT_EQ(fromCatalogue, again);
    EXPECT_NE(fromCatalogue.uuid, again.uuid);
    // Names of types are matched with their case. One that doesn't match gives other instead of
    // throwing.
    dictionary.insertOrAssign("type", CodingValue("DetectorV"));
    EXPECT_EQ(ElectrodeDefinition(dictionary).type, ElectrodeType::other);

    const ElectrodeDefinition second(4, std::nullopt, 0, "T2", "TV2", "U", "V", ElectrodeType::accelerationV);
    const std::vector<ElectrodeDefinition> list{e, second};
    // Both electrodes have this type, so the first in list order wins. The searches return
    // pointers into the caller's vector, which hold only as long as that vector lives and isn't
    // reallocated.
    EXPECT_EQ(first(list, ElectrodeType::accelerationV), &list[0]);
    EXPECT_EQ(firstWithShortName(list, "TV2"), &list[1]);
    EXPECT_TRUE(contains(list, second.uuid));
    // Passing false asks for a copy with a new uuid. The index is compared separately because
    // equality would not notice its loss.
    const ElectrodeDefinition renewed(e, false);
    EXPECT_EQ(renewed, e);
    EXPECT_NE(renewed.uuid, e.uuid);
    EXPECT_EQ(renewed.index, e.index);
}

TEST(GainStageDefinition, KeyedFormEqualityAndViews) {
    GainStageDefinition stage(Support::UUID(), "S-3", 3, 10, WaveformType::highGainWaveform, 2, 1200, 1.5e-9, 0.8,
                              false, false, false, true);
    const auto json = Support::JSONEncoder().encode(stage);
    // With gain before it and voltage after it, waveformType sits between other keys, so it can be
    // cut out together with its trailing comma.
    EXPECT_LT(json.find("\"gain\""), json.find("\"waveformType\""));
    EXPECT_LT(json.find("\"waveformType\""), json.find("\"voltage\""));
    const auto back = decodeJSON<GainStageDefinition>(json);
    EXPECT_EQ(back, stage);
    EXPECT_EQ(back.uuid(), stage.uuid());
    EXPECT_EQ(back.identifier(), "S-3");

    // These two keys are optional: without them the type reads as undefined and useForMerging as
    // true.
    auto minimal = eraseFragment(eraseFragment(json, "\"waveformType\":1,"), ",\"useForMerging\":true");
    const auto defaults = decodeJSON<GainStageDefinition>(minimal);
    EXPECT_EQ(defaults.waveformType, WaveformType::undefined);
    EXPECT_TRUE(defaults.useForMerging);
    // 100 is the code of other, whereas 11 has no case and throws. The lengths 16 and 18 cover the
    // quoted key, the colon and the one or three digits being replaced. The identifier has no
    // default, so leaving it out throws as well.
    auto other = json;
    other.replace(other.find("\"waveformType\":1"), 16, "\"waveformType\":100");
    EXPECT_EQ(decodeJSON<GainStageDefinition>(other).waveformType, WaveformType::other);
    other.replace(other.find("\"waveformType\":100"), 18, "\"waveformType\":11");
    EXPECT_THROW(decodeJSON<GainStageDefinition>(other), Support::DecodingError);
    EXPECT_THROW(decodeJSON<GainStageDefinition>(eraseFragment(json, "\"identifier\":\"S-3\",")), Support::DecodingError);

    // The copy made with false gets a new uuid and a new identifier. Neither of them counts for
    // equality, nor does the scale, so the hash must leave them out too; otherwise the set below
    // would miss an equal stage.
    GainStageDefinition rescaled(stage, false);
    rescaled.scale = 7;
    EXPECT_EQ(rescaled, stage);
    EXPECT_NE(rescaled.uuid(), stage.uuid());
    EXPECT_NE(rescaled.identifier(), stage.identifier());
    EXPECT_EQ(std::hash<GainStageDefinition>()(rescaled), std::hash<GainStageDefinition>()(stage));
    std::unordered_set<GainStageDefinition> set{stage};
    EXPECT_TRUE(set.contains(rescaled));

    // The letter of the label depends on the flags, and their order matters. At the end both flags
    // are set and the anode wins, giving "A" without a number.
    EXPECT_EQ(stage.label(), "S3");
    stage.isDynode = true;
    EXPECT_EQ(stage.label(), "D3");
    stage.isAnode = true;
    EXPECT_EQ(stage.label(), "A");
    // Type codes are a numbering apart from the one in JSON: highGainWaveform is 3 here but 1 in
    // the encoded text. Codes without a type give undefined and don't throw.
    for (auto [code, type] : std::vector<std::pair<int, WaveformType>>{
             {3, WaveformType::highGainWaveform}, {7, WaveformType::undefined}, {-1, WaveformType::undefined}}) {
        stage.setTypeCode(code);
        EXPECT_EQ(stage.waveformType, type) << code;
    }
    // A waveform type may lack a code of its own; this one reports 0.
    stage.waveformType = WaveformType::accelerationGridWaveform;
    EXPECT_EQ(stage.typeCode(), 0);

    // This stage stands first in the list to show that a search without an identifier finds
    // nothing, not even a stage that was made with an empty one.
    GainStageDefinition blank(Support::UUID(), "", 1, 0, WaveformType::undefined, 0, 0, 0, 0, false, false, false,
                              true);
    const std::vector<GainStageDefinition> list{blank, stage};
    EXPECT_EQ(firstWithIdentifier(list, std::nullopt), nullptr);
    // The list holds a copy of stage, which keeps the identifier. The result is a position, here 1
    // because blank comes first.
    EXPECT_EQ(firstIndex(list, stage.identifier()), 1u);
    EXPECT_FALSE(containsIdentifier(list, std::nullopt));
}

// Covers the defaults, two round trips and the equality rules. Unlike electrodes and gain stages,
// a waveform record copied under a new identity is no longer equal to its source.
TEST(WaveformDefinition, DefaultsAndRoundTrip) {
    const WaveformDefinition blank;
    EXPECT_EQ(blank.transmission, 0.0f);
    EXPECT_EQ(blank.conversion, 1.0f);
    EXPECT_EQ(blank.scalingFactor, 1.0f);
    EXPECT_EQ(blank.rawDataSource, Waveforms::RawDataSource::waveform);
    EXPECT_EQ(blank.rawDataConversionMethod, Waveforms::RawDataConversionMethod::factor);
    EXPECT_TRUE(blank.fixedGainRecording);
    EXPECT_EQ(blank.electrodeType, AuxiliaryElectrodeType::grid);
    EXPECT_EQ(blank.channel, AuxiliaryChannel::wf1);
    EXPECT_FALSE(blank.hasGridSensor());

    WaveformDefinition d;
    d.channel = AuxiliaryChannel::wf4;
    d.waveformType = Waveforms::WaveformType::ionGridWaveform;
    d.name = "Ion grid";
    d.transmission = 0.8f;
    d.gridSensorDefinition = d.legacyGridSensor(GridFeatureType::qpTarvik);
    d.waveformModel = Waveforms::WaveformModel(Waveforms::WaveformModel::Case::diffuse);
    d.baselineTrendModel = Waveforms::TrendingModel::sine;
    const auto json = Support::JSONEncoder().encode(d);
    // An unset noise is written as an explicit null instead of being left out, and it reads back
    // as unset.
    EXPECT_NE(json.find("\"minimumNoise\":null"), std::string::npos);
    auto back = decodeJSON<WaveformDefinition>(json);
    EXPECT_EQ(back, d);
    d.minimumNoise = 0.25;
    d.waveformModelParameterInfo = {NumericalMethods::ParameterInfo::make()};
    back = decodeJSON<WaveformDefinition>(Support::JSONEncoder().encode(d));
    EXPECT_EQ(back.minimumNoise, 0.25);
    EXPECT_EQ(back.waveformModelParameterInfo.size(), 1u);
    EXPECT_NE(back, d); // fresh parameter objects
    // Parameter infos are compared by object and not by content. Decoding creates new objects, so
    // the records become equal only when both lists point to the same ones.
    back.waveformModelParameterInfo = d.waveformModelParameterInfo;
    EXPECT_EQ(back, d);

    // The fields are compared by floating-point rules, so a record holding NaN isn't even equal to
    // itself and could not be found again in a hashed set.
    WaveformDefinition nan = d;
    nan.transmission = std::nanf("");
    EXPECT_NE(nan, nan);
    // The name counts for equality but not for the hash. That is allowed, since only equal records
    // must share a hash; records that differ in name alone simply collide.
    const WaveformDefinition renamed = [&] {
        auto r = d;
        r.name = "x";
        return r;
    }();
    EXPECT_NE(renamed, d);
    EXPECT_EQ(std::hash<WaveformDefinition>()(renamed), std::hash<WaveformDefinition>()(d));
    // The new identity makes the copy unequal, yet its grid sensor still compares equal. Copying
    // an empty optional gives an empty one.
    const WaveformDefinition renewed(d, false);
    EXPECT_NE(renewed, d);
    EXPECT_EQ(renewed.gridSensorDefinition, d.gridSensorDefinition);
    EXPECT_EQ(WaveformDefinition(d, true), d);
    EXPECT_FALSE(copy(std::optional<WaveformDefinition>(), false));
}

// Reads records that carry older keys. Each older key is added to, or put in place of, the keys
// that the encoder writes today.
TEST(WaveformDefinition, LegacyKeys) {
    WaveformDefinition d;
    // These two values become the position and the transmission of the grid that is built below
    // from gridFeatureType.
    d.gridToTargetDistance = 0.012;
    d.transmission = 0.5f;
    const auto json = Support::JSONEncoder().encode(d);
    // Appends keys by cutting off the closing brace, adding a comma and the extra text, and
    // closing the object again. dropModel takes out the present model key, so that the model has
    // to come from the older one.
    const auto withKeys = [&](std::string extra, bool dropModel = false) {
        auto text = json;
        if (dropModel) text = eraseFragment(text, ",\"waveformModelWithUser\":{\"none\":{}}");
        return decodeJSON<WaveformDefinition>(text.substr(0, text.size() - 1) + "," + extra + "}");
    };
    // The older key holds a number: 5 reads as no model and 11 as diffuse. With neither key the
    // decoding throws, so the model has no silent default.
    EXPECT_TRUE(withKeys("\"waveformModel\":5", true).waveformModel.isNone());
    EXPECT_EQ(withKeys("\"waveformModel\":11", true).waveformModel.kind(), Waveforms::WaveformModel::Case::diffuse);
    EXPECT_THROW(decodeJSON<WaveformDefinition>(eraseFragment(json, ",\"waveformModelWithUser\":{\"none\":{}}")),
                 Support::DecodingError);

    // The feature type alone is enough to build a sensor with a single grid, placed at the
    // distance of 0.012 m with the transmission of 0.5 set above.
    const auto qp = withKeys("\"gridFeatureType\":4");
    ASSERT_TRUE(qp.gridSensorDefinition);
    EXPECT_EQ(qp.gridSensorDefinition->featureType, GridFeatureType::qpTarvik);
    ASSERT_EQ(qp.gridSensorDefinition->grids.size(), 1u);
    EXPECT_DOUBLE_EQ(qp.gridSensorDefinition->grids[0].positionInMeters(), 0.012);
    EXPECT_DOUBLE_EQ(qp.gridSensorDefinition->grids[0].transmission, 0.5);
    EXPECT_FALSE(qp.gridSensorDefinition->grids[0].isOnGround);
    // The older flag outranks the type: 4 alone gives qpTarvik, but together with the flag the
    // result is triangle. A type of 0 makes no sensor at all.
    EXPECT_EQ(withKeys("\"gridFeatureType\":4,\"auxiliaryHasGridFeature\":true").gridSensorDefinition->featureType,
              GridFeatureType::triangle);
    EXPECT_FALSE(withKeys("\"gridFeatureType\":0").gridSensorDefinition);

    // The older id counts from zero, so 2 means wf3, and it outranks the channel key still present
    // in the text. From 8 on there is no channel. The largest integer shows that the range must be
    // tested before adding one, which would overflow.
    const std::pair<int64_t, AuxiliaryChannel> ids[] = {
        {2, AuxiliaryChannel::wf3}, {8, AuxiliaryChannel::undefined}, {998, AuxiliaryChannel::undefined},
        {INT64_MAX, AuxiliaryChannel::undefined}};
    for (auto [id, channel] : ids) EXPECT_EQ(withKeys("\"id\":" + std::to_string(id)).channel, channel) << id;

    // With neither channel nor id the result is undefined, not the wf1 that a default record
    // starts with.
    const auto noChannel = decodeJSON<WaveformDefinition>(eraseFragment(json, "\"channel\":1,"));
    EXPECT_EQ(noChannel.channel, AuxiliaryChannel::undefined);
    // Each of these four keys may be absent. The first three are cut with the comma after them,
    // the last with the comma before it.
    const auto sparse = decodeJSON<WaveformDefinition>(
        eraseFragment(eraseFragment(eraseFragment(eraseFragment(json, "\"rawDataConversionMethod\":1,"), "\"fixedGainRecording\":true,"),
                    "\"isReferenceForAlternateTarget\":false,"),
              ",\"baselineTrendModel\":0"));
    EXPECT_EQ(sparse.rawDataConversionMethod, Waveforms::RawDataConversionMethod::factor);
    EXPECT_TRUE(sparse.fixedGainRecording);
    EXPECT_FALSE(sparse.isReferenceForAlternateTarget);
}

// Records a and b share a channel, so the search by channel must return the earlier one. Short
// names are matched with their case, which is why "qa" passes over the first record.
TEST(WaveformDefinition, Lookups) {
    WaveformDefinition a, b, c;
    a.channel = AuxiliaryChannel::wf2;
    a.shortName = "QA";
    b.channel = AuxiliaryChannel::wf2;
    b.waveformType = Waveforms::WaveformType::targetWaveform;
    c.shortName = "qa";
    const std::vector<WaveformDefinition> list{a, b, c};
    EXPECT_EQ(firstWaveformDefinition(AuxiliaryChannel::wf2, list), &list[0]);
    EXPECT_EQ(firstWaveformDefinition(Waveforms::WaveformType::targetWaveform, list), &list[1]);
    EXPECT_EQ(firstWaveformDefinitionWithShortName("qa", list), &list[2]);
    EXPECT_EQ(firstWaveformDefinition(AuxiliaryChannel::wf8, {}), nullptr);
    EXPECT_FALSE(WaveformDefinition::referenceDatabase());
}

TEST(WaveformDefinition, TextsAreEqualWhenCanonicallyEquivalent) {
    // Pointers to members let the same checks run on each listed text field. A text field added to
    // the record has to be listed here to be covered.
    std::string WaveformDefinition::* const texts[] = {
        &WaveformDefinition::name,   &WaveformDefinition::shortName,       &WaveformDefinition::symbol,
        &WaveformDefinition::unit,   &WaveformDefinition::conversionTable, &WaveformDefinition::processingScript,
    };
    WaveformDefinition stored;
    for (auto text : texts) stored.*text = "Gitter \u00C5 r\u00E9sum\u00E9"; // precomposed letters
    // One field changes at a time while the others stay as stored, so a field compared byte by
    // byte would fail on its own. In UTF-8 the letter Å is C3 85 when precomposed, 41 CC 8A when
    // decomposed and E2 84 AB as the unit sign, and all three must be equal.
    for (auto text : texts) {
        WaveformDefinition decomposed = stored;
        decomposed.*text = "Gitter A\u030A re\u0301sume\u0301";
        EXPECT_EQ(decomposed, stored) << decomposed.*text;
        WaveformDefinition sign = stored;
        sign.*text = "Gitter \u212B r\u00E9sum\u00E9"; // the Ångström sign
        EXPECT_EQ(sign, stored);
        // The equivalence doesn't extend to case: a small first letter makes the records differ.
        WaveformDefinition otherCase = stored;
        otherCase.*text = "gitter \u00C5 r\u00E9sum\u00E9";
        EXPECT_NE(otherCase, stored);
    }

    // The search by short name follows the same rule as equality. The stored name uses the unit
    // sign and is found by the precomposed and the decomposed letter, but not by the small letter
    // å.
    WaveformDefinition first, second;
    first.shortName = "QA";
    second.shortName = "\u212B-grid";
    const std::vector<WaveformDefinition> list{first, second};
    EXPECT_EQ(firstWaveformDefinitionWithShortName("\u00C5-grid", list), &list[1]);
    EXPECT_EQ(firstWaveformDefinitionWithShortName("A\u030A-grid", list), &list[1]);
    EXPECT_EQ(firstWaveformDefinitionWithShortName("\u00E5-grid", list), nullptr);
}
