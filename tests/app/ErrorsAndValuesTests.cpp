/*
 * Pins down the small value types of the application: error texts and codes, stored forms of
 * enumerations and records, notification mapping and date formatting. Most tests build a value,
 * compare its text or number, and where it is stored send it through an encoder and decoder and
 * feed the decoder malformed input. Stored keys and numeric positions are written out literally,
 * because a changed name or a reordered case would alter what existing data means. The tests share
 * no state, only one helper that turns a decoding failure into its message.
 */
#include <gtest/gtest.h>

#include <string>

#include "PacketHandler/errors/PacketDataError.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "app/import/ImportIssue.hpp"
#include "app/import/ImportIssues.hpp"
#include "app/project/CodableRGBAColor.hpp"
#include "app/project/CorvaleError.hpp"
#include "app/project/ProcessingIssues.hpp"
#include "app/project/ProjectError.hpp"
#include "app/project/ProjectSource.hpp"
#include "app/project/ReferenceStatus.hpp"
#include "app/spectra/ImpactType.hpp"
#include "app/time/DateFormat.hpp"
#include "app/time/MissionPhase.hpp"

using namespace Corvale;
using ErrorType = ProjectError::ErrorType;

namespace {

// Runs the given decoder and returns the message of its DecodingError, or "decoded" if it
// succeeds, so that an unexpected success shows up as a plain text mismatch. Exceptions of another
// type pass through and fail the test.
std::string decodingFailure(const std::string& json, auto decode) {
    try {
        decode(json);
    } catch (const Support::DecodingError& error) {
        return error.context().debugDescription;
    }
    return "decoded";
}

} // namespace

