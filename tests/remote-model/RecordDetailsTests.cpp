// What the field tables cannot say: exchanged key spellings, paths through
// nested records, the statistics maps, byte strings and dates.

#include <gtest/gtest.h>

#include "RecordTesting.hpp"
#include "remote-model/ContentConvertable.hpp"
#include "remote-model/HaldenCompositionTypeDTO.hpp"
#include "remote-model/HaldenEventDTO.hpp"
#include "remote-model/HaldenLineTypeDTO.hpp"
#include "remote-model/HaldenPacketDTO.hpp"
#include "remote-model/HaldenStatisticsDTO.hpp"
#include "remote-model/HaldenWaveformDTO.hpp"

using namespace HaldenModels;
using namespace HaldenModelsTesting;
using Kind = Support::DecodingError::Kind;

namespace {

// An open fragment ending in a comma: it needs at least one more field and the closing brace. The
// lines key is missing on purpose, so each caller has to supply it.
const std::string eventJSON =
    R"({"instrumentID":"0a0b0c0d-0000-4000-8000-000000000007","eventTime":1700000000000,"ionType":0,)"
    R"("backgroundModel":1,"calibrationRating":0,"eventType":0,"waveforms":[],)";
// A complete object, unlike the fragments around it.
const std::string lineJSON =
    R"({"eventID":"0A0B0C0D-0000-4000-8000-000000000002","isReferenceLine":false,"isTriggerLine":false,)"
    R"("isLocked":false,"isIgnored":false,"timeAtPeak":1.25e-6,"quality":0,"shapeModel":11})";
// Left without its closing brace so that tests can append fields; they start with a comma and
// close the object themselves.
const std::string dataSetJSON =
    R"({"instrumentID":"0A0B0C0D-0000-4000-8000-000000000001","name":"HDL","calibrationRating":3,"dustSource":2,"polarity":0)";

// The rest must not be empty, since the fragment before it ends in a comma.
std::string event(const std::string& rest) { return eventJSON + rest + "}"; }

} // namespace

