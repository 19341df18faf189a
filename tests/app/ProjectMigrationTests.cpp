/*
 * Checks how a saved project is brought up to date: its build text is read as a number, and that
 * number decides which migration steps run. Small helpers make packets with a chosen time or AID
 * and put them in a store. The tests then read the results from the project, its packets and
 * spectra, and from the captured log, which has to be listening before the call under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StorePackets.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/project/Project.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;
using Shardmill::TavoPacketType;

namespace {

// Packets made here differ in time, which is what the sorting step works on; subSeconds refines
// the order within a second.
Shardmill::PacketPointer status(uint32_t seconds, uint16_t subSeconds = 0) {
    return StorePackets::tavo(TavoPacketType::status, {seconds, subSeconds});
}

// Makes one packet carrying the given AID. The channels are built from the header of the same
// spec, so the two belong together. Of the records made for the event, the first is kept.
Shardmill::PacketPointer science(uint32_t aid, bool fetch = false) {
    TelemetryWriter::TavoEventSpec spec;
    spec.aid = aid;
    spec.fetch = fetch;
    spec.channels = TelemetryWriter::tavoTestChannels(spec.header, 3);
    return TelemetryWriter::tavoEventRecords(spec).front();
}

std::shared_ptr<PacketHandler::PacketData> storeOf(std::vector<Shardmill::PacketPointer> packets) {
    auto store = std::make_shared<PacketHandler::PacketData>(InstrumentType::tavo);
    store->setPackets(std::move(packets));
    return store;
}

} // namespace

TEST(ProjectMigration, ReadsTheBuildNumber) {
    struct Case {
        const char* build;
        int64_t number;
    };
    // The whole text must be a number with at most one sign. A blank before or after it, a doubled
    // sign or a lone one gives 0, and so does a value beyond the 64-bit range, which is not
    // clamped to the limit.
    const Case cases[] = {{"8", 8},
                          {"+16", 16},
                          {"-3", -3},
                          {"17", 17},
                          {"", 0},
                          {"abc", 0},
                          {"1 ", 0},
                          {" 1", 0},
                          {"+-1", 0},
                          {"-", 0},
                          {"99999999999999999999", 0}};
    Project project;
    for (const auto& c : cases) {
        project.projectBuild.write(c.build);
        EXPECT_EQ(project.buildNumber(), c.number) << '"' << c.build << '"';
    }
}

TEST(ProjectMigration, OlderBuildsGetCountsAndTheDataSetIdentifier) {
    struct Case {
        const char* build;
        bool counts, identifier;
    };
    // Builds 1 to 8 run both steps, 9 to 16 the identifier step alone, and 17 neither. Zero and
    // negative numbers run neither, and since unreadable text counts as 0, such projects are left
    // as they are.
    const Case cases[] = {{"1", true, true},     {"8", true, true},    {"9", false, true},
                          {"16", false, true},   {"17", false, false}, {"", false, false},
                          {"abc", false, false}, {"-3", false, false}, {"0", false, false}};
    for (const auto& c : cases) {
        Project project;
        project.projectBuild.write(c.build);
        project.projectVersion.write("1.0");
        // Stored out of order on purpose: the first packet lies at 5 seconds and a fraction, the
        // other two both at 3. Sorting has to give second, third, first.
        const auto a = status(5, 32768), b = status(3), d = status(3);
        project.packetData.write(storeOf({a, b, d}));
        auto first = Events::Spectrum::make(), second = Events::Spectrum::make();
        project.spectra.write({first, second});
        TestLog::LogCapture log("Project+Migration");

        project.updateToCurrentVersion();

        const auto& packets = project.packetData.read()->packets();
        EXPECT_EQ(log.contains(" version < 9: Assign packet and event counts..."), c.counts) << c.build;
        EXPECT_EQ(log.contains(" version < 17: Assign dataset identifier..."), c.identifier) << c.build;
        if (c.counts) {
            // Stable: the two packets at 3.0 keep their order.
            ASSERT_EQ(packets.size(), 3u);
            EXPECT_EQ(packets[0]->uuid(), b->uuid());
            EXPECT_EQ(packets[1]->uuid(), d->uuid());
            EXPECT_EQ(packets[2]->uuid(), a->uuid());
            // Counts are given after sorting, so they start at 0 and follow the new order.
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ(packets[i]->packetCount(), int64_t(i)) << c.build;
            // Spectra are numbered by their place in the project's list.
            EXPECT_EQ(first->eventCount(), 0);
            EXPECT_EQ(second->eventCount(), 1);
        } else {
            EXPECT_EQ(packets[0]->uuid(), a->uuid()) << c.build;
            // Without the counting step the packets keep their stored order and the event count
            // stays at -1.
            EXPECT_EQ(first->eventCount(), -1) << c.build;
        }
        // The update leaves build and version as saved, so the log line can still name the build
        // that wrote the project.
        EXPECT_EQ(project.projectBuild.read(), c.build);
        EXPECT_EQ(project.projectVersion.read(), "1.0");
        EXPECT_TRUE(
            log.contains(std::string(" Loaded project Untitled (saved with Corvale v1.0 Build ") + c.build + ") "));
    }
}

TEST(ProjectMigration, DataSetIdentifierOfTheSciencePackets) {
    struct Case {
        const char* name;
        bool withStore;
        std::vector<Shardmill::PacketPointer> packets;
        std::optional<int64_t> identifier;
        bool multiple;
        const char* logged;
    };
    // AID 0x10 is 16 in decimal and is logged as eight hex digits. The fetch packet with the same
    // AID does not make a second data set, and status packets are ignored. A store without science
    // packets is not multiple, whereas a project with no store at all ends up marked multiple. A
    // null log text means that the log is not checked.
    const Case cases[] = {
        {"one AID", true, {science(0x10), status(1), science(0x10, true)}, 16, false, "dataset identifier: 00000010"},
        {"two AIDs", true, {science(0x10), science(0x11)}, std::nullopt, true, nullptr},
        {"no science", true, {status(1)}, std::nullopt, false, nullptr},
        {"no packet data", false, {}, std::nullopt, true, nullptr},
    };
    for (const auto& c : cases) {
        Project project;
        // Starts from an identifier that no case expects, so the cases with an empty result prove
        // that the old value was cleared.
        project.datasetIdentifier.write(99);
        if (c.withStore) project.packetData.write(storeOf(c.packets));
        TestLog::LogCapture log("Project+Migration");
        project.assignDatasetIdentifier();
        EXPECT_EQ(project.datasetIdentifier.read(), c.identifier) << c.name;
        EXPECT_EQ(project.multipleDataSets.read(), c.multiple) << c.name;
        if (c.logged) EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}