TEST(ProjectError, DescribesEachTypeAndBridgesAsItsCode) {
    struct Case {
        ErrorType type;
        std::string details;
        std::string text;
    };
    // The details appear in the text for a Spice error only. The "x" and "ignored" entries check
    // that the other types drop them, and the empty Spice entry that the prefix keeps its trailing
    // space.
    const Case cases[] = {
        {ErrorType::fileDoesNotExist, "x", "Project file does not exist"},
        {ErrorType::projectDirectoryDoesNotExist, "", "Project directory does mot exist"},
        {ErrorType::spiceError, "", "Spice Error: "},
        {ErrorType::spiceError, "no kernels", "Spice Error: no kernels"},
        {ErrorType::inconsistentGainNumber, "",
         "Number of ion sensor waveforms is inconsistent with spectrometer definitions"},
        {ErrorType::fitFailed, "ignored", "A numerical fit has failed"},
        {ErrorType::unknownError, "", "Unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectError(c.type, c.details).description(), c.text);
    const ProjectError fit(ErrorType::fitFailed);
    EXPECT_EQ(ProjectError::domain(), "ProjectError");
    // The code is the zero-based position of the type, so 34 is the 35th entry in the full table
    // of the next test.
    EXPECT_EQ(fit.code(), 34);
    EXPECT_EQ(fit.localizedDescription(), "A numerical fit has failed");
    EXPECT_EQ(ProjectError::errorType(0), ErrorType::fileDoesNotExist);
    EXPECT_EQ(ProjectError::errorType(35), ErrorType::unknownError);
    // The valid codes run from 0 to 35. One past the end and a negative number both give an empty
    // result instead of a wrong type.
    EXPECT_FALSE(ProjectError::errorType(36));
    EXPECT_FALSE(ProjectError::errorType(-1));
}

// Each type's text, typos included, and its position as its code.
TEST(ProjectError, EveryTypeHasItsTextAndItsPositionAsCode) {
    // The order of the rows is part of the test, because the loop below takes each row's index as
    // its code. A type inserted in the middle shifts every later code and has to be inserted here
    // at the same place.
    const std::pair<ErrorType, std::string> types[] = {
        {ErrorType::fileDoesNotExist, "Project file does not exist"},
        {ErrorType::projectDirectoryDoesNotExist, "Project directory does mot exist"},
        {ErrorType::referenceDirectoryDoesNotExist, "Reference directory does not exist"},
        {ErrorType::archiveError, "Archive error"},
        {ErrorType::unarchiveError, "Unarchive error"},
        {ErrorType::fileOperationError, "A file operation failed"},
        {ErrorType::referenceDatabaseDoesNotExist, "Reference data base does not exist!"},
        {ErrorType::lineCatalogDoesNotExist, "Line Catalog does not exist"},
        {ErrorType::lineCatalogArchivingError, "Line Catalog archiving error"},
        {ErrorType::lineCatalogUnarchivingError, "Line Catalog unarchiving error"},
        {ErrorType::lineCatalogUuidAccessNotSupported, "UUID identification of Line Catalogs is not supported"},
        {ErrorType::spectrumTemplateDoesNotExist, "Spectrum Template does not exist"},
        {ErrorType::spectrumTemplateArchivingError, "Spectrum Template archiving error"},
        {ErrorType::spectrumTemplateUnarchivingError, "Spectrum Template unarchiving error"},
        {ErrorType::spectrumTemplateUuidAccessNotSupported, "UUID identification of Spectrum templates is not supported"},
        {ErrorType::compositionTypesCatalogDoesNotExist, "Composition Types Catalog does not exist"},
        {ErrorType::compositionTypesCatalogArchivingError, "Composition Types Catalog archiving error"},
        {ErrorType::compositionTypesCatalogUnarchivingError, "Composition Types Catalog unarchiving error"},
        {ErrorType::compositionTypesUuidAccessNotSupported, "UUID identification of Composition Types Catalogs is not supported"},
        {ErrorType::targetDoesNotExist, "Target does not exist"},
        {ErrorType::targetArchivingError, "Target archiving error"},
        {ErrorType::targetUnarchivingError, "Target unarchiving error"},
        {ErrorType::targetUuidAccessNotSupported, "UUID identification of Targets is not supported"},
        {ErrorType::clusterLibraryDoesNotExist, "Cluster Types Catalog does not exist"},
        {ErrorType::clusterLibraryArchivingError, "Cluster Types Catalog archiving error"},
        {ErrorType::clusterLibraryUnarchivingError, "Cluster Types Catalog unarchiving error"},
        {ErrorType::spectrometerDoesNotExist, "Spectrometer does not exist"},
        {ErrorType::spectrometerArchivingError, "Spectrometer archiving error"},
        {ErrorType::spectrometerUnarchivingError, "Spectrometer unarchiving error"},
        {ErrorType::wrongSpectrometerFamily, "Wrong spectrometer family"},
        {ErrorType::inconsistentGainNumber, "Number of ion sensor waveforms is inconsistent with spectrometer definitions"},
        {ErrorType::spiceError, "Spice Error: "},
        {ErrorType::undefinedSpectrumBackgroundModel, "Undefined user model for the spectrum background"},
        {ErrorType::spectrumBackgroundRemovalFailed, "Failed to remove the background from the spectrum"},
        {ErrorType::fitFailed, "A numerical fit has failed"},
        {ErrorType::unknownError, "Unknown error"},
    };
    int code = 0;
    for (const auto& [type, text] : types) {
        const ProjectError error(type);
        EXPECT_EQ(error.description(), text) << code;
        EXPECT_EQ(error.code(), code);
        // The way back from code to type has to agree with code(), so each row is checked in both
        // directions.
        EXPECT_EQ(ProjectError::errorType(code), type);
        ++code;
    }
}

TEST(CorvaleError, KeepsItsOwnErrorsAndTakesOthersText) {
    const CorvaleError cancelled(CorvaleError::Case::cancellationError);
    EXPECT_EQ(cancelled.description(), "Task got cancelled");
    // An error that already has this type comes back equal to itself and is not wrapped as
    // unknown.
    EXPECT_EQ(CorvaleError::from(cancelled), cancelled);
    // An error from another library stands for everything this type does not know: it turns into
    // the unknown case and keeps its what() text.
    const PacketHandler::PacketDataError foreign(PacketHandler::PacketDataError::Case::incorrectSpectrometer, "x");
    const auto unknown = CorvaleError::from(foreign);
    EXPECT_EQ(unknown.errorCase(), CorvaleError::Case::unknown);
    EXPECT_EQ(unknown.text(), foreign.what());
    EXPECT_EQ(unknown.description(), std::string("Unknown error: ") + foreign.what());
    EXPECT_EQ(CorvaleError(CorvaleError::Case::commandExtractionFailed, "bad").description(),
              "Command extraction failed: bad");
    EXPECT_EQ(CorvaleError(CorvaleError::Case::channelExtractionFailed, "V1").description(),
              "Channel data extraction failed: V1");
    EXPECT_EQ(CorvaleError(CorvaleError::Case::jsonConversionError, "j").description(), "JSON conversion failed: j");
    const Shardmill::ShardmillError shardmill = Shardmill::ShardmillError::wrongPacketCRC("HK");
    // For an error of the Shardmill library, the message is that library's own description,
    // without the "Unknown error: " prefix.
    EXPECT_EQ(CorvaleError::message(shardmill), shardmill.description());
}

TEST(CodableRGBAColor, NeedsAllFourComponents) {
    // The extra key "x" is ignored, and the whole number 1 is accepted for a floating-point
    // component.
    const auto color = Support::JSONDecoder().decode<CodableRGBAColor>(R"({"r":0.5,"g":0.25,"b":1,"a":0.75,"x":3})");
    EXPECT_EQ(color, (CodableRGBAColor{0.5, 0.25, 1, 0.75}));
    // Encoding writes the four known keys in the order r, g, b, a, so "x" is gone, and 1 is
    // written without a fraction.
    EXPECT_EQ(Support::JSONEncoder().encode(color), R"({"r":0.5,"g":0.25,"b":1,"a":0.75})");
    // There is no default for a missing component: leaving out "a" is an error, just like the text
    // given for it in the next check.
    EXPECT_THROW(Support::JSONDecoder().decode<CodableRGBAColor>(R"({"r":0.5,"g":0.25,"b":1})"),
                 Support::DecodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<CodableRGBAColor>(R"({"r":0.5,"g":0.25,"b":1,"a":"x"})"),
                 Support::DecodingError);
}

TEST(ProjectSource, IsOneKeyHoldingAnEmptyRecord) {
    const auto plist = Support::PropertyListEncoder().encode(ProjectSource::socket);
    const auto tree = Support::PropertyListSerialization::value(plist);
    // The stored form is a dictionary with the case's name as its single key and an empty
    // dictionary as the value.
    ASSERT_EQ(tree.dictionary().size(), 1u);
    EXPECT_EQ(tree.dictionary().entries()[0].first, "socket");
    EXPECT_TRUE(tree.dictionary().entries()[0].second.dictionary().empty());
    EXPECT_EQ(Support::PropertyListDecoder().decode<ProjectSource>(plist), ProjectSource::socket);

    const auto decode = [](const std::string& json) { return Support::JSONDecoder().decode<ProjectSource>(json); };
    // Only known keys are counted. The three inputs have zero, two and zero of them, so all of
    // them miss the required count of one and share the same message.
    const std::string rejected[] = {R"({})", R"({"file":{},"socket":{}})", R"({"other":{}})"};
    for (const auto& json : rejected)
        EXPECT_EQ(decodingFailure(json, decode), "Invalid number of keys found, expected one.") << json;
    // One known key beside an unknown one still counts as one, so this decodes.
    EXPECT_EQ(decode(R"({"dataBase":{},"other":{}})"), ProjectSource::dataBase);
    // The key alone is not enough: its value has to be a record, and a number is refused.
    EXPECT_THROW(decode(R"({"file":3})"), Support::DecodingError);
}

TEST(ProcessingIssues, ApplicationCasesShareTheStoredCodes) {
    EXPECT_EQ(ProcessingIssues(ProcessingIssueCase::wrongPacketSyncPattern, "42").description(),
              "Wrong packet metadata 42");
    EXPECT_EQ(ProcessingIssues(ProcessingIssueCase::wrongDataContent, "42").description(),
              "Wrong packet sync pattern 42");
    EXPECT_EQ(ProcessingIssues(ProcessingIssueCase::invalidEventContent, "x").description(),
              "Invalid event data container  x");
    // The raw value depends on the case alone; the associated text, empty here, plays no part in
    // it.
    EXPECT_EQ(ProcessingIssues(ProcessingIssueCase::wrongDataContent, "").rawValue(), 14);
    // Raw values without a case, 16 above and -1 below the range, are reported with this type's
    // own CodingError and not with the DecodingError used by the other types in these tests.
    EXPECT_THROW(Support::JSONDecoder().decode<ProcessingIssues>(R"({"rawValue":16,"associatedValue":"x"})"),
                 ProcessingIssues::CodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<ProcessingIssues>(R"({"rawValue":-1,"associatedValue":"x"})"),
                 ProcessingIssues::CodingError);
}

TEST(ReferenceStatus, ComesFromSpectrometerNotificationsWithAnIdentifier) {
    const Support::UUID id;
    const auto did = ReferenceStatus::fromNotification("com.tarvik.Spectrometer.SpectrometerDidChange", id);
    // Has to hold before the result is dereferenced in the next check.
    ASSERT_TRUE(did);
    EXPECT_EQ(*did, (ReferenceStatus{ReferenceStatus::Case::spectrometerDidChange, id}));
    EXPECT_EQ(
        ReferenceStatus::fromNotification("com.tarvik.Spectrometer.SpectrometerSpiceDefinitionsWillChange", id)->status,
        ReferenceStatus::Case::spiceDefinitionsWillChange);
    // A known name without an identifier gives nothing, and so does an unknown name with one: both
    // parts are required.
    EXPECT_FALSE(ReferenceStatus::fromNotification("com.tarvik.Spectrometer.SpectrometerDidChange", std::nullopt));
    EXPECT_FALSE(ReferenceStatus::fromNotification("com.tarvik.Other", id));
    // The identifier is the same on both sides, so the status alone has to make them unequal.
    EXPECT_NE((ReferenceStatus{ReferenceStatus::Case::spectrometerWillChange, id}),
              (ReferenceStatus{ReferenceStatus::Case::spectrometerDidChange, id}));
}

TEST(ImportIssue, StoresItsCaseWithPositionalPayload) {
    const ImportIssue issue{ImportIssue::Case::damagedWaveform, Support::UUID(), "ion grid"};
    EXPECT_EQ(issue.description(), "Damaged Waveform: ion grid");
    const auto json = Support::JSONEncoder().encode(issue);
    // The payload has no names of its own, so its values are stored under their positions: "_0"
    // for the identifier and "_1" for the text.
    EXPECT_EQ(json, R"({"damagedWaveform":{"_0":")" + issue.id.uuidString() + R"(","_1":"ion grid"}})");
    EXPECT_EQ(Support::JSONDecoder().decode<ImportIssue>(json), issue);
    const auto decode = [](const std::string& text) { return Support::JSONDecoder().decode<ImportIssue>(text); };
    // An empty object and an object with only an unknown key both hold zero known cases and get
    // the same message.
    EXPECT_EQ(decodingFailure(R"({})", decode), "Invalid number of keys found, expected one.");
    EXPECT_EQ(decodingFailure(R"({"other":{}})", decode), "Invalid number of keys found, expected one.");
    // The unknown key is skipped without a look at its value, so the number 1 there does no harm.
    EXPECT_EQ(decode(R"({"other":1,"damagedWaveform":{"_0":")" + issue.id.uuidString() + R"(","_1":"t"}})").text, "t");
    // The case is recognized here, but its first value does not parse as an identifier, which
    // makes the whole decode fail.
    EXPECT_THROW(decode(R"({"damagedWaveform":{"_0":"not a uuid","_1":"t"}})"), Support::DecodingError);
}

TEST(ImportIssues, KeepsReportsInArrivalOrder) {
    ImportIssues collector;
    // Reports go in through the interface that the instrument code knows, while the test reads
    // them back from the collector itself.
    Instruments::InstrumentImportIssues& reporter = collector;
    const Support::UUID a, b;
    reporter.addDamagedWaveform(a, "first");
    reporter.addDamagedWaveform(b, "second");
    const auto issues = collector.issues();
    // Guards the indexing below, which would run past the end if a report were lost.
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].id, a);
    EXPECT_EQ(issues[1].text, "second");
}

