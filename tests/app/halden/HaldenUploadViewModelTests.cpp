// The upload of a project's packets against the loopback server's insert
// route: the records, the report and the progress in answer order, failure
// answers, a dropped connection, the limit of requests in flight, packets
// without a UTC date, a change of the current account, and a connection
// check whose account and AID arrive together.

#include <cmath>

#include "HubTestSupport.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "StorePackets.hpp"
#include "app/halden/HaldenDecoder.hpp"
#include "app/halden/HaldenUploadViewModel.hpp"
#include "app/project/Project.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

#include <nlohmann/json.hpp>

using namespace HubTests;
using Corvale::HaldenUploadViewModel;
using Status = HaldenUploadViewModel::Status;

namespace {

// A project of `count` housekeeping packets of the instrument, one second
// apart, on a clock whose epoch is known unless `withEpoch` is false.
std::shared_ptr<Corvale::Project> project(const std::string& family, size_t count,
                                          std::optional<int64_t> dataSet = std::nullopt, bool withEpoch = true) {
    auto made = std::make_shared<Corvale::Project>();
    made->spectrometerFamily.write(family);
    // Without a data set the identifier stays empty, which the model of a TAVO project turns into
    // -1.
    made->datasetIdentifier.write(dataSet);
    // Without the epoch a TAVO time has no UTC date, and the upload must then refuse to start.
    if (withEpoch) made->instrumentClockEpoch.write(Support::Date::fromTimeIntervalSince1970(1.6e9));
    const bool qor = family == "QOR";
    auto store = std::make_shared<PacketHandler::PacketData>(qor ? Shardmill::InstrumentType::qor
                                                                 : Shardmill::InstrumentType::tavo);
    std::vector<Shardmill::PacketPointer> packets;
    for (size_t i = 0; i < count; ++i) {
        const StorePackets::Timing timing{uint32_t(1000 + i), 0, uint16_t(i)};
        packets.push_back(qor ? StorePackets::qor(Shardmill::QORPacketType::hk, timing)
                              : StorePackets::tavo(Shardmill::TavoPacketType::status, timing));
    }
    store->setPackets(std::move(packets));
    made->packetData.write(store);
    return made;
}

// Each test starts with one account whose password is stored and which is current in the hub.
// Tests that need another account, or want to watch the first connection check, build their own
// hub or model instead of using these.
class Upload : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        account = serverAccount(server.password);
        hub = hubWith({account}, account->id());
        server.setInsertAnswers({});
    }
    std::unique_ptr<HaldenUploadViewModel> model(std::shared_ptr<Corvale::Project> of) {
        auto made = std::make_unique<HaldenUploadViewModel>(std::move(of), *settings, *hub);
        made->setFinishPause(std::chrono::milliseconds(0));
        // The check has ended when this call returns, so a test can read the account and the
        // identifier straight away.
        made->checkConnection();
        return made;
    }

    std::shared_ptr<AccountData> account;
    std::shared_ptr<Corvale::AppHalden> hub;
};

