/*
 * Runs PacketImportViewModel through whole imports, from files in a temporary directory and from a
 * loopback server, and compares alerts, report lines, progress and results. startImport checks the
 * set-up first and may refuse it with an alert; otherwise a worker reads the telemetry and hands
 * its results to the owner queue, which the tests run by hand. The usual order is to run the queue
 * until the model has stopped importing, join the worker and then run what is still pending, so
 * that a late callback is seen before the checks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ImportFixture.hpp"
#include "Network/LoopbackServer.hpp"
#include "PacketHandler/import/TelemetryReading.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TavoSampleMission.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestLog/LogCapture.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;
using Model = PacketImportViewModel;

namespace {

// Everything else keeps its default. That includes the source, which is a file unless socketSetup
// changes it.
PacketImportSetup setupFor(InstrumentType instrument, int64_t version) {
    PacketImportSetup setup;
    setup.instrument = instrument;
    setup.instrumentVersion = version;
    return setup;
}

// Makes packets of equal length: even indices get 0x586, odd ones 0x585, with 24 data bytes that
// hold the index modulo 256. The sequence count wraps at 16384, the range of the 14-bit CCSDS
// field, so in a list of 20000 the packet at index 16384 starts again at 0. Tests further down
// rely on two things here: dividing the size by the count gives the length of one packet, and a
// shorter list is the beginning of a longer one.
std::vector<uint8_t> tavoHousekeeping(size_t count) {
    TelemetryWriter::TelemetryFile file;
    for (size_t i = 0; i < count; ++i) {
        auto spec = TelemetryWriter::tavoPacketSpec(i % 2 ? 0x585 : 0x586, std::vector<uint8_t>(24, uint8_t(i)));
        spec.sequenceCount = uint16_t(i % 16384);
        file.packet(TelemetryWriter::tavoPacket(spec));
    }
    return file.contents();
}

// GoogleTest builds a new fixture for each test, so completions and result start out empty. A test
// that imports in a loop and expects 1 each time has to reset the counter itself.
struct RunFixture : testing::Test {
    ReferenceDatabase database;
    OwnerQueue owner;
    TelemetryWriter::TemporaryDirectory directory;
    int completions = 0;
    std::optional<Model::Result> result;

    std::shared_ptr<Model> make(PacketImportSetup setup) {
        // owner.dispatch() is the model's way back to the test: what the worker posts waits in the
        // queue until the test runs it.
        return Model::make(std::move(setup), {}, {}, {}, {}, owner.dispatch());
    }
    // Copies the result into the fixture, since the callback only gets a reference, and counts the
    // calls, so that a second or an unwanted hand-over shows. It captures the fixture, which
    // outlives the models made in the tests.
    Model::Completion completion() {
        return [this](const Model::Result& r) {
            ++completions;
            result = r;
        };
    }
    std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = directory / name;
        TelemetryWriter::writeFile(path, bytes);
        return path;
    }
};

} // namespace

TEST_F(RunFixture, TheCheckRefusesWhatCannotBeImported) {
    // The last two numbers decide the gain stage and auxiliary waveform checks: TAVO 3 with 2 and
    // 3 fails the first, TAVO 4 with 3 and 2 fails the second. RUMA 5 has 1 for both and is
    // expected to report its gain stages. TAVO 8 isn't stored, so its case fails to load.
    database.store("TAVO", 3, 2, 3);
    database.store("TAVO", 4, 3, 2);
    database.store("RUMA", 5, 1, 1);
    database.store("QOR", 1);
    database.store("RUMA", 6, 3, 2);
    database.store("HEK", 1);
    database.store("Unknown", 1);
    struct Case {
        InstrumentType instrument;
        int64_t version;
        std::string title;
        // No value means an alert without a message. An empty text means a message whose wording
        // isn't fixed here, as a search for an empty string succeeds in any text.
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {InstrumentType::tavo, 3, "Incorrect TAVO Spectrometer Definition",
         "The TAVO spectrometer v.3 provides insufficent information about the instrument's gain stage setup."},
        {InstrumentType::tavo, 4, "Incorrect TAVO Spectrometer Definition",
         "The TAVO spectrometer v.4 provides insufficent information about the instrument's auxiliary waveforms."},
        {InstrumentType::ruma, 5, "Incorrect Ruma Spectrometer Definition",
         "The Ruma spectrometer v.5 provides insufficent information about the instrument's gain stage setup."},
        {InstrumentType::ruma, 6, "Incorrect Ruma Spectrometer Definition",
         "The Ruma spectrometer v.6 provides insufficent information about the instrument's auxiliary waveforms."},
        {InstrumentType::qor, 1, "QOR is not supported yet!", std::nullopt},
        {InstrumentType::hek, 1, "HEK is not supported yet!", std::nullopt},
        {InstrumentType::unknown, 1, "Unknown is not supported yet!", std::nullopt},
        {InstrumentType::tavo, 8, "Failed to load Spectrometer definitions", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + " " + std::to_string(c.version));
        auto setup = setupFor(c.instrument, c.version);
        setup.isBDSEmulator = true;
        auto model = make(setup);
        model->setSelectedTab(Model::Tab::instrument);
        TestLog::LogCapture log("PacketHandler");
        // A refusal is settled inside startImport. The queue isn't run before the checks, so the
        // alert and the log line must be there when the call returns.
        model->startImport(completion());
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, c.title);
        EXPECT_EQ(model->alert()->message.has_value(), c.message.has_value());
        if (c.message && model->alert()->message)
            EXPECT_NE(model->alert()->message->find(*c.message), std::string::npos) << *model->alert()->message;
        EXPECT_TRUE(model->presentAlert());
        EXPECT_FALSE(model->isImporting());
        EXPECT_EQ(model->selectedTab(), Model::Tab::instrument);
        EXPECT_TRUE(model->importSetup().isBDSEmulator); // a refused set-up keeps its flags
        // The refusals are logged with their texts; a definition that cannot
        // be loaded is not.
        if (!c.message)
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.title});
        else if (c.message && !c.message->empty())
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.title + ": " + *c.message});
        else
            EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(completions, 0);
}

TEST_F(RunFixture, RumaClearsTheFlagsItHasNoUseFor) {
    database.store("RUMA", 2);
    auto setup = setupFor(InstrumentType::ruma, 2);
    setup.isBDSEmulator = setup.isADP = setup.hasUmsHeader = true;
    auto model = make(setup);
    TestLog::LogCapture log("PacketHandler");
    // Clearing a flag is not a refusal: the check returns true and changes the model's own copy of
    // the set-up, logging one line for each of these two flags.
    EXPECT_TRUE(model->checkImportSetup());
    EXPECT_FALSE(model->importSetup().isBDSEmulator);
    EXPECT_FALSE(model->importSetup().isADP);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"RUMA does not use BSD emulator. Set to false.",
                                                     "RUMA does not create ADP packets. Set to false."}));
    EXPECT_FALSE(model->presentAlert());
}

TEST_F(RunFixture, AProductIsReadPastItsMetadataLineWithoutUmsHeaders) {
    const auto line = TelemetryWriter::adpMetadataLine(42);
    const auto file = write("product.dat", TelemetryWriter::adpFile(line, tavoHousekeeping(2)));
    struct Case {
        InstrumentType instrument;
        bool adp;
        int64_t skip;
        bool hasUMS;
    };
    // The skip of an ADP is one byte more than its metadata line, which takes in the byte that
    // ends the line. UMS headers are requested in all three cases, but only TAVO telemetry that
    // isn't an ADP keeps them.
    const Case cases[] = {
        {InstrumentType::tavo, true, int64_t(line.size()) + 1, false},
        {InstrumentType::tavo, false, 0, true},
        {InstrumentType::ruma, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Shardmill::description(c.instrument)) + (c.adp ? " ADP" : ""));
        auto setup = setupFor(c.instrument, 1);
        setup.isADP = c.adp;
        setup.hasUmsHeader = true;
        const auto reading = TelemetryReading::prepare(setup, file);
        EXPECT_EQ(reading.numberOfBytesToSkip, c.skip);
        EXPECT_EQ(reading.hasUMS, c.hasUMS);
        EXPECT_EQ(reading.adp.has_value(), c.adp);
    }
}

TEST_F(RunFixture, WithoutAFileTheRunEndsAtOnce) {
    database.store("TAVO", 1);
    auto model = make(setupFor(InstrumentType::tavo, 1));
    // The set-up is valid, so the status tab is shown, yet no import is left running. join() must
    // also return when there is nothing to wait for, and runPending() would bring out a completion
    // posted by mistake.
    model->startImport(completion());
    EXPECT_EQ(model->selectedTab(), Model::Tab::status);
    EXPECT_FALSE(model->isImporting());
    model->join();
    owner.runPending();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(model->presentAlert());
}

TEST_F(RunFixture, AnImportHandsOverItsPacketsOnce) {
    database.store("TAVO", 1);
    struct Case {
        bool adp, ums;
    };
    for (const auto c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.adp);
        completions = 0;
        const auto telemetry = tavoHousekeeping(40);
        // Both files hold the same 40 packets. Their names have two dots, and the expected project
        // names are "product" and "plain": the name ends at the first dot, where removing just the
        // last extension would leave "product.run".
        const auto file =
            write(c.adp ? "product.run.dat" : "plain.run.dat",
                  c.adp ? TelemetryWriter::adpFile(TelemetryWriter::adpMetadataLine(42), telemetry) : telemetry);
        auto setup = setupFor(InstrumentType::tavo, 1);
        setup.isADP = c.adp;
        setup.hasUmsHeader = c.ums; // an ADP is read without UMS headers
        auto model = make(setup);
        model->setSourceFile(file);
        ASSERT_TRUE(model->canImport());
        std::vector<std::string> lines;
        auto subscription = model->reportSubject.sink([&](const std::string& line) { lines.push_back(line); });
        size_t linesBeforeCompletion = 0;
        // Notes how many lines had arrived when the completion ran; equality with the final number
        // further down proves that no line came later.
        model->startImport([&](Model::Result& r) {
            linesBeforeCompletion = lines.size();
            completion()(r);
        });
        // The end of the run has to pass through the owner queue, which hasn't been run yet, so
        // this holds however quickly the worker finishes.
        EXPECT_TRUE(model->isImporting());
        EXPECT_EQ(model->selectedTab(), Model::Tab::status);
        owner.runUntil([&] { return !model->isImporting(); });
        model->join();
        owner.runPending();
        ASSERT_EQ(completions, 1);
        EXPECT_EQ(result->packets.size(), 40u);
        EXPECT_EQ(result->setup.projectName, c.adp ? "product" : "plain");
        EXPECT_EQ(result->adp.has_value(), c.adp);
        if (c.adp) EXPECT_EQ(result->adp->aid, 42);
        EXPECT_TRUE(result->catalogs.empty());
        EXPECT_EQ(model->packets().size(), 40u);
        EXPECT_FALSE(model->rawDataSource());
        EXPECT_FALSE(model->presentAlert());
        EXPECT_EQ(model->importProgress(), 1.0);
        // Every packet's line, in order, and all of them before the completion.
        std::vector<std::string> extracted;
        // Keeps the part before the colon, "Extracted #7" for the seventh packet, and drops the
        // details after it, so that numbering and order can be compared exactly.
        for (const auto& line : lines)
            if (line.starts_with("Extracted #")) extracted.push_back(line.substr(0, line.find(':')));
        ASSERT_EQ(extracted.size(), 40u);
        for (size_t i = 0; i < extracted.size(); ++i)
            EXPECT_EQ(extracted[i], "Extracted #" + std::to_string(i + 1));
        EXPECT_EQ(linesBeforeCompletion, lines.size());
    }
}

TEST_F(RunFixture, TheResultHoldsTheAssembledEventsAndTheProgressRisesToTheWhole) {
    database.store("TAVO", 1);
    TelemetryWriter::TelemetryFile file;
    TelemetryWriter::TavoSampleMission mission;
    mission.append(file, 1800);
    ASSERT_GT(mission.eventsWritten(), 5u);
    auto model = make(setupFor(InstrumentType::tavo, 1));
    model->setSourceFile(write("mission.tlm", file.contents()));
    std::vector<double> shown;
    auto observation = model->objectWillChange.sink([&](const Model::Property& property) {
        // Announced before the change: the value is read once it is made.
        if (property == Model::Property::importProgress)
            owner.dispatch()([&, weak = std::weak_ptr<Model>(model)] {
                // The queued call holds the model weakly: one that is still waiting doesn't keep
                // the model alive and finds nothing once it is gone.
                if (auto m = weak.lock()) shown.push_back(m->importProgress());
            });
    });
    model->startImport(completion());
    owner.runUntil([&] { return !model->isImporting(); });
    model->join();
    owner.runPending();
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(result->events.size(), mission.eventsWritten());
    EXPECT_EQ(model->events().size(), mission.eventsWritten());
    ASSERT_GT(shown.size(), 2u);
    EXPECT_EQ(shown.front(), 0.0);
    EXPECT_EQ(shown.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST_F(RunFixture, AFailedRunKeepsTheEarlierResultAndTheNextStartsAfresh) {
    database.store("TAVO", 1);
    auto model = make(setupFor(InstrumentType::tavo, 1));
    // One import on the shared model. The earlier alert is dismissed first, so an alert seen
    // afterwards belongs to this run. With removeFirst the file exists while it is chosen and
    // canImport is asked, and disappears just before the start, which moves the failure into the
    // run itself.
    auto run = [&](const std::filesystem::path& file, bool removeFirst = false) {
        model->setSourceFile(file);
        ASSERT_TRUE(model->canImport());
        if (removeFirst) std::filesystem::remove(file);
        model->dismissAlert();
        model->startImport(completion());
        owner.runUntil([&] { return !model->isImporting(); });
        model->join();
        owner.runPending();
    };
    TelemetryWriter::TelemetryFile mission;
    TelemetryWriter::TavoSampleMission writer;
    writer.append(mission, 700); // one whole event
    run(write("first.tlm", mission.contents()));
    ASSERT_EQ(completions, 1);
    const auto packets = model->packets().size();
    const auto events = model->events().size();
    ASSERT_GT(events, 0u);

    // Whole packets, then an event whose second packet fails its check, and
    // a file that has gone by the time the run starts.
    TelemetryWriter::TelemetryFile damaged(mission);
    TelemetryWriter::TavoEventSpec event;
    event.channels = TelemetryWriter::tavoTestChannels(event.header, 2);
    auto eventPackets = TelemetryWriter::tavoEventPackets(event);
    // Flipping one bit in the last byte of the second packet is enough; the first packet of the
    // event stays good.
    eventPackets[1].back() ^= 0x01;
    for (const auto& packet : eventPackets)
        damaged.packet(packet);
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone);
        run(write("second.tlm", damaged.contents()), gone);
        EXPECT_EQ(completions, 1);
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, "Failed to import CCSDS data!");
        EXPECT_FALSE(model->isImporting());
        EXPECT_EQ(model->packets().size(), packets);
        EXPECT_EQ(model->events().size(), events);
        EXPECT_EQ(model->importSetup().projectName, "first");
    }

    // The next run starts from 0 whatever the failed one left.
    std::vector<double> shown;
    // Subscribed only now, after the failed runs, so the first value noted belongs to the third
    // import: a 0 there shows that the progress was reset.
    auto observation = model->objectWillChange.sink([&](const Model::Property& property) {
        if (property == Model::Property::importProgress)
            owner.dispatch()([&] { shown.push_back(model->importProgress()); });
    });
    run(write("third.tlm", mission.contents()));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(result->setup.projectName, "third");
    EXPECT_EQ(result->packets.size(), packets);
    EXPECT_EQ(result->events.size(), events);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0.0);
    EXPECT_EQ(shown.back(), 1.0);
}

TEST_F(RunFixture, AFailedReadIsShownAndEndsTheImport) {
    database.store("TAVO", 1);
    const auto file = write("noproduct.dat", tavoHousekeeping(3)); // no metadata line
    auto setup = setupFor(InstrumentType::tavo, 1);
    setup.isADP = true;
    auto model = make(setup);
    model->setSourceFile(file);
    TestLog::LogCapture log("PacketHandler");
    model->startImport(completion());
    model->join();
    owner.runPending();
    EXPECT_FALSE(model->isImporting());
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Failed to import CCSDS data!");
    EXPECT_TRUE(model->alert()->message);
    EXPECT_TRUE(model->presentAlert());
    EXPECT_FALSE(model->rawDataSource());
    EXPECT_EQ(log.lines().size(), 1u);
    // Without access to the file there is nothing to import until it is chosen again.
    EXPECT_FALSE(model->canImport());
    model->dismissAlert();
    // Nothing is wrong with the telemetry: read without the ADP flag, the same file imports, and
    // the counter rises for the first time.
    model->setIsADP(false);
    model->setSourceFile(file);
    ASSERT_TRUE(model->canImport());
    model->startImport(completion());
    owner.runUntil([&] { return !model->isImporting(); });
    model->join();
    owner.runPending();
    EXPECT_EQ(completions, 1);
}

TEST_F(RunFixture, ACancelledImportHandsOverNothing) {
    database.store("TAVO", 1);
    const auto file = write("large.dat", tavoHousekeeping(20000));
    auto model = make(setupFor(InstrumentType::tavo, 1));
    model->setSourceFile(file);
    model->startImport(completion());
    ASSERT_TRUE(model->isImporting());
    // Cancelling takes effect on the owner's side at once, without waiting for the worker. The
    // checks therefore don't depend on how many of the 20000 packets have been read; a result that
    // arrives afterwards must not reach packets() or the completion.
    model->cancelImport();
    EXPECT_FALSE(model->isImporting());
    EXPECT_FALSE(model->rawDataSource());
    // The read ends; what it hands back is dropped.
    model->join();
    owner.runPending();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(model->packets().empty());
    EXPECT_FALSE(model->presentAlert());
}

namespace {

PacketImportSetup socketSetup(std::optional<std::string> onSite, std::optional<std::string> offSite, int64_t port,
                              bool isOnSite = true) {
    auto setup = setupFor(InstrumentType::tavo, 1);
    setup.source = PacketImportSetup::Source::socket;
    // SocketDefinition takes the off-site address before the on-site one, the reverse of this
    // function's parameters. Both are optional strings, so a swap would compile and quietly
    // connect to the wrong address.
    setup.socket = SocketDefinition{"Feed", std::move(offSite), std::move(onSite), port};
    setup.isOnSite = isOnSite;
    return setup;
}

std::vector<std::vector<uint8_t>> bytesOf(const std::vector<Shardmill::PacketPointer>& packets) {
    std::vector<std::vector<uint8_t>> bytes;
    for (const auto& packet : packets)
        bytes.emplace_back(packet->data().begin(), packet->data().end());
    return bytes;
}

} // namespace

TEST_F(RunFixture, ASocketImportReadsWhatTheFileImportReadsFromTheChosenAddress) {
    database.store("TAVO", 1);
    const auto telemetry = tavoHousekeeping(40);
    auto fileModel = make(setupFor(InstrumentType::tavo, 1));
    fileModel->setSourceFile(write("feed.dat", telemetry));
    fileModel->startImport(completion());
    owner.runUntil([&] { return !fileModel->isImporting(); });
    fileModel->join();
    ASSERT_EQ(completions, 1);
    const auto expected = bytesOf(result->packets);
    ASSERT_EQ(expected.size(), 40u);

    // A host name with spaces can't be resolved, so an attempt to connect to the address that
    // wasn't chosen would fail the case.
    const std::string unresolvable = "no such host.invalid";
    struct Case {
        std::optional<std::string> onSite, offSite;
        bool isOnSite;
    };
    const Case cases[] = {
        {"127.0.0.1", unresolvable, true},
        {unresolvable, "127.0.0.1", false},
        {std::nullopt, "127.0.0.1", true}, // the other address when the chosen one is missing
        {"127.0.0.1", "", false},          // or empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onSite.value_or("none") + " / " + c.offSite.value_or("none") + (c.isOnSite ? " on" : " off"));
        completions = 0;
        result.reset();
        // Each case gets a server of its own, whose port goes into the set-up. It is declared
        // before the model and so is destroyed after it.
        Network::LoopbackServer server(telemetry);
        auto model = make(socketSetup(c.onSite, c.offSite, server.port(), c.isOnSite));
        model->loadInstrumentVersions();
        ASSERT_TRUE(model->canImport()); // no file to choose
        model->startImport(completion());
        ASSERT_TRUE(model->isImporting());
        owner.runUntil([&] { return !model->isImporting(); });
        model->join();
        owner.runPending();
        ASSERT_FALSE(model->presentAlert()) << model->alert()->message.value_or("");
        ASSERT_EQ(completions, 1);
        EXPECT_EQ(bytesOf(result->packets), expected);
        // A file import takes the project name from the file name; a socket has none to give.
        EXPECT_EQ(result->setup.projectName, "");
        EXPECT_EQ(result->setup.socket, model->importSetup().socket);
        EXPECT_EQ(model->importProgress(), 1.0);
    }
}

TEST_F(RunFixture, ASocketWithoutAnAddressOrATcpPortIsRefused) {
    database.store("TAVO", 1);
    struct Case {
        std::optional<PacketImportSetup> setup;
        std::string message;
    };
    auto noSocket = socketSetup("h", "h", 1);
    noSocket.socket.reset();
    // Empty addresses are treated like missing ones. The port is passed as a 64-bit number, so
    // values out of range reach the check as they are: cut down to 16 bits, 65536 would turn into
    // 0 and -1 into 65535, a valid port.
    const Case cases[] = {
        {noSocket, "No socket has been chosen to import from."},
        {socketSetup(std::nullopt, std::nullopt, 5000), "The socket \"Feed\" has no address."},
        {socketSetup("", "", 5000), "The socket \"Feed\" has no address."},
        {socketSetup("127.0.0.1", std::nullopt, 0), "The port 0 of the socket \"Feed\" is not between 1 and 65535."},
        {socketSetup("127.0.0.1", std::nullopt, 65536),
         "The port 65536 of the socket \"Feed\" is not between 1 and 65535."},
        {socketSetup("127.0.0.1", std::nullopt, -1), "The port -1 of the socket \"Feed\" is not between 1 and 65535."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto model = make(*c.setup);
        TestLog::LogCapture log("PacketHandler");
        model->startImport(completion());
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, "Invalid CCSDS socket");
        EXPECT_EQ(model->alert()->message, c.message);
        EXPECT_TRUE(model->presentAlert());
        EXPECT_FALSE(model->isImporting());
        EXPECT_EQ(model->selectedTab(), Model::Tab::packets);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Invalid CCSDS socket: " + c.message});
    }
    EXPECT_EQ(completions, 0);
}

TEST_F(RunFixture, ARefusedConnectionIsShownAndAServerThatStopsMidPacketKeepsTheWholeOnes) {
    database.store("TAVO", 1);
    {
        const uint16_t port = Network::LoopbackServer::closedPort();
        auto model = make(socketSetup("127.0.0.1", std::nullopt, port));
        // The set-up is valid, so this failure, unlike the refusals above, arises in the run and
        // reaches the model through the queue.
        model->startImport(completion());
        owner.runUntil([&] { return !model->isImporting(); });
        model->join();
        owner.runPending();
        EXPECT_EQ(completions, 0);
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, "Failed to import CCSDS data!");
        EXPECT_EQ(model->alert()->message,
                  "Failed to access URL resource: 127.0.0.1:" + std::to_string(port) + ": Connection refused");
    }
    {
        auto telemetry = tavoHousekeeping(3);
        const auto next = tavoHousekeeping(4);
        // Taken before the insert, which changes telemetry.size(). For packets of s bytes it is
        // 3s, next has 4s, and the bytes from 3s up to 3s + s/2 are added.
        const auto whole = telemetry.size();
        // The first half of the fourth packet.
        telemetry.insert(telemetry.end(), next.begin() + long(whole),
                         next.begin() + long(whole + (next.size() - whole) / 2));
        Network::LoopbackServer server(telemetry);
        auto model = make(socketSetup("127.0.0.1", std::nullopt, server.port()));
        std::vector<std::string> lines;
        auto subscription = model->reportSubject.sink([&](const std::string& line) { lines.push_back(line); });
        model->startImport(completion());
        owner.runUntil([&] { return !model->isImporting(); });
        model->join();
        owner.runPending();
        EXPECT_FALSE(model->presentAlert());
        ASSERT_EQ(completions, 1);
        // The three whole packets count as a successful import; the cut fourth is reported in a
        // line, not as an alert.
        EXPECT_EQ(result->packets.size(), 3u);
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& line) {
                                   return line.starts_with("Incomplete packet after #3 at the end of the stream");
                               }),
                  lines.end());
    }
}

TEST_F(RunFixture, CancellingASocketImportEndsItsWaitForTheServer) {
    database.store("TAVO", 1);
    const auto telemetry = tavoHousekeeping(4);
    // Half of four equal packets is two whole ones, so report lines do arrive before the server
    // stops sending. The rest is never released in this test: if cancelling didn't break off the
    // wait, join() would hang.
    Network::LoopbackServer server(telemetry, telemetry.size() / 2); // holds the rest back
    auto model = make(socketSetup("127.0.0.1", std::nullopt, server.port()));
    std::vector<std::string> lines;
    auto subscription = model->reportSubject.sink([&](const std::string& line) { lines.push_back(line); });
    model->startImport(completion());
    // Cancelled while the read waits for the rest: the worker ends (join returns) and nothing is handed over.
    owner.runUntil([&] { return !lines.empty(); });
    model->cancelImport();
    model->join();
    owner.runPending();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(model->isImporting());
    EXPECT_FALSE(model->presentAlert());
}

TEST_F(RunFixture, ReportLinesOfAStreamThatPausesAreShownWhileItWaits) {
    database.store("TAVO", 1);
    const auto telemetry = tavoHousekeeping(20);
    const size_t packetSize = telemetry.size() / 20;
    // Ten whole packets, then the stream waits.
    Network::LoopbackServer server(telemetry, packetSize * 10 + 3);
    auto model = make(socketSetup("127.0.0.1", std::nullopt, server.port()));
    size_t extracted = 0;
    auto subscription = model->reportSubject.sink([&](const std::string& line) {
        if (line.starts_with("Extracted #")) ++extracted;
    });
    model->startImport(completion());
    // Every line of what has come reaches the owner while the stream waits;
    // the deadline only ends a wait that would otherwise never end.
    EXPECT_TRUE(owner.runUntil([&] { return extracted == 10; },
                               std::chrono::steady_clock::now() + std::chrono::seconds(30)))
        << extracted << " of 10 lines";
    server.release();
    owner.runUntil([&] { return !model->isImporting(); });
    model->join();
    owner.runPending();
    EXPECT_EQ(extracted, 20u);
    EXPECT_EQ(completions, 1);
}
