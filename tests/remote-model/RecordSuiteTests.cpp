// One suite over every record of the remote research database, driven by each
// record's field table and one minimal fixture shaped as the service sends it.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "RecordTesting.hpp"
#include "remote-model/HaldenCompositionTypeDTO.hpp"
#include "remote-model/HaldenEventDTO.hpp"
#include "remote-model/HaldenInstrumentDTO.hpp"
#include "remote-model/HaldenLineTypeDTO.hpp"
#include "remote-model/HaldenPacketDTO.hpp"
#include "remote-model/HaldenSnapshotDTO.hpp"
#include "remote-model/HaldenStatisticsDTO.hpp"
#include "remote-model/HaldenStatusDTO.hpp"

using namespace HaldenModels;
using namespace HaldenModelsTesting;
using Kind = Support::DecodingError::Kind;

namespace {

constexpr const char* lowerUUID = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
constexpr const char* upperUUID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Strips one std::optional layer, so an optional field and a plain one take the same branch in
// sample.
template <typename T> struct Unwrapped { using type = T; };
template <typename T> struct Unwrapped<std::optional<T>> { using type = T; };
template <typename T> using Bare = typename Unwrapped<T>::type;

template <typename T>
constexpr bool isFlagSet =
    std::is_base_of_v<FlagSet<CalibrationStateTag>, T> || std::is_base_of_v<FlagSet<WaveformIssuesTag>, T>;
template <typename T> constexpr bool isEnumeration = WireEnumeration<T> || std::is_same_v<T, OrbitObject>;
template <typename T>
constexpr bool isTextual =
    std::is_same_v<T, std::string> || std::is_same_v<T, Support::UUID> || std::is_same_v<T, Support::Data>;

template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type { using element = T; };
template <typename T> struct IsMap : std::false_type {};
template <typename K, typename V> struct IsMap<std::map<K, V>> : std::true_type {
    using key = K;
    using mapped = V;
};

// A JSON value of every kind a field can hold, for a record with every
// optional field present: numbers at the edges of their kinds, texts with
// escapes, UUIDs in lower case.
template <typename T> std::string sample(int depth);

// Writes R as a JSON object by walking its field table and calling sample for each value, which
// comes back here for nested records. Depth counts the records around this one: 0 is the
// outermost.
template <KeyedRecord R> std::string sampleRecord(int depth) {
    std::string json = "{";
    forEachField<R>([&](const auto& field) {
        using M = typename std::remove_cvref_t<decltype(field)>::MemberType;
        // Records at depth 0 and 1 get their optional fields as well; from depth 2 on, only the
        // required ones are written.
        if (depth > 1 && !field.required) return;
        // A length of 1 means only the brace is there. Skipped fields may come first, so a field
        // index would not do.
        if (json.size() > 1) json += ",";
        json += "\"" + std::string(field.key) + "\":" + sample<Bare<M>>(depth + 1);
    });
    return json + "}";
}

// Picks the text by type at compile time. The integer is -(2^53 + 1), which no double holds
// exactly, the flag set has only bit 63 set, and an enumeration takes the last entry of its table.
// A field type with no branch stops the build, because the assertion depends on T and fires once
// that branch is instantiated.
template <typename T> std::string sample(int depth) {
    if constexpr (std::is_same_v<T, bool>)
        return "true";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "-9007199254740993";
    else if constexpr (std::is_same_v<T, double>)
        return "0.1";
    else if constexpr (std::is_same_v<T, std::string>)
        return R"("Grain \u00e9 \"1\" {\"a\":[1]}")";
    else if constexpr (std::is_same_v<T, Support::UUID>)
        return std::string("\"") + lowerUUID + "\"";
    else if constexpr (std::is_same_v<T, Support::Date>)
        return "1700000000000.5";
    else if constexpr (std::is_same_v<T, Support::Data>)
        return "\"AAEC/w==\"";
    else if constexpr (std::is_same_v<T, OrbitObject>)
        return "399";
    else if constexpr (WireEnumeration<T>)
        return std::to_string(int64_t(Support::EnumTable<T>::entries.back().raw));
    else if constexpr (isFlagSet<T>)
        return "-9223372036854775808";
    else if constexpr (KeyedRecord<T>)
        return sampleRecord<T>(depth);
    else if constexpr (IsVector<T>::value) {
        // Ends the recursion through required arrays of records, which the cut on optional fields
        // does not stop. An array in the outermost record has depth 1, those in its elements 2,
        // then 3; at depth 4 the array is left empty.
        if constexpr (KeyedRecord<typename IsVector<T>::element>)
            if (depth > 3) return "[]"; // line types nest without end
        return "[" + sample<typename IsVector<T>::element>(depth) + "]";
    } else if constexpr (IsMap<T>::value) {
        using K = typename IsMap<T>::key;
        using V = typename IsMap<T>::mapped;
        // A map with string keys is a JSON object, one with other keys a flat array of key then
        // value. With double values that is {"k":0.1}, or [-9007199254740993,0.1] for int64_t
        // keys.
        if constexpr (std::is_same_v<K, std::string>)
            return "{\"k\":" + sample<V>(depth) + "}";
        else
            return "[" + sample<K>(depth) + "," + sample<V>(depth) + "]";
    } else
        static_assert(sizeof(T) == 0, "no sample for this field type");
}