TEST(DateFormatter, FormatsDayOfYearInTheGivenZone) {
    const auto instant = Support::Date::parseISO8601("2024-02-01T12:00:00.250Z");
    ASSERT_TRUE(instant);
    // January has 31 days, so 1 February is day 32, padded to three digits as 032. With no zone
    // given, the time comes out as the 12:00 UTC of the input.
    EXPECT_EQ(makeDateFormatter(DateFormat::doyLong).string(*instant), "2024-032/12:00:00.250");
    // Tokyo is nine hours ahead of UTC, so 12:00 becomes 21:00 on the same day. The short format
    // leaves out the milliseconds.
    EXPECT_EQ(makeDateFormatter(DateFormat::doyShort, std::string("Asia/Tokyo")).string(*instant), "2024-032/21:00:00");
    EXPECT_EQ(Support::rawValue(DateFormat::dayMonthLong), 3);
    EXPECT_EQ(description(MissionPhase::flight), "Flight");
    // 3 is not the raw value of a mission phase, so the conversion gives an empty result.
    EXPECT_FALSE(Support::fromRaw<MissionPhase>(int64_t(3)));
}

TEST(ImpactType, IsStoredAsItsPosition) {
    EXPECT_EQ(Support::text(ImpactType::waterBeam), "Water Beam");
    // Positions count from zero: accelerator is 2, laser is read back from 3, and 5 has no case,
    // so decoding it throws.
    EXPECT_EQ(Support::rawValue(ImpactType::accelerator), 2);
    EXPECT_EQ(Support::JSONDecoder().decode<ImpactType>("3"), ImpactType::laser);
    EXPECT_THROW(Support::JSONDecoder().decode<ImpactType>("5"), Support::DecodingError);
}
