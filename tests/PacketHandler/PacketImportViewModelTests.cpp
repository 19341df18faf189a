#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ImportFixture.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "TestLog/LogCapture.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;
using Model = PacketImportViewModel;

namespace {

// Holds the queue and the record of announced properties that the models of a test share. A second
// call of make puts the subscription of the new model into observation but leaves announced as it
// is, so checks for silence belong before further changes.
struct ViewModelFixture : testing::Test {
    ReferenceDatabase database;
    OwnerQueue owner;
    std::vector<Model::Property> announced;
    Support::Cancellable observation;

    std::shared_ptr<Model> make(PacketImportSetup setup = {}, Model::References lines = {},
                                Model::DefinitionLoads loads = Model::DefinitionLoads::store()) {
        auto model = Model::make(std::move(setup), std::move(lines), {}, {}, {}, owner.dispatch(), std::move(loads));
        // The sink captures the fixture by pointer, and observation is declared after announced,
        // so it is destroyed first and the subscription ends before the vector it writes to.
        observation = model->objectWillChange.sink([this](const Model::Property& p) { announced.push_back(p); });
        return model;
    }
};

PacketImportSetup setupFor(InstrumentType instrument, int64_t version = 1, int64_t fsw = 9) {
    PacketImportSetup setup;
    setup.instrument = instrument;
    setup.instrumentVersion = version;
    setup.fsw = fsw;
    return setup;
}

} // namespace

TEST(PacketImportVersions, VersionTextsReadAsSignedNumbers) {
    // The sign is optional but needs digits after it, and the whole text must be a number. Both
    // ends of the 64-bit range are accepted; one past the maximum, 9223372036854775808, gives no
    // value instead of wrapping round.
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"3", 3},
        {"+3", 3},
        {"-2", -2},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"1a", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(Model::versionNumber(text), number) << text;
}

TEST_F(ViewModelFixture, LoadingVersionsKeepsAListedVersionAndReplacesOthers) {
    struct Case {
        std::vector<int64_t> stored;
        int64_t version;
        int64_t expected;
    };
    // With nothing stored, version 7 becomes 1. With 2, 5 and 9 stored, 5 is listed and stays,
    // while 4 is not and becomes 9, the highest.
    const Case cases[] = {{{}, 7, 1}, {{2, 5, 9}, 5, 5}, {{2, 5, 9}, 4, 9}};
    for (const auto& c : cases) {
        // A database for each case keeps the versions stored for one out of the list of the next.
        ReferenceDatabase fresh;
        for (const auto v : c.stored)
            fresh.store("TAVO", v);
        auto model = make(setupFor(InstrumentType::tavo, c.version));
        // Starting on another tab makes the last check meaningful: loading the versions also
        // switches back to the packets tab.
        model->setSelectedTab(Model::Tab::status);
        model->loadInstrumentVersions();
        EXPECT_EQ(model->instrumentVersions(), c.stored);
        EXPECT_EQ(model->instrumentVersion(), c.expected);
        EXPECT_EQ(model->selectedTab(), Model::Tab::packets);
    }
}

TEST_F(ViewModelFixture, ChangingTheInstrumentSetsTheFamilyDefaults) {
    database.store("QOR", 2);
    database.store("QOR", 4);
    struct Case {
        InstrumentType to;
        int64_t fsw, version;
        bool ums, sfdu, adp, bds;
    };
    const Case cases[] = {
        {InstrumentType::qor, 10, 4, false, true, false, true},
        {InstrumentType::hek, 0, 1, false, false, false, true},
        {InstrumentType::ruma, 9, 1, false, false, false, true},
    };
    // Each case starts from FSW 5, version 3 and all four flags on, so an FSW or version left
    // untouched would show. QOR gets version 4, the higher of its stored 2 and 4; HEK and RUMA
    // have none stored and get 1.
    for (const auto& c : cases) {
        auto setup = setupFor(InstrumentType::tavo, 3, 5);
        setup.hasUmsHeader = setup.isSFDUWrapped = setup.isADP = setup.isBDSEmulator = true;
        auto model = make(setup);
        model->setInstrument(c.to);
        EXPECT_EQ(model->instrument(), c.to);
        EXPECT_EQ(model->importSetup().fsw, c.fsw);
        EXPECT_EQ(model->instrumentVersion(), c.version);
        EXPECT_EQ(model->hasUmsHeader(), c.ums);
        EXPECT_EQ(model->isSFDUWrapped(), c.sfdu);
        EXPECT_EQ(model->isADP(), c.adp);
        EXPECT_EQ(model->isBDSEmulator(), c.bds);
    }
}

