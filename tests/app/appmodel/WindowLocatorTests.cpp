/*
 * Checks the locators that tie a viewer window to a project: their JSON form, their equality and
 * hashing, the window and title belonging to each kind, and the way an open request reaches the
 * registered opener. One fixed project id runs through the tests, so locators of different kinds
 * differ by kind alone. The last test uses the shared window registry and leaves it without an
 * opener.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "app/appmodel/WindowLocator.hpp"
#include "app/appmodel/WindowRegistry.hpp"

using namespace Corvale;

namespace {

// The JSON literals below repeat this id, so the two must be changed together.
const auto projectID = *Support::UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

template <typename Locator> void expectRoundTrip() {
    const Locator locator(projectID);
    const std::string json = Support::JSONEncoder().encode(locator);
    // Comparing the whole text fixes the key's spelling, the upper-case digits and the absence of
    // further keys, which a round trip alone would not notice.
    EXPECT_EQ(json, R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
    EXPECT_EQ(Support::JSONDecoder().decode<Locator>(json), locator);
}

TEST(WindowLocator, EachKindRoundTripsThroughTheSingleKeyID) {
    expectRoundTrip<PacketListWindowLocator>();
    expectRoundTrip<HKTrendsWindowLocator>();
    expectRoundTrip<InstrumentEventsWindowLocator>();
    expectRoundTrip<CommandHistoryWindowLocator>();
    expectRoundTrip<WaveformsWindowLocator>();
    expectRoundTrip<CatalogWindowLocator>();
}

TEST(WindowLocator, DecodingReadsOnlyAnExactIDKeyHoldingAUUID) {
    // The lower-case digits give the same id, and "kind":"packets" does not disturb a catalog
    // locator: the kind comes from the type asked for, not from the JSON.
    const auto decoded = Support::JSONDecoder().decode<CatalogWindowLocator>(
        R"({"kind":"packets","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","extra":[1]})");
    EXPECT_EQ(decoded.id(), projectID) << "other keys are ignored";
    // In order: a key in the wrong case, text that is no UUID, a number, a missing key, and an
    // array in place of an object.
    for (const char* json : {R"({"ID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})", R"({"id":"not a uuid"})",
                             R"({"id":42})", R"({})", R"(["E621E1F8-C36C-495A-93FC-0C247A3E6E5F"])"})
        EXPECT_THROW(Support::JSONDecoder().decode<PacketListWindowLocator>(json), Support::DecodingError) << json;
}

TEST(WindowLocator, AnUpperCaseKeyIsAMissingID) {
    try {
        Support::JSONDecoder().decode<HKTrendsWindowLocator>(R"({"ID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
        // Reached when decoding does not throw; without it the test would pass in silence.
        ADD_FAILURE() << "decoded";
    } catch (const Support::DecodingError& error) {
        EXPECT_EQ(error.kind(), Support::DecodingError::Kind::keyNotFound);
    }
}

TEST(WindowLocator, KindsDifferWhileEqualLocatorsShareAWindow) {
    const AnyWindowLocator packets = PacketListWindowLocator(projectID);
    const AnyWindowLocator catalog = CatalogWindowLocator(projectID);
    EXPECT_NE(packets, catalog);
    EXPECT_EQ(packets, AnyWindowLocator(PacketListWindowLocator(projectID)));
    EXPECT_NE(packets, AnyWindowLocator(PacketListWindowLocator(Support::UUID())));
    // Two equal locators collapse into one entry only if their hashes agree as well as their
    // equality.
    std::unordered_set<PacketListWindowLocator> set{PacketListWindowLocator(projectID),
                                                    PacketListWindowLocator(projectID)};
    EXPECT_EQ(set.size(), 1u);

    struct Case {
        WindowLocatorKind kind;
        const char* window;
        const char* title;
    };
    const Case cases[] = {
        {WindowLocatorKind::packetList, "packetListView", "Packets"},
        {WindowLocatorKind::hkTrends, "HKkTrendsView", "Housekeeping Trends"},
        {WindowLocatorKind::instrumentEvents, "InstrumentEventsView", "Instrument Events"},
        {WindowLocatorKind::commandHistory, "CommandHistoryView", "Executed Commands"},
        {WindowLocatorKind::waveforms, "WaveformsView", "Event Waveforms"},
        {WindowLocatorKind::catalog, "CatalogView", "Event Catalog"},
    };
    // Stops the test on a mismatch, since the loop indexes both lists with the same i. A kind
    // added without a row here fails at this point, and the rows must follow the order of
    // allKinds().
    ASSERT_EQ(WindowLocators::allKinds().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(WindowLocators::allKinds()[i], c.kind);
        const auto locator = WindowLocators::make(c.kind, projectID);
        EXPECT_EQ(WindowLocators::kind(locator), c.kind);
        EXPECT_EQ(WindowLocators::id(locator), projectID);
        EXPECT_EQ(AppWindows::rawValue(WindowLocators::window(locator)), c.window);
        EXPECT_EQ(WindowLocators::title(c.kind), c.title);
    }
}

TEST(WindowLocator, OpeningAViewerGoesToTheRegisteredOpener) {
    // The registry is shared by the whole process, so the first check relies on no earlier test
    // having left an opener behind.
    auto& registry = WindowRegistry::shared();
    EXPECT_FALSE(registry.openViewer(WaveformsWindowLocator(projectID))) << "no opener yet";
    std::vector<AnyWindowLocator> opened;
    registry.setViewerOpener([&](const AnyWindowLocator& locator) { opened.push_back(locator); });
    EXPECT_TRUE(registry.openViewer(WaveformsWindowLocator(projectID)));
    // The opener holds a reference to the local vector, so it is removed before that vector goes
    // away. Doing it ahead of the ASSERT matters, because a failed ASSERT returns from the test at
    // once.
    registry.setViewerOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], AnyWindowLocator(WaveformsWindowLocator(projectID)));
}

} // namespace
