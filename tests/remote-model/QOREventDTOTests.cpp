/*
 * Checks how QOR events, with their nested auxiliary waveforms and lines, are read from JSON,
 * written back and built from raw values. Two minimal JSON texts serve as the base, and most
 * coding tests remove, replace or add one key in them and look at the error or the output. The
 * fromRaw tests then cover how nullable integers become Booleans and how lists with gaps are
 * closed and cut. At the end Python reads an encoded event to confirm the wire format
 * independently.
 */
#include <gtest/gtest.h>

#include "RecordTesting.hpp"
#include "remote-model/QOREventDTO.hpp"

using namespace HaldenModels;
using namespace HaldenModelsTesting;
using Kind = Support::DecodingError::Kind;

namespace {

// Holds the required keys and nothing else, so removing any one of them must make decoding fail.
// Amplitude and time are strings of numbers here, not arrays.
const std::string requiredEvent =
    R"({"id":7,"sclk":123456,"baseline":0.5,"model":"m","isNoiseEvent":0,"mpLength":3,"amplitude":"1 2",)"
    R"("time":"0 1","lateTrigger":false,"backgroundModelAmplitudes":[],"backgroundModelTimes":[],)"
    R"("clusterLength":[],"auxiliary":[],"lines":[]})";

// The closing brace must stay the last character, because the grid array check cuts it off to
// append a field.
const std::string requiredAuxiliary =
    R"({"name":"QA","length":2,"amplitude":"1 2","time":"0 1","wfSwitch":[],"fitParameters":[],)"
    R"("fitParameterUncertainties":[],"isFitted":true,"isClipped":false})";

} // namespace

TEST(QOREventDTO, RequiredKeysAloneDecodeAndAreAllThatIsWritten) {
    const auto event = decode<QOREventDTO>(requiredEvent);
    EXPECT_EQ(event.id, 7);
    EXPECT_FALSE(event.changed);
    EXPECT_FALSE(event.instrumentSpecific);
    // Optional fields without a value must leave no key behind, not even a null. A new required
    // field has to be added here and to the loop below.
    EXPECT_EQ(keysOf(encode(event)), "amplitude,auxiliary,backgroundModelAmplitudes,backgroundModelTimes,baseline,"
                                     "clusterLength,id,isNoiseEvent,lateTrigger,lines,model,mpLength,sclk,time");
    for (const char* key :
         {"id", "sclk", "baseline", "model", "isNoiseEvent", "mpLength", "amplitude", "time", "lateTrigger",
          "backgroundModelAmplitudes", "backgroundModelTimes", "clusterLength", "auxiliary", "lines"}) {
        SCOPED_TRACE(key);
        // An empty value makes the helper drop the key. The error must also name that key, so a
        // failure over some other field does not pass.
        const auto error = decodingError<QOREventDTO>(with(requiredEvent, key, ""));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), Kind::keyNotFound);
        EXPECT_EQ(error->key()->stringValue(), key);
    }
    for (const char* key : {"name", "length", "amplitude", "time", "wfSwitch", "fitParameters",
                            "fitParameterUncertainties", "isFitted", "isClipped"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(decodingError<QORAuxiliaryDTO>(with(requiredAuxiliary, key, ""))->kind(), Kind::keyNotFound);
    }
    EXPECT_EQ(keysOf(encode(decode<QORAuxiliaryDTO>(requiredAuxiliary))),
              "amplitude,fitParameterUncertainties,fitParameters,isClipped,isFitted,length,name,time,wfSwitch");
}