TEST_F(ViewModelFixture, ChoosingTheSameInstrumentDoesNothing) {
    auto setup = setupFor(InstrumentType::tavo, 3, 5);
    setup.hasUmsHeader = true;
    auto model = make(setup);
    // No version is stored, so reloading the list would have turned version 3 into 1. The kept
    // values and the empty record show that the setter stops before any work.
    model->setInstrument(InstrumentType::tavo);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(model->importSetup().fsw, 5);
    EXPECT_EQ(model->instrumentVersion(), 3);
    EXPECT_TRUE(model->hasUmsHeader());
}

TEST_F(ViewModelFixture, AFailedVersionLoadKeepsTheNewInstrumentAndTheOldChoices) {
    database.store("TAVO", 2);
    auto setup = setupFor(InstrumentType::tavo, 2, 5);
    setup.hasUmsHeader = true;
    auto model = make(setup);
    model->loadInstrumentVersions();
    // The first load has to come before this, or there would be no old version list to keep.
    database.breakTables();
    TestLog::LogCapture log("PacketHandler");
    model->setInstrument(InstrumentType::qor);
    // The instrument changes although the load fails, but the family defaults are applied only
    // when it succeeds. QOR is therefore left with version 2, FSW 5 and the UMS flag that were
    // chosen for TAVO.
    EXPECT_EQ(model->instrument(), InstrumentType::qor);
    EXPECT_EQ(model->instrumentVersions(), std::vector<int64_t>{2});
    EXPECT_EQ(model->instrumentVersion(), 2);
    EXPECT_EQ(model->importSetup().fsw, 5);
    EXPECT_TRUE(model->hasUmsHeader());
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Failed to load Spectrometer versions");
    EXPECT_TRUE(model->alert()->message);
    EXPECT_TRUE(model->presentAlert());
    ASSERT_EQ(log.lines().size(), 1u);
    // Only the start is compared, because the rest of the line is the text of the database error.
    EXPECT_TRUE(log.lines()[0].starts_with("Failed to load Spectrometer versions: "));
}

TEST_F(ViewModelFixture, FlightSoftwareTextFallsBackToTheFamilyDefault) {
    auto model = make(setupFor(InstrumentType::ruma, 1, 8));
    // The number 8 has no text for RUMA, so the default 9 is displayed. Reading the text does not
    // correct the setup, which still holds 8 below.
    EXPECT_EQ(model->fswVersion(), "FSW version 9");
    // A text that matches no version is ignored without an announcement; it does not reset the
    // choice to the default.
    model->setFswVersion("no such version");
    EXPECT_EQ(model->importSetup().fsw, 8);
    EXPECT_TRUE(announced.empty());
    auto tavo = make(setupFor(InstrumentType::tavo, 1, 4));
    EXPECT_EQ(tavo->fswVersion(), "FSW version 4");
    tavo->setFswVersion("FSW version 6");
    EXPECT_EQ(tavo->importSetup().fsw, 6);
}

TEST_F(ViewModelFixture, ReferenceNamesChooseByName) {
    const Support::UUID first, second;
    auto model = make({}, {{"Lines A", first}, {"Lines B", second}});
    EXPECT_EQ(model->lineCatalogName(), "Lines A");
    EXPECT_EQ(model->spectrumTemplateName(), "");
    EXPECT_TRUE(model->hasReferences());
    model->setLineCatalogName("Lines B");
    EXPECT_EQ(model->importSetup().lineCatalog, second);
    EXPECT_EQ(model->lineCatalogName(), "Lines B");
    // An unknown name clears the choice. The displayed name then falls back to the first
    // reference, so reading "Lines A" does not prove that a catalog is chosen in the setup.
    model->setLineCatalogName("Lines C");
    EXPECT_FALSE(model->importSetup().lineCatalog);
    EXPECT_EQ(model->lineCatalogName(), "Lines A");
    EXPECT_FALSE(make()->hasReferences());
}

