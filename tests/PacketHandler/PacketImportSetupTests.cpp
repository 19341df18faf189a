/*
 * Checks the small value types around a packet import: enum numbers and texts, the empty state of
 * a new setup, error texts, alerts and file patterns. The tests share no state, so their order
 * does not matter. Errors are handed to an alert as a std::exception_ptr, and both a
 * PacketHandlerError and a plain standard exception go that way.
 */
#include <gtest/gtest.h>

#include "PacketHandler/import/DocumentType.hpp"
#include "PacketHandler/import/PacketHandlerAlert.hpp"
#include "PacketHandler/import/PacketHandlerError.hpp"
#include "PacketHandler/import/PacketImportSetup.hpp"

using namespace PacketHandler;

TEST(MissionPhase, RawValuesTextsAndUnknownNumbers) {
    EXPECT_EQ(Support::allCases<MissionPhase>(),
              (std::vector{MissionPhase::development, MissionPhase::simulation, MissionPhase::flight}));
    EXPECT_EQ(Support::text(MissionPhase::development), "Development");
    EXPECT_EQ(Support::text(MissionPhase::flight), "Flight");
    EXPECT_EQ(Support::rawValue(MissionPhase::simulation), 1);
    EXPECT_EQ(Support::fromRaw<MissionPhase>(2), MissionPhase::flight);
    // 3 is the first number after flight (2). Unknown numbers must give no value instead of an
    // enum outside its named cases, in both enums.
    for (const int64_t number : {-1, 3, 100}) {
        EXPECT_EQ(Support::fromRaw<MissionPhase>(number), std::nullopt) << number;
        EXPECT_EQ(Support::fromRaw<InstrumentTimezone>(number), std::nullopt) << number;
    }
    EXPECT_EQ(Support::fromRaw<InstrumentTimezone>(2), InstrumentTimezone::met);
    EXPECT_EQ(name(InstrumentTimezone::mt), "MT");
    EXPECT_EQ(abbreviation(InstrumentTimezone::mt), "MDT");
}

TEST(PacketImportSetup, OptionalFieldsStartAbsent) {
    const PacketImportSetup setup;
    EXPECT_FALSE(setup.socket);
    EXPECT_FALSE(setup.dataSource);
    EXPECT_FALSE(setup.dataSourceBookmark);
    EXPECT_FALSE(setup.lineCatalog);
    EXPECT_FALSE(setup.spectrumTemplate);
    EXPECT_FALSE(setup.compositionTypeCatalog);
    EXPECT_FALSE(setup.target);
    EXPECT_FALSE(setup.metaKernel);
}

TEST(PacketHandlerError, TextIsThePrefixFollowedByThePayload) {
    // An empty payload still leaves the prefix with its trailing space, while cancellationError
    // takes no payload and its text stands alone.
    const std::pair<PacketHandlerError, std::string> cases[] = {
        {PacketHandlerError::channelExtractionFailed("x"), "Channel data extraction failed: x"},
        {PacketHandlerError::commandExtractionFailed("bad"), "Command extraction failed: bad"},
        {PacketHandlerError::unknown(""), "Unknown error: "},
        {PacketHandlerError::cancellationError(), "Task got cancelled"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(error.description(), text);
}

TEST(PacketHandlerAlert, FromAnErrorTakesItsTextAndAFreshIdentifier) {
    const auto error = std::make_exception_ptr(PacketHandlerError::cancellationError());
    // Title and error are the same for both, so the differing ids cannot be derived from the
    // content.
    const PacketHandlerAlert first("Import", error), second("Import", error);
    EXPECT_EQ(first.message, "Task got cancelled");
    EXPECT_EQ(first.title, "Import");
    EXPECT_NE(first.id, second.id);
    const PacketHandlerAlert other("Other", std::make_exception_ptr(std::runtime_error("disk full")));
    EXPECT_EQ(other.message, "disk full");
    EXPECT_FALSE(PacketHandlerAlert("Title alone").message);
}

TEST(DocumentType, TelemetryAndMetaKernelTypes) {
    EXPECT_EQ(DocumentType::txt().extensions, std::vector<std::string>{"txt"});
    std::vector<std::string> patterns;
    for (const auto& type : DocumentType::telemetryTypes())
        patterns.push_back(type.pattern());
    // Comparing whole vectors fixes the order of the types too, not just which ones are offered.
    EXPECT_EQ(patterns, (std::vector<std::string>{"*.spl", "*.dat", "*.bin"}));
}