TEST(QOREventDTO, WireFormsAndNestedFailures) {
    // isNoiseEvent is an integer and lateTrigger a Boolean on the wire.
    auto withValue = [](const std::string& key, const std::string& value) { return with(requiredEvent, key, value); };
    // Neither form is converted into the other: false is refused for the integer and 1 for the
    // Boolean.
    EXPECT_EQ(decodingError<QOREventDTO>(withValue("isNoiseEvent", "false"))->kind(), Kind::typeMismatch);
    EXPECT_EQ(decodingError<QOREventDTO>(withValue("lateTrigger", "1"))->kind(), Kind::typeMismatch);
    // For an optional field, null reads the same as a missing key.
    EXPECT_FALSE(decode<QOREventDTO>(withValue("instrumentSpecific", "null")).instrumentSpecific);
    EXPECT_EQ(decode<QOREventDTO>(withValue("instrumentSpecific", R"({"a":"b"})")).instrumentSpecific->at("a"), "b");
    const auto badMap = decodingError<QOREventDTO>(withValue("instrumentSpecific", R"({"a":1})"));
    ASSERT_TRUE(badMap);
    // The path goes down to the map entry, not just to the field holding the map.
    EXPECT_EQ(badMap->codingPath().description(), "instrumentSpecific.a");
    // Unknown keys are read past and not written back.
    EXPECT_EQ(keysOf(encode(decode<QOREventDTO>(withValue("comment", "\"x\"")))).find("comment"), std::string::npos);
    // A failing auxiliary waveform fails the event, with the element's path.
    const auto badAuxiliary = decodingError<QOREventDTO>(
        withValue("auxiliary", "[" + requiredAuxiliary + "," + with(requiredAuxiliary, "isClipped", "") + "]"));
    ASSERT_TRUE(badAuxiliary);
    EXPECT_EQ(badAuxiliary->codingPath().description(), "auxiliary.Index 1");
    EXPECT_EQ(badAuxiliary->key()->stringValue(), "isClipped");

    // Grid arrays: empty stays empty, null or missing stays absent.
    auto gridTimes = [](std::string value) {
        return encode(decode<QORAuxiliaryDTO>(requiredAuxiliary.substr(0, requiredAuxiliary.size() - 1) +
                                              ",\"gridTimes\":" + value + "}"));
    };
    EXPECT_NE(gridTimes("[]").find("\"gridTimes\":[]"), std::string::npos);
    EXPECT_EQ(gridTimes("null").find("gridTimes"), std::string::npos);

    // A line may be the empty object and writes back as one; amplitudes are single precision.
    EXPECT_EQ(encode(decode<QORLineDTO>("{}")), "{}");
    const auto line = decode<QORLineDTO>(R"({"amplitude":0.1,"timeAtPeak":0.1})");
    // Amplitude is kept as a float and still written as 0.1, not as the longer digits it would
    // show once widened to double.
    EXPECT_EQ(*line.amplitude, 0.1f);
    EXPECT_EQ(encode(line), R"({"amplitude":0.1,"timeAtPeak":0.1})");
}

