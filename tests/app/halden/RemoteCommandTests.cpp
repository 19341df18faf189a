// `corvale remote query` and `corvale remote upload` run as the built
// program against the loopback server, with the desktop application's
// settings file written by the application's own store and the passwords in
// the private keyring.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HubTestSupport.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "StorePackets.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "app/import/HaldenPacketDTO+Packet.hpp"
#include "app/ui/application/QSettingsStore.hpp"

using namespace HubTests;
namespace fs = std::filesystem;

namespace {

// What one run of the program left behind. The status stays -1 unless the process ended by itself,
// so a crash by signal matches neither the 0 nor the 1 the tests expect.
struct Outcome {
    int status = -1;
    std::string output;
};

// Each test writes the settings first, then prepares the server's answers, then runs the program
// as a separate process. The two sides share only files under `directory`, the loopback server and
// the keyring, so the settings must be complete on disk before the program starts.
class RemoteCommand : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        fs::create_directories(home());
    }
    fs::path home() const { return directory.path() / "home"; }
    // The application's settings file with `accounts`, `current` selected.
    void writeSettings(const std::vector<std::shared_ptr<AccountData>>& accounts, std::optional<Support::UUID> current) {
        // Store and manager are local to this call, so neither is still open when the program
        // reads the same file. A second call in one test replaces both settings.
        auto file = std::make_shared<Corvale::QSettingsStore>(QString::fromStdString((home() / "Corvale.ini").string()));
        Corvale::PreferenceManager manager(file);
        manager.set(Corvale::Preferences::accounts, accounts);
        manager.set(Corvale::Preferences::currentAccount, current);
    }
    // The shell splits `arguments` as they stand, so callers put single quotes around paths
    // themselves.
    Outcome corvale(const std::string& arguments) const {
        const auto log = directory.path() / "output.txt";
        // The assignment in front of the program's name sets the variable for that one process and
        // leaves the test's own environment alone. Standard error is joined to standard output
        // after the redirection, so both land in the log; each run overwrites the log of the run
        // before.
        const std::string command = "CORVALE_HOME='" + home().string() + "' '" + CORVALE_CLI + "' " + arguments +
                                    " > '" + log.string() + "' 2>&1";
        Outcome run;
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code: on Linux an exit with 1 arrives as
        // 256, so it must be unpacked before it is compared.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        return run;
    }
    // The records of `count` Tavo housekeeping packets as the service sends them.
    static std::string records(size_t count) {
        std::vector<HaldenModels::HaldenPacketDTO> list;
        for (size_t i = 0; i < count; ++i) {
            // Packet i gets the time 5000 + i and the sequence i, and its record is dated i
            // seconds after 1.7e9. No two records of a page are alike.
            const auto packet = StorePackets::tavo(Shardmill::TavoPacketType::status,
                                                   {uint32_t(5000 + i), 0, uint16_t(i)});
            auto record = Corvale::haldenPacketDTO(*packet, Support::Date::fromTimeIntervalSince1970(1.7e9 + double(i)),
                                                   std::nullopt, 5, HaldenModels::CompressionAlgorithm::zlib);
            // Ordered identifiers start at 1, not 0: records(12) carries 1 to 12.
            record.orderedID = int64_t(i + 1);
            list.push_back(std::move(record));
        }
        Support::JSONEncoder encoder;
        // The encoder has to write dates in the form the program decodes, milliseconds: the first
        // record's date, 1.7e9 seconds, goes out as 1700000000000.
        encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
        return encoder.encode(list);
    }

    // Holds the home folder, the log and the documents the tests write, so it has to live as long
    // as the fixture.
    TelemetryWriter::TemporaryDirectory directory;
};

} // namespace

// The whole round trip: a query creates the document, a second process reads it, and a third
// uploads it. Each step asserts its exit status first, because the next one needs the file it
// left.
TEST_F(RemoteCommand, QueriesIntoADocumentAndUploadsIt) {
    const auto account = serverAccount(server.password);
    writeSettings({account}, account->id());
    // The announced count and the number of records in the only page agree, so the download can
    // finish.
    server.setPacketCount(200, "12");
    server.setPacketPages({{200, records(12)}});
    // With no answers listed, every insert is accepted, as the success of the upload below shows.
    server.setInsertAnswers({});
    const auto document = (directory.path() / "queried.corvale").string();
    const auto query = corvale("remote query --instrument tavo --aid 5 -o '" + document + "'");
    ASSERT_EQ(query.status, 0) << query.output;
    EXPECT_NE(query.output.find("Finished download of query results."), std::string::npos) << query.output;
    const auto info = corvale("project info '" + document + "'");
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Packets: 12\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Instrument: TAVO"), std::string::npos) << info.output;

    const auto upload = corvale("remote upload '" + document + "' --compression lz4");
    ASSERT_EQ(upload.status, 0) << upload.output;
    // Twelve packets make twelve requests: packets are inserted one at a time, not in a batch.
    EXPECT_EQ(server.insertRequests(), 12);
    EXPECT_NE(upload.output.find("Will upload 12 packets..."), std::string::npos) << upload.output;
    EXPECT_NE(upload.output.find("Uploading: 100%"), std::string::npos) << upload.output;
    EXPECT_NE(upload.output.find("Uploaded 12 packets to database"), std::string::npos) << upload.output;
    // The password never reaches the output.
    EXPECT_EQ(query.output.find(server.password), std::string::npos);
    EXPECT_EQ(upload.output.find(server.password), std::string::npos);
}