TEST_F(ViewModelFixture, TheSourceFileDecidesWhetherImportIsPossible) {
    auto model = make();
    EXPECT_EQ(model->dataSourceName(), "");
    // No value leaves everything as it is, unlike the empty path at the end of this test, which
    // clears the source and raises an alert.
    model->setSourceFile(std::nullopt);
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(model->canImport());

    TemporaryFile file(".tlm.bin");
    model->setSourceFile(file.path());
    EXPECT_TRUE(model->canImport());
    EXPECT_EQ(model->rawDataSource(), file.path());
    EXPECT_FALSE(model->presentAlert());
    // The name is cut at the first dot, so both parts of ".tlm.bin" go; std::filesystem's stem()
    // would leave ".tlm" in place.
    EXPECT_EQ(model->dataSourceName(),
              file.path().filename().string().substr(0, file.path().filename().string().find('.')));

    // A file that has gone cannot be read.
    const auto gone = file.path().string() + "-gone";
    model->setSourceFile(std::filesystem::path(gone));
    EXPECT_FALSE(model->canImport());
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Failed to start scoped access to CCSDS directory");
    EXPECT_FALSE(model->alert()->message);
    EXPECT_TRUE(model->presentAlert());
    // Dismissing removes the alert itself as well as the flag, so the alert read at the end must
    // come from the later call.
    model->dismissAlert();
    EXPECT_FALSE(model->presentAlert());
    EXPECT_FALSE(model->alert());

    // No path at all: no bookmark, the data source is cleared.
    model->setSourceFile(std::filesystem::path());
    EXPECT_FALSE(model->importSetup().dataSource);
    EXPECT_FALSE(model->rawDataSource());
    EXPECT_EQ(model->alert()->title, "Failed to set the CCSDS source file");
}

TEST_F(ViewModelFixture, ReportLinesArriveInOrderAndNotAfterTheModelHasGone) {
    auto model = make();
    std::vector<std::string> lines;
    auto subscription = model->reportSubject.sink([&](const std::string& line) { lines.push_back(line); });
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            model->report(std::to_string(i));
    });
    // Joining first puts the 50 lines of the worker ahead of "last", and all 51 have been reported
    // by the time the queue runs.
    worker.join();
    model->report("last");
    owner.runPending();
    ASSERT_EQ(lines.size(), 51u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lines[size_t(i)], std::to_string(i));
    // This line is reported while the model lives, but its delivery runs after the reset, so
    // queued work must not count on the model still being there.
    model->report("late");
    subscription.cancel();
    model.reset();
    owner.runPending(); // the late line finds no model
}

namespace {

// Definition loads that name the version they read, and fail where told.
Model::DefinitionLoads namingLoads(std::shared_ptr<std::vector<std::string>> calls, bool statesFail = false,
                                   std::shared_future<void> version9Gate = {}) {
    // The version is a variant of different enum types. Visiting it reduces whichever one it holds
    // to its raw number, so the same loads serve TAVO and RUMA.
    auto name = [](Model::DefinitionVersion fsw) {
        return std::visit([](auto v) { return std::to_string(Support::rawValue(v)); }, fsw);
    };
    Model::DefinitionLoads loads;
    loads.types = [=](InstrumentType, Model::DefinitionVersion fsw) {
        // A default-constructed future is not valid, so without a gate nothing waits. The wait
        // comes before the push because calls has no lock: the held load touches it only after the
        // gate opens, when the other load has already made its entry.
        if (version9Gate.valid() && name(fsw) == "9") version9Gate.wait();
        calls->push_back("types " + name(fsw));
        std::map<std::string, PacketDecoder::PacketItemType> types;
        // Indexing inserts an entry with a default value; the tests look only at its key.
        types["fsw " + name(fsw)];
        return PacketDecoder::PacketItemTypes(std::move(types));
    };
    loads.states = [=](InstrumentType, Model::DefinitionVersion fsw) -> PacketDecoder::PacketItemStates {
        if (statesFail)
            throw PacketDecoder::PacketDecoderError(PacketDecoder::PacketDecoderError::Case::unknownError, std::nullopt,
                                                    "no states");
        std::map<std::string, PacketDecoder::PacketItemState> states;
        states["fsw " + name(fsw)];
        return PacketDecoder::PacketItemStates(std::move(states));
    };
    loads.content = [](InstrumentType, Model::DefinitionVersion, const PacketDecoder::PacketItemTypes&) {
        return PacketDecoder::ContentDictionary{};
    };
    loads.converters = [](InstrumentType, Model::DefinitionVersion) { return PacketDecoder::PacketItemConverters{}; };
    return loads;
}

std::string firstKey(const auto& dictionary) { return dictionary.empty() ? "" : dictionary.begin()->first; }

} // namespace

