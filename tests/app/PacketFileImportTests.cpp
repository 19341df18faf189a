/*
 * Follows the set-up of a packet import through the preferences: importSetup reads it, storeSetup
 * writes it, and finish stores it as well as turning the import's result into a project or an
 * error. Choices carry over to the next import except for the socket and the line catalogue, and
 * the source opens as a file again. Tests work on memory stores of their own, so nothing stored by
 * one reaches another.
 */
#include <gtest/gtest.h>

#include "SampleImport.hpp"
#include "app/import/PacketFileImport.hpp"
#include "app/settings/MemorySettingsStore.hpp"

using namespace Corvale;
using PacketHandler::PacketImportSetup;
using Result = PacketHandler::PacketImportViewModel::Result;

namespace {

// Members are initialised in the order they are declared, so the store must stay above the manager
// that is built from it. Holding the store as well lets a test look at the raw keys behind the
// manager.
struct Fixture {
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager manager{store, Support::Date(0)};
};

// The values are chosen to differ from a first set-up, so a choice that is not stored shows up as
// a default: fsw 7 against 9, version 3 against 1.
PacketImportSetup chosen() {
    PacketImportSetup setup;
    setup.source = PacketImportSetup::Source::socket;
    setup.instrument = Shardmill::InstrumentType::ruma;
    setup.instrumentVersion = 3;
    setup.fsw = 7;
    setup.missionPhase = PacketHandler::MissionPhase::simulation;
    setup.isSFDUWrapped = true;
    setup.hasUmsHeader = true;
    setup.isBDSEmulator = true;
    setup.isADP = true;
    setup.projectName = "Test";
    setup.instrumentLaunchTime = 12.5;
    setup.instrumentEpoch = Support::Date(1000);
    setup.instrumentTimezone = PacketHandler::InstrumentTimezone::met;
    setup.socket = PacketHandler::SocketDefinition{"Lab", std::nullopt, std::nullopt, 1};
    setup.dataSource = "/data/run 1.tlm";
    setup.dataSourceBookmark = std::vector<uint8_t>{'/', 'd'};
    setup.lineCatalog = Support::UUID();
    setup.metaKernel = "/k/m.tm";
    return setup;
}

} // namespace

TEST(PacketFileImport, FirstSetUpComesFromTheDefaults) {
    Fixture f;
    const auto setup = PacketFileImport::importSetup(f.manager);
    EXPECT_EQ(setup.source, PacketImportSetup::Source::file);
    EXPECT_EQ(setup.instrument, Shardmill::InstrumentType::tavo);
    EXPECT_EQ(setup.instrumentVersion, 1);
    EXPECT_EQ(setup.fsw, 9);
    EXPECT_EQ(setup.projectName, "Untitled");
    EXPECT_EQ(setup.instrumentEpoch, defaultInstrumentClockEpoch);
    EXPECT_FALSE(setup.dataSource);
    // Reading the set-up must not write the defaults into the store, or merely opening an import
    // would fix them there.
    EXPECT_EQ(f.store->count(), 0u);
}

TEST(PacketFileImport, StoredChoicesOpenTheNextImport) {
    Fixture f;
    const auto setup = chosen();
    PacketFileImport::storeSetup(f.manager, setup);
    // Asks the store itself, because an empty socket in the next set-up would not tell whether one
    // had been written.
    EXPECT_FALSE(f.store->value("packetImportSocket"));
    auto next = PacketFileImport::importSetup(f.manager);
    auto expected = setup;
    // These three resets describe what does not carry over, although chosen() gave each of them a
    // value.
    expected.source = PacketImportSetup::Source::file;
    expected.socket.reset();
    expected.lineCatalog.reset();
    EXPECT_EQ(next.instrument, expected.instrument);
    EXPECT_EQ(next.instrumentVersion, expected.instrumentVersion);
    EXPECT_EQ(next.fsw, expected.fsw);
    EXPECT_EQ(next.missionPhase, expected.missionPhase);
    EXPECT_EQ(std::tuple(next.isSFDUWrapped, next.hasUmsHeader, next.isBDSEmulator, next.isADP),
              std::tuple(true, true, true, true));
    EXPECT_EQ(next.projectName, "Test");
    EXPECT_EQ(next.instrumentLaunchTime, 12.5);
    EXPECT_EQ(next.instrumentEpoch, Support::Date(1000));
    EXPECT_EQ(next.instrumentTimezone, expected.instrumentTimezone);
    EXPECT_EQ(next.dataSource, expected.dataSource);
    EXPECT_EQ(next.dataSourceBookmark, expected.dataSourceBookmark);
    EXPECT_EQ(next.metaKernel, expected.metaKernel);
    EXPECT_FALSE(next.socket);
    EXPECT_FALSE(next.lineCatalog);
    EXPECT_EQ(next.source, PacketImportSetup::Source::file);

    // Absent locations are removed again.
    next.dataSource.reset();
    next.dataSourceBookmark.reset();
    next.metaKernel.reset();
    // The keys already hold values from the first store, so an empty optional has to remove its
    // key. Were it skipped, "/data/run 1.tlm" would come back.
    PacketFileImport::storeSetup(f.manager, next);
    const auto last = PacketFileImport::importSetup(f.manager);
    EXPECT_FALSE(last.dataSource);
    EXPECT_FALSE(last.dataSourceBookmark);
    EXPECT_FALSE(last.metaKernel);
}

TEST(PacketFileImport, FinishingStoresTheSetUpWhateverTheOutcome) {
    SampleImport::ReferenceDatabase database;
    struct Case {
        std::string name;
        std::optional<Result> result;
        int64_t version;
        bool project;
        bool error;
    };
    // No result at all means a cancelled import, which gives neither project nor error. An empty
    // result is still a finished import: it fails under version 2, which has no definition, and
    // gives a project under version 1.
    const Case cases[] = {
        {"cancelled", std::nullopt, 1, false, false},
        {"no definition", Result{}, 2, false, true},
        {"imported", Result{}, 1, true, false},
    };
    for (const auto& c : cases) {
        // With a new store for each case, the name found below can only have been stored by this
        // case's finish.
        Fixture f;
        auto setup = PacketFileImport::importSetup(f.manager);
        setup.projectName = "Test " + c.name;
        setup.instrumentVersion = c.version;
        const auto outcome = PacketFileImport::finish(f.manager, setup, c.result);
        EXPECT_EQ(outcome.project != nullptr, c.project) << c.name;
        EXPECT_EQ(outcome.error != nullptr, c.error) << c.name;
        EXPECT_EQ(f.manager.get(Preferences::packetImportProjectName), "Test " + c.name);
        if (outcome.project) EXPECT_EQ(outcome.project->projectName.read(), "Test imported");
    }
}