// Splits at each newline and keeps empty lines. "\n a" gives "" and " a", and an empty report
// gives one empty line, so the result has at least one element and back() may be called on it.
std::vector<std::string> lines(const std::string& report) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start <= report.size()) {
        // find() returns npos when no newline is left. That is the largest size_t, so min() turns
        // it into the end of the text and the last line is kept.
        const size_t end = std::min(report.find('\n', start), report.size());
        found.push_back(report.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

} // namespace

TEST_F(Upload, PostsEveryPacketAndReportsInAnswerOrder) {
    struct Case {
        const char* name;
        std::string family;
        size_t packets;
        std::optional<int64_t> dataSet;
        std::map<int, int> statuses;
        int64_t identifier;                           // after the connection check
        // Empty means that no record may carry an identifier: the key is either absent or null.
        std::optional<int64_t> recorded;              // every record's "datasetIdentifier"
        std::vector<std::string> tail;                // the report's last lines
        // Percentages rounded to whole numbers, one for each answer: 1 of 8 is 12.5 and shows as
        // 13, 3 of 8 is 37.5 and shows as 38. A failed answer counts too, so three packets with
        // one failure still go 33, 67, 100.
        std::vector<double> progress;
    };
    const Case cases[] = {
        {"an empty store", "TAVO", 0, 7, {}, 7, 7, {" Will upload 0 packets...", " Uploaded 0 packets to database"}, {}},
        {"Tavo without an identifier", "TAVO", 2, std::nullopt, {}, -1, std::nullopt,
         {" Will upload 2 packets...", " Uploaded 2 packets to database"}, {50, 100}},
        {"eight answers", "TAVO", 8, 3, {}, 3, 3, {" Uploaded 8 packets to database"},
         {13, 25, 38, 50, 63, 75, 88, 100}},
        {"one of three answered 500", "TAVO", 3, 3, {{2, 500}}, 3, 3,
         {" Will upload 3 packets...", "  upload of packet #? failed with status Internal Server Error",
          " Uploaded 2 packets to database"},
         {33, 67, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server of its own for each case, so the request counts and the numbering of the
        // planned failures start afresh.
        HaldenQueryTests::TestServer fresh;
        const auto on = AccountData::make(Support::UUID(), fresh.user, "127.0.0.1", fresh.port());
        HaldenUI::setPassword(*on, fresh.password);
        hub->setAccounts({on});
        hub->setCurrentAccount(on->id());
        fresh.setInsertAnswers(c.statuses);
        auto upload = model(project(c.family, c.packets, c.dataSet));
        EXPECT_EQ(upload->dataSetIdentifier(), c.identifier);
        std::vector<double> progress;
        auto subscription = upload->changes().sink([&](const std::monostate&) {
            const double now = upload->progress();
            // Several notices can come with the same progress. Only changes are kept, and the
            // starting 0 is left out, so an empty store gives an empty list.
            if (now != 0 && (progress.empty() || progress.back() != now)) progress.push_back(now);
        });
        upload->upload({});
        // upload() returns after the last answer. The subscription ends before the list is read
        // because its callback writes to that same local list.
        subscription.cancel();
        // An insert answered with 500 is reported and left out of the uploaded total, but the
        // upload still counts as finished.
        EXPECT_EQ(upload->status(), Status::finished);
        EXPECT_EQ(fresh.insertRequests(), int(c.packets));
        const auto report = lines(upload->report());
        // The three extra lines are the empty one and the two connection lines. This has to be an
        // ASSERT, as the indexes and the iterator arithmetic below need that many lines.
        ASSERT_GE(report.size(), c.tail.size() + 3);
        EXPECT_EQ(report[0], "");
        EXPECT_EQ(report[1], " Connected with account " + hub->description());
        EXPECT_EQ(report[2], " Connected to database " + hub->description());
        // The number of a failed packet is the count of answers so far, which
        // depends on the order in which the answers arrive.
        std::vector<std::string> tail(report.end() - long(c.tail.size()), report.end());
        // Replaces the one character after the hash, so "#2" becomes "#?". One digit is enough
        // because the case with a failure has only three answers.
        for (auto& line : tail)
            if (const auto hash = line.find('#'); hash != std::string::npos && hash + 1 < line.size())
                line[hash + 1] = '?';
        EXPECT_EQ(tail, c.tail);
        EXPECT_EQ(progress, c.progress);
        // The bodies are checked in whatever order they arrived. The fallback values -99 and -1
        // match no expected value, so a missing key fails the comparison.
        for (const auto& body : fresh.insertBodies()) {
            const auto json = nlohmann::json::parse(body);
            if (c.recorded)
                EXPECT_EQ(json.value("datasetIdentifier", int64_t(-99)), *c.recorded);
            else
                EXPECT_FALSE(json.contains("datasetIdentifier") && !json["datasetIdentifier"].is_null());
            EXPECT_EQ(json.value("compression", -1), 2); // zlib, the setting's default
        }
        // TearDown() deletes only the passwords stored through serverAccount(), and this account
        // was made directly.
        HaldenUI::deletePassword(*on);
    }
}

TEST_F(Upload, QorKeepsItsIdentifierAndNeedsItsClockKernels) {
    // Qor times become dates through SPICE only: without its kernels no
    // packet is sent with a made-up time.
    auto upload = model(project("QOR", 2, 99));
    // The 99 of the project is not taken over for QOR: the identifier is 0.
    EXPECT_EQ(upload->dataSetIdentifier(), 0);
    EXPECT_THROW(upload->upload({}), HaldenQuery::HaldenQueryError);
    EXPECT_EQ(server.insertRequests(), 0);
}

TEST_F(Upload, KeepsAtMostSixteenRequestsInFlight) {
    // Far more packets than may be in flight, so the limit is really put under load.
    auto upload = model(project("TAVO", 300, 1));
    upload->upload({});
    EXPECT_EQ(server.insertRequests(), 300);
    EXPECT_LE(server.insertsInFlightAtMost(), int(HaldenUploadViewModel::maximumInFlight));
    // An upload that sent one packet after another would also pass the upper bound; this shows
    // that requests do overlap.
    EXPECT_GT(server.insertsInFlightAtMost(), 1);
}

TEST_F(Upload, EndsWithTheErrorOfABrokenConnection) {
    // The second argument makes the server break a connection during the upload. Unlike an answer
    // of 500, which is only reported, this ends the whole upload with an error.
    server.setInsertAnswers({}, 3);
    auto upload = model(project("TAVO", 40, 1));
    EXPECT_THROW(upload->upload({}), HaldenQuery::URLError);
    EXPECT_EQ(upload->status(), Status::settingUp);
    const auto report = lines(upload->report());
    // How many packets were done by then depends on the requests in flight, so only the words
    // around that number are compared.
    EXPECT_TRUE(report.back().starts_with(" Upload stopped after ")) << report.back();
    EXPECT_NE(report.back().find(" of 40 packets: "), std::string::npos) << report.back();
    // The rest were stopped: far fewer than all were sent.
    EXPECT_LT(server.insertRequests(), 40);
}

TEST_F(Upload, StopsBeforeSendingWhenATimeHasNoDate) {
    auto upload = model(project("TAVO", 5, 1, false));
    // Caught by hand instead of with EXPECT_THROW because the message matters: it has to name the
    // packet whose time has no date.
    try {
        upload->upload({});
        ADD_FAILURE() << "no failure";
    } catch (const HaldenQuery::HaldenQueryError& e) {
        EXPECT_NE(std::string(e.what()).find("packet 1 (APID"), std::string::npos) << e.what();
    }
    EXPECT_EQ(upload->status(), Status::settingUp);
    EXPECT_EQ(server.insertRequests(), 0);
    EXPECT_EQ(server.tokenRequests(), 1); // the connection check's only
}

TEST_F(Upload, FollowsTheCurrentAccount) {
    HaldenQueryTests::TestServer other;
    // Set before the account is made from it. The different name lets the report show which server
    // was used.
    other.user = "bob";
    other.setInsertAnswers({});
    const auto second = AccountData::make(Support::UUID(), other.user, "127.0.0.1", other.port());
    HaldenUI::setPassword(*second, other.password);
    hub->setAccounts({account, second});
    auto upload = model(project("TAVO", 2, 1));
    hub->setCurrentAccount(second->id());
    // This model does not observe the settings, so the change of account reaches it only through a
    // new check.
    upload->checkConnection();
    EXPECT_EQ(upload->databaseInfo(), hub->description());
    upload->upload({});
    EXPECT_EQ(other.insertRequests(), 2);
    EXPECT_EQ(server.insertRequests(), 0);
    EXPECT_NE(upload->report().find("Connected to database bob@"), std::string::npos) << upload->report();
    HaldenUI::deletePassword(*second);
}

TEST_F(Upload, WithoutAUsableAccountShowsNotConnected) {
    hub->setCurrentAccount(std::nullopt);
    auto upload = model(project("TAVO", 2, 1));
    EXPECT_FALSE(upload->canUpload());
    EXPECT_EQ(upload->databaseInfo(), "Not Connected");
    // The upload refuses by itself and does not rely on its caller having asked canUpload() first.
    EXPECT_THROW(upload->upload({}), HaldenQuery::HaldenQueryError);
    EXPECT_EQ(upload->status(), Status::settingUp);
}

TEST_F(Upload, KeepsTheCompressionForTheNextSheet) {
    auto upload = model(project("TAVO", 1, 1));
    upload->setCompression(HaldenModels::CompressionAlgorithm::lz4);
    // The second model is new and shares only the settings and the hub with the first, so the
    // choice must have been stored when it was made.
    EXPECT_EQ(model(project("TAVO", 1, 1))->compression(), HaldenModels::CompressionAlgorithm::lz4);
}

TEST_F(Upload, EachRecordCarriesItsPacketAndItsUTCDate) {
    // Kept in a variable because the sent records are compared with the packets of this same
    // project further down.
    auto of = project("TAVO", 3, 77);
    auto upload = model(of);
    const double before = Support::Date::now().timeIntervalSince1970();
    upload->upload({});
    const auto bodies = server.insertBodies();
    ASSERT_EQ(bodies.size(), 3u);
    const auto packets = of->packetData.read()->packets();
    for (const auto& body : bodies) {
        const auto record = Corvale::HaldenDecoder().decode<HaldenModels::HaldenPacketDTO>(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
        // The client leaves these two fields empty and fills in only the time of the update.
        EXPECT_FALSE(record.orderedID);
        EXPECT_FALSE(record.createdAt);
        ASSERT_TRUE(record.updatedAt);
        EXPECT_GE(record.updatedAt->timeIntervalSince1970(), before - 1);
        // Requests overlap, so the order of the bodies says nothing about the order of the
        // packets. Each record is matched by its id.
        const auto packet = std::find_if(packets.begin(), packets.end(), [&](const auto& p) { return p->uuid() == record.id; });
        ASSERT_NE(packet, packets.end());
        // The clock starts at 1.6e9 s since 1970: a generation time of t is 1.6e9 + t.
        EXPECT_EQ(record.packetGenerationTime, (*packet)->packetGenerationTime());
        // A generation time of 1001 must give 1600001001 seconds since 1970. The generation time
        // itself is compared exactly, while the date may be off by a millisecond.
        EXPECT_NEAR(record.packetGenerationUTCTime.timeIntervalSince1970(), 1.6e9 + (*packet)->packetGenerationTime(),
                    0.001);
    }
}

TEST_F(Upload, AChangeOfTheCurrentAccountChecksTheConnectionAgain) {
    const auto refused = serverAccount("not the password");
    hub = hubWith({refused, account}, refused->id());
    // Built without model(), which would run a check by hand. Here the checks have to come from
    // observing the settings.
    HaldenUploadViewModel upload(project("TAVO", 1, 77), *settings, *hub);
    upload.observeSettings();
    // The first check, for the refused account, ends by taking the project's AID.
    waitUntil(upload.changes(), [&] { return upload.dataSetIdentifier() == 77; });
    EXPECT_FALSE(upload.canUpload());
    // A marker that only a second check replaces with 77; otherwise the wait below could be met by
    // the identifier from the first check.
    upload.setDataSetIdentifier(0);
    hub->setCurrentAccount(account->id());
    settings->set(Corvale::Preferences::currentAccount, std::optional(account->id()));
    waitUntil(upload.changes(), [&] { return upload.canUpload() && upload.dataSetIdentifier() == 77; });
    EXPECT_EQ(upload.databaseInfo(), hub->description());
    // Only the connection that succeeded is in the report; the refused account leaves no line
    // behind.
    EXPECT_EQ(upload.report(), "\n Connected with account " + hub->description());
}

TEST_F(Upload, TheConnectionAndTheAidArriveTogether) {
    // A window reads the model at each notice: once it shows the account as
    // connected it must show the project's AID too, or an upload begun at
    // that moment would carry the wrong one.
    HaldenUploadViewModel upload(project("TAVO", 1, 77), *settings, *hub);
    std::vector<std::pair<std::string, int64_t>> seen;
    // Subscribed before the check starts, and both values are read inside the notice, so each pair
    // is what a window would have shown at that moment.
    auto subscription = upload.changes().sink(
        [&](const std::monostate&) { seen.emplace_back(upload.databaseInfo(), upload.dataSetIdentifier()); });
    upload.checkConnection();
    subscription.cancel();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::pair(hub->description(), int64_t(77)));
    // While the account is not connected the identifier may still be anything. From the first
    // notice that shows an account it must be 77.
    for (const auto& [info, identifier] : seen)
        if (info != "Not Connected") {
            EXPECT_EQ(identifier, 77) << info;
        }
}

TEST_F(Upload, WithoutAProjectEndsAtOnceInTheSetUpState) {
    auto upload = model(nullptr);
    // Returns without an error and without a request. A missing project is not treated as a
    // failure, in contrast to a missing account.
    upload->upload({});
    EXPECT_EQ(upload->status(), Status::settingUp);
    EXPECT_EQ(server.insertRequests(), 0);
}