template <KeyedRecord R> std::string requiredKeys() {
    std::vector<std::string> keys;
    forEachField<R>([&](const auto& field) {
        if (field.required) keys.emplace_back(field.key);
    });
    // The table has its own order, while keysOf sorts; without this sort equal key sets could
    // compare unequal.
    std::sort(keys.begin(), keys.end());
    std::string text;
    for (const auto& key : keys)
        text += (text.empty() ? "" : ",") + key;
    return text;
}

// The records and their minimal fixtures, as the service sends them.
template <typename R> struct Fixture;

// A raw string literal is a single token to the preprocessor, so the commas in the JSON do not
// split the macro argument. Fixture has no general definition, so a record in the suite without a
// FIXTURE fails to compile.
#define FIXTURE(Record, json)                                                                                          \
    template <> struct Fixture<Record> { static constexpr const char* minimal = json; }

FIXTURE(HaldenTargetDTO, R"({"name":"Ag","type":0})");
FIXTURE(HaldenMaterialDTO, R"({"name":"PPy-coated olivine","material":"olivine","isCoated":true})");
FIXTURE(
    HaldenDataSetDTO,
    R"({"instrumentID":"0A0B0C0D-0000-4000-8000-000000000001","name":"HDL 2024-03","calibrationRating":3,"dustSource":2,"polarity":0})");
// No key is required here, so an empty object decodes. The strict test then has no key to break
// and checks only that an array is refused.
FIXTURE(HaldenCompositionTypeDTO, R"({})");
FIXTURE(
    HaldenLineDTO,
    R"({"eventID":"0A0B0C0D-0000-4000-8000-000000000002","isReferenceLine":false,"isTriggerLine":false,"isLocked":false,"isIgnored":false,"timeAtPeak":1.25e-6,"quality":0,"shapeModel":11})");
FIXTURE(HaldenLineTypeDTO,
        R"({"alternatives":[],"mass":22.98977,"ionType":0,"isStructureUnknown":false,"moleculeCategory":7})");
FIXTURE(HaldenOrbitDTO, R"({"sc":-82})");
FIXTURE(HaldenProcessingDTO, R"({"isMlReference":false})");
FIXTURE(
    HaldenSnapshotDTO,
    R"({"instrumentID":"0A0B0C0D-0000-4000-8000-000000000003","eventTime":1700000000000,"snapshot":[],"snapshotCorrected":[],"source":0})");
FIXTURE(
    HaldenStatisticsDTO,
    R"({"numberOfDatasets":1,"numberOfEvents":2,"numberOfWaveforms":3,"numberOfLines":4,"numberOfOrbits":5,"numberOfProcessing":6,"numberOfInstruments":7,"numberOfWaveformDefinitions":8,"numberOfTargets":9,"numberOfMaterials":10,"numberOfLineTypes":11,"numberOfCompositionTypes":12,"numberOfInstrumentEvents":[],"numberOfDatasetEvents":[]})");
FIXTURE(
    HaldenWaveformDefinitionDTO,
    R"({"instrumentID":"0A0B0C0D-0000-4000-8000-000000000004","name":"QT","channel":999,"electrodeType":0,"signalType":0,"rawDataSource":1,"rawDataConversionMethod":0,"conversionTable":"","isTimeOfFlightWaveform":true,"isGainStageWaveform":false,"isAuxiliaryWaveform":false,"gridToTargetDistance":0,"waveformModel":0,"waveformModelParameterInfo":[],"baselineTrendModel":0})");
FIXTURE(
    HaldenWaveformDTO,
    R"({"eventID":"0A0B0C0D-0000-4000-8000-000000000005","definitionID":"0A0B0C0D-0000-4000-8000-000000000006","compression":0,"amplitudes":"","baselineTrendModel":0,"fitModel":0})");