TEST_F(ViewModelFixture, DefinitionsOfOutOfRangeTavoVersionsAreThoseOfVersion9) {
    // 0 and 12 fall back to version 9, while 3 is in range and is read as itself.
    for (const int64_t fsw : {0, 12, 3}) {
        auto calls = std::make_shared<std::vector<std::string>>();
        auto model = make(setupFor(InstrumentType::tavo, 1, fsw), {}, namingLoads(calls));
        model->loadPacketDefinitions();
        owner.runUntil([&] { return !model->typesDictionary().empty(); });
        EXPECT_EQ(firstKey(model->typesDictionary()), fsw == 3 ? "fsw 3" : "fsw 9");
    }
    auto calls = std::make_shared<std::vector<std::string>>();
    auto qor = make(setupFor(InstrumentType::qor), {}, namingLoads(calls));
    qor->loadPacketDefinitions();
    // Loads run in the background, so an empty call list proves nothing until the model has been
    // joined. For QOR no load is called at all.
    qor->join();
    EXPECT_TRUE(calls->empty());
}

TEST_F(ViewModelFixture, OfOverlappingDefinitionLoadsTheLatestWins) {
    auto calls = std::make_shared<std::vector<std::string>>();
    std::promise<void> gate;
    auto model = make(setupFor(InstrumentType::tavo, 1, 9), {}, namingLoads(calls, false, gate.get_future().share()));
    // This call has to return while its types load waits on the gate; a load on the calling thread
    // would block here for good.
    model->loadPacketDefinitions(); // FSW 9, held back
    model->setFswVersion("FSW version 5");
    model->loadPacketDefinitions(); // FSW 5
    owner.runUntil([&] { return !model->typesDictionary().empty(); });
    EXPECT_EQ(firstKey(model->typesDictionary()), "fsw 5");
    // The older load ends last: its tables do not replace the newer ones.
    gate.set_value();
    // Joining lets the older load finish, and running the queue then delivers whatever it left
    // there. Without both steps the checks below could pass before the old tables had a chance to
    // arrive.
    model->join();
    owner.runPending();
    EXPECT_EQ(firstKey(model->typesDictionary()), "fsw 5");
    EXPECT_EQ(firstKey(model->statesDictionary()), "fsw 5");
    // Only the types load records itself, so two entries mean that the older load really did read
    // its types and was not skipped.
    EXPECT_EQ(calls->size(), 2u);
}

TEST_F(ViewModelFixture, AFailedStatesLoadKeepsTheNewTypesAndTheOldRest) {
    auto calls = std::make_shared<std::vector<std::string>>();
    auto model = make(setupFor(InstrumentType::ruma, 1, 9), {}, namingLoads(calls, true));
    TestLog::LogCapture log("PacketHandler");
    model->loadPacketDefinitions();
    // Waiting for the alert, not for the types, covers the whole load: the types are taken over
    // first and stay when the states then fail. The tables can thus be from different versions
    // after an error.
    owner.runUntil([&] { return model->presentAlert(); });
    EXPECT_EQ(firstKey(model->typesDictionary()), "fsw 9");
    EXPECT_TRUE(model->statesDictionary().empty());
    EXPECT_EQ(model->alert()->title, "Failed to load RUMA XML packet definitions");
    EXPECT_TRUE(model->alert()->message->find("no states") != std::string::npos);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("Failed to load RUMA XML packet definitions: "));
}