TEST(RecordDetails, ExchangedKeySpellingsAreMatchedLetterForLetter) {
    // Only impactLoaction reaches the member, and impactLocation is passed over as an unknown key.
    // Changing the spelling in the field table would silently lose the value in existing JSON.
    const auto dataSet = decode<HaldenDataSetDTO>(dataSetJSON + R"(,"impactLocation":[1,2],"impactLoaction":[3]})");
    EXPECT_EQ(dataSet.impactLoaction, std::vector<double>{3});
    EXPECT_FALSE(decode<HaldenDataSetDTO>(dataSetJSON + R"(,"impactLocation":[1,2]})").impactLoaction);

    const auto lineType = decode<HaldenLineTypeDTO>(
        R"({"alternatives":[],"mass":1,"ionType":0,"isStructureUnknown":true,"moleculeCategory":0,"iupacName":"x"})");
    // The key iupacName is ignored in the same way, because the record reads iuapacName.
    EXPECT_FALSE(lineType.iuapacName);

    // Also left open, so that each use adds its own fields and the brace.
    const std::string packet =
        R"({"instrumentID":"0A0B0C0D-0000-4000-8000-000000000008","apid":1424,"sequenceCount":17,"sequenceFlag":3,)"
        R"("length":1017,"packetGenerationTime":1424,"packetGenerationUTCTime":1700000000000,"compression":0,)"
        R"("isScienceData":true,"isCatalogData":false,"isStatusData":false,"isMemoryData":false,"isLog":false)";
    // Both keys are wrong only in the case of one letter, and since the two fields are optional,
    // no error reports it.
    const auto misspelt = decode<HaldenPacketDTO>(
        packet + R"(,"datasetID":"0A0B0C0D-0000-4000-8000-000000000001","DatasetIdentifier":4})");
    EXPECT_FALSE(misspelt.dataSetID);
    EXPECT_FALSE(misspelt.datasetIdentifier);
    const auto both = decode<HaldenPacketDTO>(
        packet + R"(,"dataSetID":"0a0b0c0d-0000-4000-8000-000000000001","datasetIdentifier":4,"data":"AAEC"})");
    // The identifier was given in lower case; its text form is upper case.
    EXPECT_EQ(both.dataSetID->uuidString(), "0A0B0C0D-0000-4000-8000-000000000001");
    EXPECT_EQ(both.datasetIdentifier, 4);
    // AAEC is base64 for the bytes 0, 1, 2.
    EXPECT_EQ(*both.data, Support::Data(std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(both.packetGenerationTime, 1424.0);
    EXPECT_EQ(both.packetGenerationUTCTime.iso8601String(), "2023-11-14T22:13:20Z");
    // Three characters without padding are not a whole base64 group, so the data is refused, not
    // shortened.
    EXPECT_EQ(decodingError<HaldenPacketDTO>(packet + R"(,"data":"AAE"})")->kind(), Kind::dataCorrupted);
    std::string fractional = packet;
    // The 11 characters replaced are exactly the key, the colon and 1424. A fraction in an integer
    // field is refused, not rounded, whereas packetGenerationTime accepts a whole number and holds
    // a double.
    fractional.replace(fractional.find(R"("apid":1424)"), 11, R"("apid":1424.5)");
    EXPECT_EQ(decodingError<HaldenPacketDTO>(fractional + "}")->kind(), Kind::dataCorrupted);

    EXPECT_FALSE(decode<HaldenCompositionTypeDTO>(R"({"description":"x"})").typeDescription);
    // The two kinds differ: a string where a number belongs is a type mismatch, while a string
    // that is no UUID has the right type and bad content.
    EXPECT_EQ(decodingError<HaldenCompositionTypeDTO>(R"({"density":"1.5"})")->kind(), Kind::typeMismatch);
    EXPECT_EQ(decodingError<HaldenCompositionTypeDTO>(R"({"id":"not a uuid"})")->kind(), Kind::dataCorrupted);
    EXPECT_EQ(encode(decode<HaldenCompositionTypeDTO>(R"({"name":null,"density":null})")), "{}");
}

TEST(RecordDetails, NestedFailuresCarryTheirPath) {
    // An empty missingKey means that the error's key is not checked.
    struct Case {
        std::string json;
        const char* path;
        Kind kind;
        const char* missingKey = "";
    };
    std::string badLine = lineJSON;
    // Removes the 12 characters of the quality entry along with its comma, so the text stays valid
    // JSON and only the key is missing.
    badLine.replace(badLine.find(R"("quality":0,)"), 12, "");
    // For a missing key the path ends at the object that lacks it, as in orbit with the key sc.
    // For a bad value the path includes the field itself, as in orbit.sc. The eventType case
    // repeats a key the fragment already holds, so it relies on the later entry being the one
    // read.
    const Case cases[] = {
        {event(R"("lines":[)" + lineJSON + "," + badLine + "]"), "lines.Index 1", Kind::keyNotFound, "quality"},
        {event(R"("lines":[],"orbit":{})"), "orbit", Kind::keyNotFound, "sc"},
        {event(R"("lines":[],"orbit":{"sc":11})"), "orbit.sc", Kind::dataCorrupted},
        {event(R"("lines":[],"processing":{})"), "processing", Kind::keyNotFound, "isMlReference"},
        {event(R"("lines":[],"dataSet":)" + dataSetJSON +
               R"(,"projectileMaterial":{"material":"x","isCoated":false}})"),
         "dataSet.projectileMaterial", Kind::keyNotFound, "name"},
        {event(R"("lines":[],"instrumentSpecific":{"a":1})"), "instrumentSpecific.a", Kind::typeMismatch},
        {event(R"("lines":[],"orderedID":1.5)"), "orderedID", Kind::dataCorrupted},
        {event(R"("lines":[],"eventType":null)"), "eventType", Kind::valueNotFound},
        {R"({"alternatives":[{"mass":1,"ionType":0,"isStructureUnknown":true,"moleculeCategory":0}],"mass":1,"ionType":0,"isStructureUnknown":true,"moleculeCategory":0})",
         "alternatives.Index 0", Kind::keyNotFound, "alternatives"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Only the last case is a line type, recognised by its opening text; the others are
        // events.
        const auto error = c.json.starts_with(R"({"alternatives")") ? decodingError<HaldenLineTypeDTO>(c.json)
                                                                    : decodingError<HaldenEventDTO>(c.json);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind) << error->what();
        EXPECT_EQ(error->codingPath().description(), c.path);
        if (*c.missingKey) {
            EXPECT_EQ(error->key()->stringValue(), c.missingKey);
        }
    }
    // Null or missing nested records are absent; an empty map stays present.
    const auto plain = decode<HaldenEventDTO>(
        event(R"("lines":[],"orbit":null,"noiseModel":null,"instrumentSpecific":{},"calibrationState":0)"));
    EXPECT_FALSE(plain.orbit);
    EXPECT_FALSE(plain.noiseModel);
    // A calibrationState of 0 is a present but empty set, so unlike the null fields it must be
    // written back as 0.
    EXPECT_TRUE(plain.calibrationState && plain.calibrationState->isEmpty());
    const auto written = encode(plain);
    EXPECT_NE(written.find(R"("instrumentSpecific":{})"), std::string::npos);
    EXPECT_NE(written.find(R"("calibrationState":0)"), std::string::npos);
    EXPECT_EQ(written.find("noiseModel"), std::string::npos);
    // The identifier went in with lower-case letters and is written in upper case.
    EXPECT_NE(written.find("0A0B0C0D-0000-4000-8000-000000000007"), std::string::npos);
}

TEST(RecordDetails, StatisticsMapsAlternateKeyAndCount) {
    // Ends in a comma as well; each use adds numberOfInstrumentEvents and the closing brace.
    const std::string counts = R"({"numberOfDatasets":1,"numberOfEvents":2,"numberOfWaveforms":3,"numberOfLines":4,)"
                               R"("numberOfOrbits":5,"numberOfProcessing":6,"numberOfInstruments":7,)"
                               R"("numberOfWaveformDefinitions":8,"numberOfTargets":9,"numberOfMaterials":10,)"
                               R"("numberOfLineTypes":11,"numberOfCompositionTypes":12,"numberOfDatasetEvents":[],)";
    const std::string a = "0A0B0C0D-0000-4000-8000-00000000000A", b = "0a0b0c0d-0000-4000-8000-00000000000b";
    // The map travels as a flat array of alternating identifiers and counts. The three pairs here
    // hold two identifiers, because the first one returns with 9 and replaces its 7.
    const auto statistics = decode<HaldenStatisticsDTO>(counts + R"("numberOfInstrumentEvents":[")" + a + R"(",7,")" +
                                                        b + R"(",3,")" + a + R"(",9]})");
    ASSERT_EQ(statistics.numberOfInstrumentEvents.size(), 2u);
    EXPECT_EQ(statistics.numberOfInstrumentEvents.at(*Support::UUID::parse(a)), 9) << "the later value counts";
    // Compares one round trip with the next, so the test does not depend on the order in which the
    // pairs are written.
    EXPECT_EQ(encode(decode<HaldenStatisticsDTO>(encode(statistics))), encode(statistics));

    struct Case {
        std::string map;
        Kind kind;
    };
    // In turn: an object in place of the array, a last identifier without a count, a key that is
    // no UUID, and a count given as a string.
    for (const auto& c :
         {Case{R"({")" + a + R"(":7})", Kind::typeMismatch},
          Case{R"([")" + a + R"(",7,")" + b + R"("])", Kind::dataCorrupted}, Case{R"(["nope",7])", Kind::dataCorrupted},
          Case{R"([")" + a + R"(","7"])", Kind::typeMismatch}}) {
        SCOPED_TRACE(c.map);
        const auto error = decodingError<HaldenStatisticsDTO>(counts + R"("numberOfInstrumentEvents":)" + c.map + "}");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        // Only the start is compared, which leaves open whether the path goes on to an element.
        EXPECT_TRUE(error->codingPath().description().starts_with("numberOfInstrumentEvents"));
    }
    // With an empty array the same text decodes, so the failures above come from the map alone.
    EXPECT_EQ(decodingError<HaldenStatisticsDTO>(counts + R"("numberOfInstrumentEvents":[]})"), std::nullopt);
}

