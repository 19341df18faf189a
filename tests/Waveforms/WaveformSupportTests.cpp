/*
 * Checks the small value types that describe waveform data: error texts, raw-data enumerations,
 * issue flags, features, artefact intervals and regions of interest. Many tests encode a value to
 * JSON or a property list and compare the exact text or the decoded result, so key order and
 * number forms are part of what is fixed. Incomplete or unknown JSON input has to end in a
 * DecodingError, whereas database values and catalogue dictionaries fall back to defaults. One
 * test lets several threads copy between shared artefact definitions and looks for mixed fields.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"
#include "Waveforms/processing/DataProcessingError.hpp"
#include "Waveforms/models/Feature.hpp"
#include "Waveforms/waveform/RawDataConversionMethod.hpp"
#include "Waveforms/waveform/RegionOfInterest.hpp"
#include "Waveforms/waveform/WaveformIssues.hpp"

using namespace Waveforms;

TEST(DataProcessingError, DescriptionsEmbedTheirText) {
    struct Case {
        DataProcessingError error;
        const char* text;
    };
    // Texts are compared whole. failedToReadFile is given a file name that its description leaves
    // out, so the name must not appear in the text.
    const Case cases[] = {
        {DataProcessingError::invalidData("x"), "Invalid waveform data: (x)"},
        {DataProcessingError::invalidFitParameters("p"), "Invalid parameters for waveform fitting: (p)"},
        {DataProcessingError::invalidIntervalBoundaries("[]"), "Interval boundaries ([]) are invalid"},
        {DataProcessingError::failedAlgorithm("FFT"), "Execution of FFT failed"},
        {DataProcessingError::failedToReadFile("secret.txt"), "Failed to read file"},
        {DataProcessingError::externalMethodError("e"), "External method error: (e)"},
        {DataProcessingError::failedFit("f"), "Failed to fit waveform: (f)"},
        {DataProcessingError::unknownError("u"), "Unknown error: (u)"},
        {DataProcessingError::invalidTimeRange(), "Invalid time range"},
        {DataProcessingError::failedToAssignLineAmplitudes(), "Failed to assign line amplitudes"},
        {DataProcessingError::unconvertedDnAmplitudes(), "DN amplitudes have not been converted yet"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.text);
    EXPECT_EQ(DataProcessingError::invalidData("a"), DataProcessingError::invalidData("a"));
    // Equality needs both the same kind and the same text: here the text differs, in the next
    // check only the kind.
    EXPECT_FALSE(DataProcessingError::invalidData("a") == DataProcessingError::invalidData("b"));
    EXPECT_FALSE(DataProcessingError::invalidData("a") == DataProcessingError::failedFit("a"));
    EXPECT_EQ(HaldenWaveformError::waveformCompressionFailed("LZ4").description(),
              "Waveform compression failed: LZ4");
}

TEST(RawDataEnumerations, StoredFormsAndDatabaseFallbacks) {
    // The stored form is the bare number of the case, so renumbering the cases would change the
    // meaning of saved data.
    EXPECT_EQ(Support::JSONEncoder().encode(RawDataConversionMethod::table), "2");
    EXPECT_EQ(Support::JSONEncoder().encode(RawDataSource::dnSignal), "0");
    using MethodDB = Support::DatabaseValue<RawDataConversionMethod>;
    using SourceDB = Support::DatabaseValue<RawDataSource>;
    // The database path is lenient: 7 matches no case and becomes none, or waveform for the
    // source. The JSON decoder below throws for the same 7.
    EXPECT_EQ(MethodDB::fromDatabase(7), RawDataConversionMethod::none);
    EXPECT_EQ(MethodDB::fromDatabase(2), RawDataConversionMethod::table);
    EXPECT_EQ(SourceDB::fromDatabase(7), RawDataSource::waveform);
    EXPECT_EQ(SourceDB::fromDatabase(0), RawDataSource::dnSignal);
    EXPECT_THROW(Support::JSONDecoder().decode<RawDataConversionMethod>(std::string_view("7")), Support::DecodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<RawDataSource>(std::string_view("7")), Support::DecodingError);
    EXPECT_EQ(Support::text(RawDataSource::dnSignal), "DN");
    EXPECT_EQ(Support::text(RawDataConversionMethod::factor), "Factor");
    // The lookup goes by case name, not by display text: "DN" is what text() returns for dnSignal,
    // yet here it is unknown and gives waveform.
    EXPECT_EQ(rawDataSource("dnSignal"), RawDataSource::dnSignal);
    EXPECT_EQ(rawDataSource("DN"), RawDataSource::waveform);
    EXPECT_EQ(gainUnitScale(RawDataSource::dnSignal), 1e15f);
    EXPECT_EQ(gainUnitScale(RawDataSource::waveform), 1e12f);
}

TEST(WaveformIssues, DescriptionTextsAndCoding) {
    // 5 is 1 + 4, so two texts are joined, lowest bit first. 128 lies above the named flags and
    // adds nothing, which is why 129 (128 + 1) reads the same as 1.
    EXPECT_EQ(WaveformIssues(5).description(), "Clipped, Not includes T90");
    EXPECT_EQ(WaveformIssues(128).description(), "");
    EXPECT_EQ(WaveformIssues(129).description(), "Clipped");
    // text() names exactly one flag. 3 combines two flags and 0 has none, so both are "Unknown".
    EXPECT_EQ(WaveformIssues::text(3), "Unknown");
    EXPECT_EQ(WaveformIssues::text(0), "Unknown");
    EXPECT_EQ(WaveformIssues::text(64), "Low resolution");
    const WaveformIssues set{WaveformIssues::lateTrigger, WaveformIssues::lowResolution};
    // The set is stored as the sum of its bits: 8 for lateTrigger and 64 for lowResolution make
    // 72.
    EXPECT_EQ(Support::JSONEncoder().encode(set), "72");
    EXPECT_EQ(Support::JSONDecoder().decode<WaveformIssues>(std::string_view("72")), set);
    // Decoding keeps bits without a name, so a set holding them is not changed by being read.
    EXPECT_EQ(Support::JSONDecoder().decode<WaveformIssues>(std::string_view("1024")).rawValue(), 1024);
    WaveformIssues issues = WaveformIssues::clipped;
    // update sets or clears one bit and leaves the others alone. Setting clipped twice keeps 1,
    // adding 2 gives 3, and clearing clipped leaves 2.
    issues.update(WaveformIssues::clipped, true);
    EXPECT_EQ(issues.rawValue(), 1);
    issues.update(WaveformIssues::notIncludesMaximum, true);
    EXPECT_EQ(issues.rawValue(), 3);
    issues.update(WaveformIssues::clipped, false);
    EXPECT_EQ(issues, WaveformIssues::notIncludesMaximum);
    EXPECT_TRUE(WaveformIssues::clipped.isSubset(WaveformIssues(5)));
    // 6 is binary 110 and has no bit in common with clipped (001). Against 5 (101) it differs in
    // the two lowest bits, hence 3 in the next check.
    EXPECT_TRUE(WaveformIssues::clipped.isDisjoint(WaveformIssues(6)));
    EXPECT_EQ(WaveformIssues(5).symmetricDifference(WaveformIssues(6)).rawValue(), 3);
    EXPECT_EQ(WaveformIssues::allCases().size(), 7u);
}

TEST(Feature, KeyedFormReadsMissingListsAsEmpty) {
    // The two lists may be missing on input, but encoding writes them out as empty arrays, so the
    // text does not come back unchanged. The symbol has no such default and its absence throws.
    const auto f = Support::JSONDecoder().decode<Feature>(
        std::string_view(R"({"time":1.5,"amplitude":2,"name":"Q","symbol":"q"})"));
    EXPECT_EQ(f.time, 1.5);
    EXPECT_TRUE(f.times.empty());
    EXPECT_EQ(Support::JSONEncoder().encode(f),
              R"({"time":1.5,"amplitude":2,"name":"Q","symbol":"q","times":[],"amplitudes":[]})");
    EXPECT_THROW(Support::JSONDecoder().decode<Feature>(std::string_view(R"({"time":1,"amplitude":2,"name":"Q"})")),
                 Support::DecodingError);
    // The lists stand between the amplitude and the name in this constructor. Filled lists must
    // also survive the property list form.
    const Feature full(1, 2, {3, 4}, {5, 6}, "Qgs", "g");
    const auto plist = Support::PropertyListEncoder().encode(full);
    const auto back = Support::PropertyListDecoder().decode<Feature>(plist);
    EXPECT_EQ(back.times, full.times);
    EXPECT_EQ(back.amplitudes, full.amplitudes);
    EXPECT_EQ(back.symbol, "g");
}

TEST(ArtefactDefinition, KeyedFormEqualityAndCopies) {
    const auto a = std::make_shared<ArtefactDefinition>(Support::UUID(), "ringing", 1.0, 2.0, 0.5f);
    const std::string json = a->jsonString();
    const auto back = ArtefactDefinition::fromJSONString(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *a);
    EXPECT_EQ(back->flatAmplitude(), 0.5f);
    // No text gives a null pointer instead of an exception.
    EXPECT_EQ(ArtefactDefinition::fromJSONString(std::nullopt), nullptr);

    // Without a stored uuid each decode makes a new one, so reading the same text twice yields two
    // different definitions. A missing flatAmplitude becomes 0, while start, end and name are
    // required, as the loop below shows.
    const auto noUuid = Support::JSONDecoder().decode<std::shared_ptr<ArtefactDefinition>>(
        std::string_view(R"({"start":1,"end":2,"name":"x"})"));
    const auto noUuid2 = Support::JSONDecoder().decode<std::shared_ptr<ArtefactDefinition>>(
        std::string_view(R"({"start":1,"end":2,"name":"x"})"));
    EXPECT_NE(noUuid->uuid(), noUuid2->uuid());
    EXPECT_EQ(noUuid->flatAmplitude(), 0.0f);
    for (const char* json : {R"({"end":2,"name":"x"})", R"({"start":1,"name":"x"})", R"({"start":1,"end":2})"})
        EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<ArtefactDefinition>>(std::string_view(json)),
                     Support::DecodingError);

    // flatAmplitude takes no part in equality; the uuid does.
    const auto b = a->copy();
    // A copy is a separate object under the same uuid.
    EXPECT_NE(b.get(), a.get());
    EXPECT_EQ(b->uuid(), a->uuid());
    b->setFlatAmplitude(9);
    EXPECT_EQ(*a, *b);
    // Equal definitions must hash alike, so the hash has to leave out flatAmplitude too; it is 0.5
    // in one and 9 in the other here.
    EXPECT_EQ(a->hash(), b->hash());
    const auto c = std::make_shared<ArtefactDefinition>(Support::UUID(), "ringing", 1.0, 2.0, 0.5f);
    EXPECT_FALSE(*a == *c);
    // Copying a definition onto itself has to return and leave its fields as they were.
    a->copyFrom(*a);
    EXPECT_EQ(a->name(), "ringing");
    // contains searches by uuid: a and c agree in everything else, yet only the list with c
    // matches.
    EXPECT_TRUE(contains({a, c}, c->uuid()));
    EXPECT_FALSE(contains({a}, c->uuid()));

    // Catalogue entries are read leniently, unlike JSON: the missing name becomes "?", and the
    // end, which is text instead of a number, becomes 0.
    Support::CodingValue::Dictionary dictionary;
    dictionary.insertOrAssign("start", 3.0);
    dictionary.insertOrAssign("end", "late");
    const auto fromCatalogue = ArtefactDefinition::fromDictionary(Support::CodingValue(dictionary));
    EXPECT_EQ(fromCatalogue->name(), "?");
    EXPECT_EQ(fromCatalogue->start(), 3.0);
    EXPECT_EQ(fromCatalogue->end(), 0.0);
}

TEST(ArtefactDefinition, ApplyBlanksTheClosedInterval) {
    ArtefactDefinition artefact(Support::UUID(), "a", 1.0, 3.0, 0.0f);
    std::vector<float> amplitudes{1, 1, 1, 1, 1};
    // Samples whose time lies from 1 to 3, both ends included, are set to the negated third
    // argument, -2.5. Those at times 0 and 4 stay at 1.
    artefact.apply(amplitudes, {0, 1, 2, 3, 4}, 2.5f);
    EXPECT_EQ(amplitudes, (std::vector<float>{1, -2.5f, -2.5f, -2.5f, 1}));
    std::vector<float> untouched{1, 1};
    artefact.apply(untouched, {5, 6});
    EXPECT_EQ(untouched, (std::vector<float>{1, 1}));
    // More times than amplitudes: the extra times have no sample to set.
    std::vector<float> shorter{7};
    // Times 1 and 2 fall inside the interval, but the only sample belongs to time 0. Going by the
    // times alone would write past the end of the amplitudes.
    artefact.apply(shorter, {0, 1, 2});
    EXPECT_EQ(shorter, (std::vector<float>{7}));
}

// While one thread overwrites a definition with whole copies of two others,
// every copy taken from it holds all the fields of one of them, never a mix;
// copies in both directions at once finish.
TEST(ArtefactDefinition, ConcurrentCopiesAndWritesStayWhole) {
    const Support::UUID oddID, evenID;
    const ArtefactDefinition odd(oddID, "odd", 1, 2, 3), even(evenID, "even", 4, 5, 6);
    // The source starts out equal to even, so a copy taken before the writer's first pass already
    // passes the check below.
    const auto source = std::make_shared<ArtefactDefinition>(evenID, "even", 4, 5, 6);
    const auto target = ArtefactDefinition::make();
    std::atomic<bool> done = false;
    std::jthread writer([&] {
        // The last pass has i = 3999, which is odd, so source ends up equal to odd. The final
        // comparison relies on this.
        for (int i = 0; i < 4000; ++i) source->copyFrom(i % 2 ? odd : even);
        done = true;
    });
    // The other direction at the same time: source into target, target into a third.
    const auto third = ArtefactDefinition::make();
    // target is read here while the main thread writes it, so both sides of copyFrom are in use at
    // once. The threads are declared after the objects they capture and are therefore joined
    // before those are destroyed.
    std::jthread back([&] {
        while (!done) third->copyFrom(*target);
    });
    int torn = 0, copies = 0;
    // The minimum of 100 keeps the test meaningful when the writer finishes before this loop gets
    // going.
    while (!done || copies < 100) {
        target->copyFrom(*source);
        ++copies;
        // The fields are read from a private snapshot. Reading them one by one from a shared
        // object could mix two writes even if each copy were whole.
        const auto copy = target->copy();
        const bool isOdd = copy->uuid() == oddID && copy->name() == "odd" && copy->start() == 1 && copy->end() == 2 &&
                           copy->flatAmplitude() == 3;
        const bool isEven = copy->uuid() == evenID && copy->name() == "even" && copy->start() == 4 &&
                            copy->end() == 5 && copy->flatAmplitude() == 6;
        if (!isOdd && !isEven) ++torn;
    }
    // Both threads must have ended before the last state is read. A deadlock between the copies
    // would show up as a hang.
    writer.join();
    back.join();
    EXPECT_EQ(torn, 0) << "of " << copies << " copies";
    target->copyFrom(*source);
    EXPECT_EQ(*target, odd); // the last write
}

TEST(RegionOfInterest, KeyedFormAndChanges) {
    RegionOfInterest region;
    EXPECT_EQ(Support::JSONEncoder().encode(region),
              R"({"timeRange":[0,0],"massRange":[0,0],"timeIntegral":0,"massIntegral":0})");
    std::vector<std::string> changed;
    // The sink gets the name of the changed property, not its value, and nothing at the moment of
    // subscribing.
    auto token = region.changes().sink([&](const std::string& key) { changed.push_back(key); });
    // A range may hold more than two values; all three must survive the encoding below.
    region.setTimeRange({1, 2, 3});
    region.setMassIntegral(4);
    EXPECT_EQ(changed, (std::vector<std::string>{"timeRange", "massIntegral"}));
    const auto back =
        Support::JSONDecoder().decode<std::shared_ptr<RegionOfInterest>>(Support::JSONEncoder().encode(region));
    EXPECT_EQ(back->timeRange(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(back->massIntegral(), 4);
    // Only massIntegral is missing here, and it has no default when decoding.
    EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<RegionOfInterest>>(
                     std::string_view(R"({"timeRange":[0,0],"massRange":[0,0],"timeIntegral":0})")),
                 Support::DecodingError);
}
