/*
 * Pins down the stored form of a DataSet: key texts and integers, the order in which keys are
 * written and read, and the treatment of broken, old or odd records. Several tests encode a
 * fixture record once, edit a copy of the JSON or XML, and decode it, expecting either a
 * DecodingError or the fixture with a matching change. One test passes the files through a Python
 * script as an independent reader and writer. keyTable serves both the key test and the case that
 * strips the optionals. The keys and numbers are a file format, so changing an expectation here
 * can leave stored records unreadable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "DataSetFixtures.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "datasets/CodingKeys.hpp"

using namespace DataSetFixtures;
using Support::DecodingError;
using Json = nlohmann::ordered_json;

namespace {

// The keys with their integers, in declaration order.
const std::pair<const char*, int> keyTable[] = {
    {"id", 0},
    {"instrumentID", 1},
    {"name", 2},
    {"campaign", 3},
    {"datasetIdentifier", 26},
    {"recorded", 4},
    {"experimenter", 5},
    {"labOperator", 6},
    {"processor", 7},
    {"dustSource", 8},
    {"polarity", 9},
    {"description", 10},
    {"projectileMaterialID", 11},
    {"instrumentAccelerationVoltage", 12},
    {"instrumentReflectronVoltage", 13},
    {"instrumentDetectorVoltage", 14},
    {"instrumentTemperature", 25},
    {"impactLoaction", 15},
    {"impactAngle", 31},
    {"impactTarget", 16},
    {"impactTargetID", 17},
    {"impactDistance", 18},
    {"acceleratorPotential", 19},
    {"lineTypeLibraryID", 20},
    {"compositionTypeLibraryID", 21},
    {"spectrumTemplateID", 22},
    {"createdAt", 23},
    {"updatedAt", 24},
    {"calibrationRating", 27},
    {"instrumentFocusingVoltage1", 28},
    {"instrumentFocusingVoltage2", 29},
    {"instrumentFocusingVoltage3", 30},
};

TEST(DataSetCodingKeys, TextsAndIntegers) {
    // The 32 entries use each integer from 0 to 31 once. They are not in numeric order: 26, 25 and
    // 31 stand between smaller numbers.
    ASSERT_EQ(std::size(keyTable), 32u);
    for (const auto& [text, number] : keyTable) {
        // Goes both ways: from text to key and back to text and number, then from the number to
        // the same key. An unknown text ends the test, since byText is dereferenced next.
        const auto byText = codingKey(std::string_view(text));
        ASSERT_TRUE(byText) << text;
        EXPECT_EQ(stringValue(*byText), text);
        EXPECT_EQ(intValue(*byText), number) << text;
        EXPECT_EQ(codingKey(number), byText) << number;
    }
    // Look-up is exact: other case, a trailing space and the empty text all miss. The stored key
    // is spelled impactLoaction, so the usual spelling is unknown too.
    for (const char* text : {"impactLocation", "ID", "Id", "", "name "})
        EXPECT_FALSE(codingKey(std::string_view(text)));
    // The nearest integers outside 0 to 31.
    for (int number : {32, -1})
        EXPECT_FALSE(codingKey(number));
    EXPECT_EQ(description(CodingKeys::datasetIdentifier),
              "CodingKeys(stringValue: \"datasetIdentifier\", intValue: 26)");
}

// Decodes into a shared DataSet and returns its properties by value, so the temporary object may
// go. A DecodingError passes through to the caller, which the refusal tests rely on.
DataSet::Properties decodedJSON(const std::string& json) {
    return Support::JSONDecoder().decode<std::shared_ptr<DataSet>>(json)->properties();
}

// Wraps the properties in a DataSet first, because the coding under test is that of DataSet.
std::string encodedJSON(const DataSet::Properties& p) { return Support::JSONEncoder().encode(DataSet::make(p)); }

TEST(DataSetCoding, WritesEveryKeyInItsOrderAbsentOnesAsNull) {
    // Json is the ordered variant, which keeps the keys as they stand in the text. The plain one
    // would sort them and hide the writing order.
    const Json stored = Json::parse(encodedJSON(emptyProperties()));
    std::vector<std::string> keys;
    int nulls = 0;
    for (const auto& [key, value] : stored.items()) {
        keys.push_back(key);
        // The bool adds 0 or 1.
        nulls += value.is_null();
    }
    // Differs from keyTable near the end: here the calibration rating and the focusing voltages
    // come before createdAt and updatedAt.
    const std::vector<std::string> writingOrder = {"id",
                                                   "instrumentID",
                                                   "name",
                                                   "campaign",
                                                   "datasetIdentifier",
                                                   "recorded",
                                                   "experimenter",
                                                   "labOperator",
                                                   "processor",
                                                   "dustSource",
                                                   "polarity",
                                                   "description",
                                                   "projectileMaterialID",
                                                   "instrumentAccelerationVoltage",
                                                   "instrumentReflectronVoltage",
                                                   "instrumentDetectorVoltage",
                                                   "instrumentTemperature",
                                                   "impactLoaction",
                                                   "impactAngle",
                                                   "impactTarget",
                                                   "impactTargetID",
                                                   "impactDistance",
                                                   "acceleratorPotential",
                                                   "lineTypeLibraryID",
                                                   "compositionTypeLibraryID",
                                                   "spectrumTemplateID",
                                                   "calibrationRating",
                                                   "instrumentFocusingVoltage1",
                                                   "instrumentFocusingVoltage2",
                                                   "instrumentFocusingVoltage3",
                                                   "createdAt",
                                                   "updatedAt"};
    EXPECT_EQ(keys, writingOrder);
    // Twenty of the 32 values are optional and absent in this fixture. The other twelve are the
    // eleven required ones and the calibration rating, which is written even when nobody set it.
    EXPECT_EQ(nulls, 20);
    // emptyProperties sets neither the rating nor the polarity, so both numbers come from
    // defaults.
    EXPECT_EQ(stored["calibrationRating"], 2);
    EXPECT_EQ(stored["polarity"], 2);
}

// Python's json and plistlib read what Corvale writes, find the values of
// the fixture (units, raw values, nulls, dates) and write them back; Corvale
// reads that to the same record.
TEST(DataSetCoding, RoundTripsThroughPythonJSONAndPropertyLists) {
    // One directory serves all four passes. The file names carry form and fixture, so no pass
    // picks up the file of another.
    const TelemetryWriter::TemporaryDirectory directory;
    const auto write = [](const std::filesystem::path& path, const auto& bytes) {
        // The stream is a temporary, so it is flushed and closed when this statement ends. The
        // script then finds the complete file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        // istreambuf_iterator takes the bytes as they are, white space included. The braces still
        // pick the range constructor, since an iterator does not convert to uint8_t.
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    for (const auto& [which, properties] :
         {std::pair("full", fullProperties()), std::pair("empty", emptyProperties())}) {
        const auto set = DataSet::make(properties);
        for (const std::string form : {"json", "plist"}) {
            // The checks are the same in all four passes, so a failure has to name the pass it
            // comes from.
            SCOPED_TRACE(form + " " + which);
            const auto out = directory / (form + "-" + which + "-out");
            const auto back = directory / (form + "-" + which + "-back");
            if (form == "json")
                write(out, Support::JSONEncoder().encode(set));
            else
                write(out, Support::PropertyListEncoder().encode(set));
            // CORVALE_TEST_DATA is a string literal that the compiler joins to its neighbours. The
            // script gets the form, the fixture name, the input path and the output path, in this
            // order.
            const std::string command = "/usr/bin/python3 " CORVALE_TEST_DATA "/datasets/dataset_crosscheck.py " +
                                        form + " " + which + " " + out.string() + " " + back.string();
            // A non-zero status means that Python did not start or the script failed. The whole
            // test ends there, since the file to read back may not exist.
            ASSERT_EQ(std::system(command.c_str()), 0);
            const auto bytes = read(back);
            const auto decoded = form == "json"
                                     ? Support::JSONDecoder().decode<std::shared_ptr<DataSet>>(bytes)
                                     : Support::PropertyListDecoder().decode<std::shared_ptr<DataSet>>(bytes);
            EXPECT_TRUE(*decoded == *set);
            EXPECT_EQ(decoded->properties(), properties);
            // Equality would accept 1.5 kV for 1500 V, so the symbols are compared on their own to
            // see that the units survive.
            EXPECT_EQ(unitSymbols(decoded->properties()), unitSymbols(properties));
        }
    }
}

TEST(DataSetCoding, RoundTripKeepsNowDatesExactly) {
    const auto set = DataSet::make();
    // The fixture dates have fractions of .5 and .25 at most, which are short in decimal and
    // binary. The present time brings an arbitrary fraction, so a writer that rounds shows up
    // here.
    set->createdAt.write(Support::Date::now());
    const auto json = Support::JSONDecoder().decode<std::shared_ptr<DataSet>>(Support::JSONEncoder().encode(set));
    EXPECT_EQ(json->properties(), set->properties());
    // Uses the encoder's default format, which has to keep the full fraction; XML dates would drop
    // it.
    const auto plist =
        Support::PropertyListDecoder().decode<std::shared_ptr<DataSet>>(Support::PropertyListEncoder().encode(set));
    EXPECT_EQ(plist->properties(), set->properties());
}

// One edit that makes a stored record unreadable. change works on a copy of the base record, and
// what names the case in a failure message.
struct StoredCase {
    const char* what;
    std::function<void(Json&)> change;
};

// Stored records that do not read.
TEST(DataSetCoding, RefusesBrokenRecords) {
    const Json base = Json::parse(encodedJSON(fullProperties()));
    std::vector<StoredCase> cases;
    // The eleven required keys. Each has to fail both when missing and when null. The calibration
    // rating is left out because it reads as fair in both cases.
    for (const char* key : {"id", "instrumentID", "name", "campaign", "recorded", "experimenter", "labOperator",
                            "processor", "dustSource", "polarity", "description"}) {
        // key is captured by value because the closures run after the loop variable is gone.
        cases.push_back({key, [key](Json& j) { j.erase(key); }});
        cases.push_back({key, [key](Json& j) { j[key] = nullptr; }});
    }
    // Makes an edit that stores one value under one key. Both are copied into the closure, which
    // outlives this call.
    const auto set = [](const char* key, Json value) { return [key, value](Json& j) { j[key] = value; }; };
    cases.push_back({"dustSource 6", set("dustSource", 6)});
    cases.push_back({"dustSource -1", set("dustSource", -1)});
    cases.push_back({"polarity 3", set("polarity", 3)});
    // Ratings run from 0 to 5, so 6 and -1 are the nearest misses.
    cases.push_back({"calibrationRating 6", set("calibrationRating", 6)});
    cases.push_back({"calibrationRating -1", set("calibrationRating", -1)});
    cases.push_back({"calibrationRating text", set("calibrationRating", "good")});
    // Text is not converted to a number, even when it holds nothing but digits.
    cases.push_back({"datasetIdentifier text", set("datasetIdentifier", "42")});
    cases.push_back({"identifier text", set("projectileMaterialID", "not-a-uuid")});
    cases.push_back({"measurement without unit", [](Json& j) { j["acceleratorPotential"].erase("unit"); }});
    // With a coefficient of 0 all lengths come out at the same base value, and converting back
    // would divide by zero.
    cases.push_back(
        {"unit that converts nothing", [](Json& j) { j["impactDistance"]["unit"]["converter"]["coefficient"] = 0; }});
    // Fractions are refused and not cut off: 42.5 must not read as 42. The same holds for the dust
    // source 2.5 below.
    cases.push_back({"datasetIdentifier 42.5", set("datasetIdentifier", 42.5)});
    // This is 2 to the power of 63, one more than a signed 64-bit integer holds. Wrapped around,
    // it would read as a negative identifier.
    cases.push_back({"datasetIdentifier beyond 64 bits", set("datasetIdentifier", 9223372036854775808ull)});
    // 258 is 256 + 2. Cut to eight bits it would pass as polarity 2, so the range has to be
    // checked on the full number.
    cases.push_back({"polarity 258", set("polarity", 258)});
    cases.push_back({"dustSource 2.5", set("dustSource", 2.5)});
    cases.push_back({"recording date as text", set("recorded", Json::array({"2024-01-01"}))});
    cases.push_back({"impactLoaction element null", set("impactLoaction", Json::array({nullptr}))});
    cases.push_back({"impactLoaction not a list", set("impactLoaction", 0.5)});
    cases.push_back({"empty record", [](Json& j) { j = Json::object(); }});
    // The list holds a record that reads on its own, so the wrapping alone is at fault.
    cases.push_back({"record is a list", [](Json& j) { j = Json::array({j}); }});
    for (const auto& c : cases) {
        // Each case starts from the intact record, so one edit cannot mask another.
        Json stored = base;
        c.change(stored);
        EXPECT_THROW(decodedJSON(stored.dump()), DecodingError) << c.what;
    }
}

// Of two faults, the one of the key read first is reported. The reading
// order is not the writing order: the calibration rating comes before the
// dust source, the focusing voltages before the temperature.
TEST(DataSetCoding, ReportsTheFaultOfTheKeyReadFirst) {
    const Json base = Json::parse(encodedJSON(fullProperties()));
    // Each row holds the key that is read first, a later one, and a value that is wrong for both.
    // For instance, 9 is no text for processor and lies beyond 5 for calibrationRating.
    const std::tuple<const char*, const char*, Json> pairs[] = {
        {"datasetIdentifier", "recorded", "x"},
        {"processor", "calibrationRating", 9},
        {"calibrationRating", "dustSource", 6},
        {"description", "projectileMaterialID", 5},
        {"instrumentFocusingVoltage3", "instrumentTemperature", "x"},
        {"instrumentTemperature", "impactLoaction", "x"},
        {"impactAngle", "impactTarget", 5},
        {"spectrumTemplateID", "createdAt", "x"},
        {"createdAt", "updatedAt", "x"},
    };
    for (const auto& [first, second, bad] : pairs) {
        Json stored = base;
        stored[first] = bad;
        stored[second] = bad;
        try {
            decodedJSON(stored.dump());
            // Reached when the record decodes without a fault, which is itself a failure.
            ADD_FAILURE() << first << " read";
        } catch (const DecodingError& error) {
            // front() below needs a non-empty path, so an empty one has to end the test here.
            ASSERT_FALSE(error.codingPath().empty()) << error.what();
            // The outermost key names the property, however deep inside its value the fault lies.
            EXPECT_EQ(error.codingPath().keys().front().stringValue(), first) << error.what();
        }
    }
}

// A property list has no null and stores "$null" in its place: a required
// text holding it fails as a JSON null does, an optional reads as absent and
// the calibration rating as fair.
TEST(DataSetCoding, PropertyListNullMarkerIsNull) {
    Support::PropertyListEncoder encoder;
    // XML is needed because withNull edits the encoded record as text.
    encoder.outputFormat = Support::PropertyListEncoder::Format::xml;
    const auto bytes = encoder.encode(DataSet::make(fullProperties()));
    const std::string base(bytes.begin(), bytes.end());
    // Swaps the stored value of one key for the marker. The search text includes the encoder's
    // layout, a newline and one tab between key and value, and the exact value of the fixture. If
    // either changes, the entry is not found, the expectation reports it, and the text comes back
    // unedited.
    const auto withNull = [&](const std::string& key, const std::string& stored) {
        const std::string entry = "<key>" + key + "</key>\n\t" + stored;
        std::string text = base;
        const auto at = text.find(entry);
        EXPECT_NE(at, std::string::npos) << entry;
        if (at != std::string::npos) text.replace(at, entry.size(), "<key>" + key + "</key>\n\t<string>$null</string>");
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    const auto decoded = [](const std::vector<uint8_t>& stored) {
        return Support::PropertyListDecoder().decode<std::shared_ptr<DataSet>>(stored)->properties();
    };
    // The values as they stand in the XML of fullProperties, with quotation marks unescaped. They
    // have to follow the fixture when it changes.
    const std::pair<const char*, const char*> texts[] = {
        {"name", "<string>Run 7 \"\u03b1\"</string>"}, {"campaign", "<string>Heidelberg 2024</string>"},
        {"experimenter", "<string>Ann</string>"},      {"labOperator", "<string>Ben</string>"},
        {"processor", "<string>Cy</string>"},          {"description", "<string>Iron grains</string>"},
    };
    for (const auto& [key, stored] : texts)
        EXPECT_THROW(decoded(withNull(key, stored)), DecodingError) << key;

    // XML property-list dates hold whole seconds: compare with the record as read unchanged.
    const auto unchanged = decoded(bytes);
    auto expected = unchanged;
    expected.calibrationRating = Quality::fair;
    // The fixture's veryGood is stored as 4.
    EXPECT_EQ(decoded(withNull("calibrationRating", "<integer>4</integer>")), expected);
    // Back to the unedited record, so that each comparison allows for a single change.
    expected = unchanged;
    expected.datasetIdentifier.reset();
    EXPECT_EQ(decoded(withNull("datasetIdentifier", "<integer>42</integer>")), expected);
    expected = unchanged;
    expected.impactTarget.reset();
    // An optional text becomes absent, where the required texts above throw.
    EXPECT_EQ(decoded(withNull("impactTarget", "<string>Silver</string>")), expected);
}

// An edit of the stored record, paired with the same change to the properties it should decode to.
// The two have to agree, since both start from fullProperties.
struct ReadCase {
    const char* what;
    std::function<void(Json&)> change;
    std::function<void(DataSet::Properties&)> expect;
};

// Stored records that read, with what they read as.
TEST(DataSetCoding, ReadsOlderAndOddRecords) {
    const Json base = Json::parse(encodedJSON(fullProperties()));
    // A missing or null rating reads as fair, but a stored 0 stays notApplicable: zero is a value
    // and not a sign of absence.
    const ReadCase cases[] = {
        {"calibrationRating absent", [](Json& j) { j.erase("calibrationRating"); },
         [](auto& p) { p.calibrationRating = Quality::fair; }},
        {"calibrationRating null", [](Json& j) { j["calibrationRating"] = nullptr; },
         [](auto& p) { p.calibrationRating = Quality::fair; }},
        {"calibrationRating 5", [](Json& j) { j["calibrationRating"] = 5; },
         [](auto& p) { p.calibrationRating = Quality::excellent; }},
        {"calibrationRating 0", [](Json& j) { j["calibrationRating"] = 0; },
         [](auto& p) { p.calibrationRating = Quality::notApplicable; }},
        {"no focusing voltages or temperature",
         [](Json& j) {
             for (const char* key : {"instrumentFocusingVoltage1", "instrumentFocusingVoltage2",
                                     "instrumentFocusingVoltage3", "instrumentTemperature"})
                 j.erase(key);
         },
         [](auto& p) {
             p.instrumentFocusingVoltage1 = p.instrumentFocusingVoltage2 = p.instrumentFocusingVoltage3 = std::nullopt;
             p.instrumentTemperature = std::nullopt;
         }},
        {"impactLocation is no key of the record",
         [](Json& j) {
             // Moves the value to the usual spelling, which is passed over like an unknown key.
             // The property then reads as absent.
             j["impactLocation"] = j["impactLoaction"];
             j.erase("impactLoaction");
         },
         [](auto& p) { p.impactLoaction = std::nullopt; }},
        {"every optional absent",
         [](Json& j) {
             // In keyTable the integers from 11 up belong to optionals, except 27, the calibration
             // rating. That one stays in the record and keeps its value.
             for (const auto& [text, number] : keyTable)
                 if (number >= 11 && number != 27) j.erase(text);
             j.erase("datasetIdentifier");
         },
         [](auto& p) {
             // Starts from emptyProperties and puts back what was not erased. id and instrumentID
             // need no copy, because both fixtures share them.
             const auto kept = p;
             p = emptyProperties();
             p.name = kept.name, p.campaign = kept.campaign, p.recorded = kept.recorded;
             p.experimenter = kept.experimenter, p.labOperator = kept.labOperator, p.processor = kept.processor;
             p.calibrationRating = kept.calibrationRating, p.dustSource = kept.dustSource;
             p.polarity = kept.polarity, p.description = kept.description;
         }},
        {"dustSource 4", [](Json& j) { j["dustSource"] = 4; }, [](auto& p) { p.dustSource = ImpactType::waterBeam; }},
        {"polarity 2", [](Json& j) { j["polarity"] = 2; }, [](auto& p) { p.polarity = IonType::undefined; }},
        {"polarity 1", [](Json& j) { j["polarity"] = 1; }, [](auto& p) { p.polarity = IonType::anion; }},
        {"no recording dates", [](Json& j) { j["recorded"] = Json::array(); }, [](auto& p) { p.recorded = {}; }},
        {"unknown keys", [](Json& j) { j["version"] = 3; }, [](auto&) {}},
    };
    for (const auto& c : cases) {
        Json stored = base;
        c.change(stored);
        auto expected = fullProperties();
        c.expect(expected);
        // Catching here keeps one unreadable case from ending the loop and names it in the report.
        try {
            EXPECT_EQ(decodedJSON(stored.dump()), expected) << c.what;
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.what << ": " << error.what();
        }
    }
}

} // namespace