TEST(QOREventDTO, RawValueInitialisers) {
    struct EventCase {
        std::optional<int64_t> lateTrigger;
        std::optional<int64_t> nModel;
        std::vector<std::optional<double>> amplitudes;
        bool late;
        std::vector<double> expected;
    };
    // Only a lateTrigger of 1 counts as late; 2, 0, -1 and a missing value do not. A positive
    // nModel cuts the lists after the gaps are removed: with 3, the list 1, null, 2, 3, 4 becomes
    // 1, 2, 3. Zero, a negative or a missing nModel keeps all values, and 10 leaves a shorter list
    // as it is.
    const EventCase cases[] = {
        {1, 3, {1.0, std::nullopt, 2.0, 3.0, 4.0}, true, {1.0, 2.0, 3.0}},
        {2, 0, {1.0, std::nullopt, 2.0, 3.0, 4.0}, false, {1.0, 2.0, 3.0, 4.0}},
        {0, std::nullopt, {1.0, std::nullopt, 2.0, 3.0, 4.0}, false, {1.0, 2.0, 3.0, 4.0}},
        {std::nullopt, -1, {std::nullopt, std::nullopt}, false, {}},
        {-1, 10, {1.0}, false, {1.0}},
    };
    for (const auto& c : cases) {
        QOREventDTO::Raw raw;
        raw.lateTrigger = c.lateTrigger;
        raw.nModel = c.nModel;
        raw.backgroundModelAmplitudes = c.amplitudes;
        raw.backgroundModelTimes = c.amplitudes;
        // Keeps its five values even in the case where nModel is 3: gaps are removed, but nModel
        // does not cut this list.
        raw.clusterLength = {1, std::nullopt, 2, 3, 4, 5};
        const auto event = QOREventDTO::fromRaw(raw);
        EXPECT_EQ(event.lateTrigger, c.late);
        EXPECT_EQ(event.backgroundModelAmplitudes, c.expected);
        EXPECT_EQ(event.backgroundModelTimes, c.expected);
        EXPECT_EQ(event.clusterLength, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    }

    struct AuxiliaryCase {
        std::optional<int64_t> clipping, fit;
        bool clipped, fitted;
    };
    // The clipping value reads the opposite way from its name: 1 means not clipped, 0 and 2 mean
    // clipped, and a missing value means not clipped. For fit only 1 means fitted.
    for (const auto& c : {AuxiliaryCase{1, 1, false, true}, AuxiliaryCase{std::nullopt, std::nullopt, false, false},
                          AuxiliaryCase{0, 0, true, false}, AuxiliaryCase{2, 2, true, false}}) {
        const auto auxiliary =
            QORAuxiliaryDTO::fromRaw({.clipping = c.clipping, .fitParameters = {1.0, std::nullopt, 2.0}, .fit = c.fit});
        EXPECT_EQ(auxiliary.isClipped, c.clipped);
        EXPECT_EQ(auxiliary.isFitted, c.fitted);
        EXPECT_EQ(auxiliary.fitParameters, (std::vector<double>{1.0, 2.0}));
    }

    // The arguments are positional: the third is timeAtPeak, the fifth timesAtRightFWHM, the sixth
    // amplitude and the ninth quality.
    const auto line = QORLineDTO::fromRaw(4, std::nullopt, 0.1f, std::nullopt, 2.5f, 0.25f, std::nullopt, std::nullopt,
                                          2, std::nullopt);
    EXPECT_EQ(line.id, 4);
    // timeAtPeak is a double, so 0.1f keeps its single-precision error when widened, and the JSON
    // below shows all its digits. 2.5 and 0.25 are exact in binary and come out short.
    EXPECT_EQ(*line.timeAtPeak, 0.10000000149011612);
    EXPECT_FALSE(line.timesAtLeftFWHM);
    EXPECT_EQ(*line.timesAtRightFWHM, 2.5);
    EXPECT_EQ(encode(line),
              R"({"amplitude":0.25,"id":4,"quality":2,"timeAtPeak":0.10000000149011612,"timesAtRightFWHM":2.5})");
}

TEST(QOREventDTO, PythonReadsWhatCorvaleWrites) {
    auto event = decode<QOREventDTO>(requiredEvent);
    // The half second shows that milliseconds survive: the script expects 1700000000500.
    event.changed = Support::Date::fromTimeIntervalSince1970(1700000000.5);
    // A non-ASCII letter checks that the text goes out as valid UTF-8 or as an escape.
    event.instrumentSpecific = std::map<std::string, std::string>{{"gain", "h\u00e9"}};
    event.lines.push_back(QORLineDTO::fromRaw(1, "Fe+", 0.1f, {}, {}, {}, {}, {}, {}, {}));
    // Comparing the whole line also proves that its unset fields were left out. The script prints
    // ok only if each assertion held.
    const auto output = runPython(R"(
import json, sys
event = json.load(open(sys.argv[1], encoding='utf-8'))
assert event['changed'] == 1700000000500, event['changed']
assert event['instrumentSpecific'] == {'gain': 'h\u00e9'}
assert event['lines'] == [{'id': 1, 'lineType': 'Fe+', 'timeAtPeak': 0.10000000149011612}], event['lines']
assert 'generated' not in event and event['lateTrigger'] is False
print('ok')
)",
                                  encode(event));
    EXPECT_EQ(output, "ok\n");
}