// The current account would work; the refused one is named with --account. The failure therefore
// also shows that the option wins over the stored current account.
TEST_F(RemoteCommand, ARefusedTokenEndsWithNoDocument) {
    const auto refused = serverAccount("not the password");
    const auto good = serverAccount(server.password);
    writeSettings({refused, good}, good->id());
    server.setPacketCount(200, "1");
    server.setPacketPages({{200, records(1)}});
    server.setInsertAnswers({});
    const auto document = (directory.path() / "refused.corvale").string();
    const auto query =
        corvale("remote query --instrument tavo -o '" + document + "' --account " + refused->id().uuidString());
    EXPECT_EQ(query.status, 1) << query.output;
    EXPECT_NE(query.output.find("corvale: the query failed: "), std::string::npos) << query.output;
    // A failed query must not leave an empty or partial document that could later pass for a
    // result.
    EXPECT_FALSE(fs::exists(document));
    const auto upload = corvale("remote upload '" + document + "' --account " + refused->id().uuidString());
    EXPECT_EQ(upload.status, 1) << upload.output;
    // Without any current account the command says so.
    writeSettings({good}, std::nullopt);
    // The good account is still in the list, but none is selected. The program does not fall back
    // to the only account it has; it stops with a message.
    const auto none = corvale("remote query --instrument qor -o '" + document + "'");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("no current account"), std::string::npos) << none.output;
    // Counted over the whole test: the failed upload sent no packet either.
    EXPECT_EQ(server.insertRequests(), 0);
}

TEST_F(RemoteCommand, SendsTheChosenFilterAndFailsWhenPacketsAreRefused) {
    const auto account = serverAccount(server.password);
    writeSettings({account}, account->id());
    server.setPacketCount(200, "3");
    server.setPacketPages({{200, records(3)}});
    const auto document = (directory.path() / "day.corvale").string();
    // The two bounds use different notations on purpose of coverage: a year with day of year, and
    // an ISO date. Day 001 of 2024 must come out as 2024-01-01T00:00:00Z in the filter.
    const auto query = corvale("remote query --instrument tavo --aid 26 --from 2024-001/00:00:00 --to "
                               "2024-01-02T00:00:00Z -o '" + document + "'");
    ASSERT_EQ(query.status, 0) << query.output;
    const auto sent = server.packetQueries();
    // Downloading three records takes two packet queries, and a filter found in either of them
    // must hold all three conditions.
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& items : sent)
        for (const auto& [key, value] : items)
            if (key == "filter") {
                // These are searches in the raw JSON text, so the order of the keys and the
                // absence of spaces matter as well as the values.
                EXPECT_NE(value.find(R"("field":"datasetIdentifier","operator":0,"value":"26")"), std::string::npos);
                EXPECT_NE(value.find(R"("operator":2,"value":"2024-01-01T00:00:00Z")"), std::string::npos);
                EXPECT_NE(value.find(R"("operator":4,"value":"2024-01-02T00:00:00Z")"), std::string::npos);
            }
    // One packet answered 500: the others are sent, the report names it,
    // and the command does not claim success.
    server.setInsertAnswers({{2, 500}});
    const auto upload = corvale("remote upload '" + document + "'");
    EXPECT_EQ(upload.status, 1) << upload.output;
    // Three requests for three packets: the failure does not stop the run, and the refused packet
    // is not sent again. That leaves 3 - 1 = 2 uploaded, the number the report gives, while the
    // exit status is still 1.
    EXPECT_EQ(server.insertRequests(), 3);
    EXPECT_NE(upload.output.find("failed with status Internal Server Error"), std::string::npos) << upload.output;
    EXPECT_NE(upload.output.find("Uploaded 2 packets to database"), std::string::npos) << upload.output;
    EXPECT_NE(upload.output.find("corvale: the database refused 1 of 3 packets"), std::string::npos) << upload.output;
}