FIXTURE(
    HaldenInstrumentDTO,
    R"({"instrumentName":"Qor","instrumentFamily":"Qor","version":1,"spectrometerType":2,"sensorType":2,"isGainStage":true,"polarity":1,"referenceTime":1,"hasTimeRange":false,"hasMassRange":false,"hasVariableStretch":false,"needsLabData":false,"isArticulatable":false,"sensitiveArea":0.0064,"hasPreprocessedData":false,"hasAdcNoise":false,"eventDataSource":1,"waveforms":[],"electrodeDefinitions":[],"artefacts":[],"orbitObservables":[]})");
FIXTURE(
    HaldenEventDTO,
    R"({"instrumentID":"0A0B0C0D-0000-4000-8000-000000000007","eventTime":1700000000000,"ionType":0,"lines":[],"waveforms":[],"backgroundModel":1,"calibrationRating":0,"eventType":0})");
FIXTURE(
    HaldenPacketDTO,
    R"({"instrumentID":"0A0B0C0D-0000-4000-8000-000000000008","apid":1424,"sequenceCount":17,"sequenceFlag":3,"length":1017,"packetGenerationTime":7.5e8,"packetGenerationUTCTime":1700000000000,"compression":0,"isScienceData":true,"isCatalogData":false,"isStatusData":false,"isMemoryData":false,"isLog":false})");
FIXTURE(
    HaldenStatusDTO,
    R"({"instrumentID":"0A0B0C0D-0000-4000-8000-000000000009","eventTime":1700000000000,"source":1,"states":[],"operationMode":1,"isOn":true,"isSensitive":false})");
#undef FIXTURE

template <typename R> class RecordSuite : public ::testing::Test {};

using Records = ::testing::Types<HaldenTargetDTO, HaldenMaterialDTO, HaldenDataSetDTO, HaldenCompositionTypeDTO,
                                 HaldenLineDTO, HaldenLineTypeDTO, HaldenOrbitDTO, HaldenProcessingDTO,
                                 HaldenSnapshotDTO, HaldenStatisticsDTO, HaldenWaveformDefinitionDTO, HaldenWaveformDTO,
                                 HaldenInstrumentDTO, HaldenEventDTO, HaldenPacketDTO, HaldenStatusDTO>;
// Each TYPED_TEST below runs once per type in Records, so a new record needs an entry there and a
// FIXTURE. The list must be registered before the first test of the suite.
TYPED_TEST_SUITE(RecordSuite, Records);

} // namespace

// Decodes the minimal fixture and takes its written form as the reference. Explicit nulls and an
// unknown key must then lead to the same text, which shows that they left no trace in the record.
TYPED_TEST(RecordSuite, RequiredKeysAloneDecodeAndNullOptionalsAreAbsent) {
    using R = TypeParam;
    const std::string minimal = Fixture<R>::minimal;
    EXPECT_EQ(keysOf(minimal), requiredKeys<R>()) << "the fixture holds exactly the required keys";
    const std::string written = encode(decode<R>(minimal));
    EXPECT_EQ(keysOf(written), requiredKeys<R>()) << "absent optionals write no key";
    // No fixture contains the word null, so a hit in the output would be a null written for an
    // absent value, at whatever level.
    EXPECT_EQ(written.find("null"), std::string::npos);

    std::string withNulls = minimal;
    forEachField<R>([&](const auto& field) {
        if (!field.required) withNulls = with(withNulls, std::string(field.key), "null");
    });
    EXPECT_EQ(encode(decode<R>(withNulls)), written);
    EXPECT_EQ(encode(decode<R>(with(minimal, "comment", "\"unknown keys are ignored\""))), written);
}