TEST(RecordDetails, LineTypeIsItsOwnContent) {
    // Checked when compiling, so a line type that no longer meets the concept breaks the build.
    static_assert(ContentConvertable<HaldenLineTypeDTO>);
    EXPECT_EQ(HaldenLineTypeDTO::contentName(), "Line Type DTO");
    auto source = decode<HaldenLineTypeDTO>(
        R"({"alternatives":[{"alternatives":[],"mass":2,"ionType":1,"isStructureUnknown":false,"moleculeCategory":1}],"mass":1,"ionType":0,"isStructureUnknown":true,"moleculeCategory":0,"molecule":"{\"string\":\"H2O\"}"})");
    auto copy = source.content();
    // Changing the nested alternative and then looking at the source shows that content() returns
    // a deep copy, not one sharing its alternatives.
    copy.alternatives.front().mass = 99;
    copy.smiles = "O";
    EXPECT_EQ(source.alternatives.front().mass, 2);
    EXPECT_FALSE(source.smiles);
    EXPECT_EQ(encode(source.content()), encode(source));
    // The molecule is a string that happens to contain JSON: its escapes are undone, but it is not
    // parsed into a nested record.
    EXPECT_EQ(*source.molecule, R"({"string":"H2O"})");
}

TEST(RecordDetails, WaveformBlocksAndMapsTravelAsGiven) {
    const std::string minimal =
        R"({"eventID":"0A0B0C0D-0000-4000-8000-000000000005","definitionID":"0A0B0C0D-0000-4000-8000-000000000006",)"
        R"("compression":3,"amplitudes":"","baselineTrendModel":0,"fitModel":7,"gridFeatureParameters":{},"issues":129})";
    const auto waveform = decode<HaldenWaveformDTO>(minimal);
    // An empty string gives empty data and an empty object an empty map. Both must be written
    // back, as dropping them would turn empty into absent.
    EXPECT_TRUE(waveform.amplitudes.empty());
    ASSERT_TRUE(waveform.gridFeatureParameters);
    EXPECT_TRUE(waveform.gridFeatureParameters->empty());
    // 129 is 128 + 1, two flags in one number, and it must be written back unchanged.
    EXPECT_TRUE(waveform.issues->contains(WaveformIssues::clipped));
    const auto written = encode(waveform);
    EXPECT_NE(written.find(R"("amplitudes":"")"), std::string::npos);
    EXPECT_NE(written.find(R"("gridFeatureParameters":{})"), std::string::npos);
    EXPECT_NE(written.find(R"("issues":129)"), std::string::npos);
    // The record carries its blocks as given: writing never compresses or checks them.
    auto record = waveform;
    // The compression field still says 3, the code for LZ4, yet these bytes are no LZ4 frame.
    // Whoever fills the record must compress the block and set the matching code.
    record.amplitudes = Support::Data(std::vector<uint8_t>{'n', 'o', 't', ' ', 'l', 'z', '4'});
    EXPECT_NE(encode(record).find(R"("amplitudes":"bm90IGx6NA==")"), std::string::npos);
    // 7 was accepted above and 6 is refused, so fitModel takes only listed codes, not any integer.
    EXPECT_EQ(decodingError<HaldenWaveformDTO>(with(minimal, "fitModel", "6"))->kind(), Kind::dataCorrupted);
    // The percent sign is outside the base64 alphabet. The inner quotes are needed because the
    // helper inserts the value as raw JSON.
    EXPECT_EQ(decodingError<HaldenWaveformDTO>(with(minimal, "amplitudes", R"("%%%")"))->kind(), Kind::dataCorrupted);
}