// Breaks one required key at a time, starting again from the minimal fixture: removed, then null,
// then of the wrong JSON type. Each must give its own error kind and point at the key.
TYPED_TEST(RecordSuite, RequiredKeysAreStrict) {
    using R = TypeParam;
    const std::string minimal = Fixture<R>::minimal;
    std::vector<std::string> required;
    forEachField<R>([&](const auto& field) {
        using M = typename std::remove_cvref_t<decltype(field)>::MemberType;
        if (!field.required) return;
        const std::string key(field.key);
        required.push_back(key);
        SCOPED_TRACE(key);
        const auto missing = decodingError<R>(with(minimal, key, ""));
        // Guards the dereference below. ASSERT leaves only the lambda, so the remaining fields are
        // still checked.
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->kind(), Kind::keyNotFound);
        EXPECT_EQ(missing->key()->stringValue(), key);

        const auto null = decodingError<R>(with(minimal, key, "null"));
        ASSERT_TRUE(null);
        EXPECT_EQ(null->kind(), Kind::valueNotFound);
        EXPECT_EQ(null->codingPath().description(), key);

        const auto wrong = decodingError<R>(with(minimal, key, isTextual<M> ? "12" : "\"x\""));
        ASSERT_TRUE(wrong);
        // An enumeration reports dataCorrupted even for a text, which is of the wrong JSON type,
        // where other types report typeMismatch.
        EXPECT_EQ(wrong->kind(), isEnumeration<M> ? Kind::dataCorrupted : Kind::typeMismatch) << wrong->what();
        EXPECT_EQ(wrong->codingPath().description(), key);
    });
    // With two required keys missing, the first in table order is reported.
    if (required.size() >= 2) {
        const auto both = decodingError<R>(with(with(minimal, required[1], ""), required[0], ""));
        ASSERT_TRUE(both);
        EXPECT_EQ(both->key()->stringValue(), required[0]);
    }
    // A top-level array is refused as a whole, even for a record that would accept an empty
    // object.
    EXPECT_EQ(decodingError<R>("[]")->kind(), Kind::typeMismatch);
}

TYPED_TEST(RecordSuite, EveryFieldRoundTripsAndUUIDsAreWrittenInUpperCase) {
    using R = TypeParam;
    const std::string full = sampleRecord<R>(0);
    const R record = decode<R>(full);
    const std::string written = encode(record);
    // The second writing is compared with the first and not with the sample, because writing
    // changes spellings: the sample's lower-case UUIDs come out in upper case.
    EXPECT_EQ(encode(decode<R>(written)), written);
    EXPECT_EQ(keysOf(written), keysOf(full)) << "every field is written";
    EXPECT_EQ(written.find(lowerUUID), std::string::npos);
    bool hasUUID = false;
    forEachField<R>([&](const auto& field) {
        using M = typename std::remove_cvref_t<decltype(field)>::MemberType;
        // Only the record's own fields count here. A UUID inside a nested record or an array does
        // not set the flag, though the search for the lower-case spelling covers the whole text.
        hasUUID |= std::is_same_v<Bare<M>, Support::UUID>;
    });
    if (hasUUID) EXPECT_NE(written.find(upperUUID), std::string::npos);
    // Python's json reads the same document.
    if constexpr (std::is_same_v<R, HaldenEventDTO>) {
        // The projectile material is at depth 2, where only required fields are sampled, and its
        // name is one of them. The script prints the number of top-level keys, so a field added to
        // the event's table changes the expected 40. A failed assert gives a non-zero exit, for
        // which runPython returns no text.
        EXPECT_EQ(runPython(R"(
import json, sys
event = json.load(open(sys.argv[1], encoding='utf-8'))
assert event['eventTime'] == 1700000000000.5
assert event['calibrationState'] == -9223372036854775808
assert event['orbit']['sc'] == 399
assert event['dataSet']['projectileMaterial']['name'] == 'Grain \u00e9 "1" {"a":[1]}'
assert event['waveforms'][0]['amplitudes'] == 'AAEC/w=='
print(len(event))
)",
                            written),
                  "40\n");
    }
}

// Puts a NaN or an infinity into the first field that is a double or an array of doubles, optional
// or not, and expects encode to throw with that field's key.
TYPED_TEST(RecordSuite, NonFiniteNumbersCannotBeWritten) {
    using R = TypeParam;
    const R record = decode<R>(sampleRecord<R>(0));
    bool tested = false;
    forEachField<R>([&](const auto& field) {
        using M = typename std::remove_cvref_t<decltype(field)>::MemberType;
        if constexpr (std::is_same_v<Bare<M>, double> || std::is_same_v<Bare<M>, std::vector<double>>) {
            if (tested) return;
            tested = true;
            R broken = record;
            if constexpr (std::is_same_v<Bare<M>, double>)
                broken.*(field.member) = std::numeric_limits<double>::quiet_NaN();
            else
                broken.*(field.member) = std::vector<double>{1.0, std::numeric_limits<double>::infinity()};
            try {
                (void)encode(broken);
                ADD_FAILURE() << field.key << " was written";
            } catch (const Support::EncodingError& error) {
                // Only the first key of the path is compared, so a deeper part, such as an index
                // into the array, does not matter.
                EXPECT_EQ(error.codingPath().keys().front().stringValue(), field.key);
            }
        }
    });
}
