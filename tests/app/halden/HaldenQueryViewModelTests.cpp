// The query of packet records against the loopback server: the filter of
// each choice, the page loop by position with "per" on every page request,
// counts, failure answers and a stop during the count.

#include <functional>
#include <thread>

#include "HubTestSupport.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "app/halden/HaldenQueryViewModel.hpp"
#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-client/query/HaldenQueryFilter.hpp"

using namespace HubTests;
using Corvale::HaldenQueryViewModel;
using HaldenModels::HaldenPacketDTO;
using HaldenQuery::HaldenQueryError;
using Items = std::vector<std::pair<std::string, std::string>>;

namespace {

// Runs the view model's downloadPackets() and query() against prepared count and page answers,
// then reads the filters back from the requests the server recorded. A download asks for the count
// first and then for pages of records whose orderedID lies above the largest one received,
// starting at 0. item() and constraintTexts() take recorded requests apart, while page() and
// pageFrom() build the answers. The server's record grows through a test, so the tables note its
// size before each case and look only at what came after.
std::optional<std::string> item(const Items& items, const std::string& name) {
    for (const auto& [key, value] : items)
        if (key == name) return value;
    return std::nullopt;
}

// "field op value" of each constraint of a request's filter.
std::vector<std::string> constraintTexts(const Items& items) {
    std::vector<std::string> texts;
    const auto json = item(items, "filter");
    // A request without a filter gives an empty list, just like a filter without constraints.
    if (!json) return texts;
    for (const auto& c : HaldenQuery::HaldenQueryFilter::fromJSON(*json).constraints)
        texts.push_back(c.field + " " + std::string(HaldenQuery::symbol(c.op)) + " " + c.value);
    return texts;
}

// A page of `count` records; `position(i)` gives the i-th record's orderedID.
std::string page(size_t count, const std::function<std::optional<int64_t>(size_t)>& position) {
    // A position of nullopt leaves the record without an orderedID, which lets a test build pages
    // that cannot tell where the next one starts.
    std::vector<HaldenPacketDTO> records(count);
    for (size_t i = 0; i < count; ++i) {
        records[i].id = Support::UUID();
        records[i].orderedID = position(i);
        records[i].instrumentID = *PacketHandler::defaultInstrumentUUID(Shardmill::InstrumentType::tavo);
        records[i].packetGenerationUTCTime = Support::Date::fromTimeIntervalSince1970(1.7e9 + double(i));
    }
    Support::JSONEncoder encoder;
    // Dates are written in milliseconds, so the first record's 1.7e9 seconds become 1700000000000;
    // the records follow one second apart.
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return encoder.encode(records);
}
// Positions without gaps: pageFrom(250, 813) ends at 1062, the value the next page request has to
// name.
std::string pageFrom(size_t count, int64_t first) {
    return page(count, [first](size_t i) { return first + int64_t(i); });
}

class Query : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        const auto account = serverAccount(server.password);
        hub = hubWith({account}, account->id());
        model = std::make_unique<HaldenQueryViewModel>(*settings, *hub);
    }
    // The recorded queries include the count requests; the route item separates the page requests,
    // whose route is "query".
    std::vector<Items> requests(const char* route) const {
        std::vector<Items> found;
        for (const auto& items : server.packetQueries())
            if (item(items, "route") == route) found.push_back(items);
        return found;
    }

    std::shared_ptr<Corvale::AppHalden> hub;
    // Built on references to the settings and the hub. As the last member it is destroyed first,
    // before the fixture lets go of the hub.
    std::unique_ptr<HaldenQueryViewModel> model;
};

const std::string tavoID = PacketHandler::defaultInstrumentUUID(Shardmill::InstrumentType::tavo)->uuidString();
const std::string qorID = PacketHandler::defaultInstrumentUUID(Shardmill::InstrumentType::qor)->uuidString();

} // namespace

TEST_F(Query, SendsTheFilterOfTheChoices) {
    const auto day = Support::Date::parseISO8601("2024-01-01T00:00:00Z").value();
    const auto nextDay = Support::Date::parseISO8601("2024-01-02T00:00:00Z").value();
    struct Case {
        const char* name;
        std::function<void(HaldenQueryViewModel&)> choose;
        std::vector<std::string> count;
    };
    // Each list holds the constraints of the count request in the order sent, with the instrument
    // first in every case.
    const Case cases[] = {
        {"the instrument only", [](auto&) {}, {"instrumentID = " + tavoID}},
        {"QOR", [](auto& m) { m.setInstrument(Shardmill::InstrumentType::qor); }, {"instrumentID = " + qorID}},
        {"AID 42, sent in decimal",
         [](auto& m) {
             // This switch is what adds the constraint: the next case sets the same AID without it
             // and sends the instrument alone.
             m.setSelectAid(true);
             m.setAid(42);
         },
         {"instrumentID = " + tavoID, "datasetIdentifier = 42"}},
        {"an AID that is not chosen", [](auto& m) { m.setAid(42); }, {"instrumentID = " + tavoID}},
        {"equal dates",
         [&](auto& m) {
             // An interval whose end is not after its start, here and in the reversed case, is
             // left out of the filter; it is not sent as a range that nothing can match.
             m.setSelectTimeInterval(true);
             m.setStartDate(day);
             m.setEndDate(day);
         },
         {"instrumentID = " + tavoID}},
        {"reversed dates",
         [&](auto& m) {
             m.setSelectTimeInterval(true);
             m.setStartDate(nextDay);
             m.setEndDate(day);
         },
         {"instrumentID = " + tavoID}},
        {"one day",
         [&](auto& m) {
             // Both bounds are exclusive, so a packet generated at exactly one of the two
             // midnights does not match.
             m.setSelectTimeInterval(true);
             m.setStartDate(day);
             m.setEndDate(nextDay);
         },
         {"instrumentID = " + tavoID, "packetGenerationUTCTime > 2024-01-01T00:00:00Z",
          "packetGenerationUTCTime < 2024-01-02T00:00:00Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings, hub and model are made anew for each case, so that no choice carries over from
        // the one before.
        resetSettings();
        const auto account = serverAccount(server.password);
        hub = hubWith({account}, account->id());
        HaldenQueryViewModel query(*settings, *hub);
        c.choose(query);
        const size_t before = server.packetQueries().size();
        server.setPacketCount(200, "0");
        server.setPacketPages({});
        EXPECT_EQ(query.downloadPackets({}).size(), 0u);
        const auto sent = server.packetQueries();
        // Even a count of 0 is followed by one page request, so each case adds exactly two: the
        // count at index before and the page after it.
        ASSERT_EQ(sent.size(), before + 2);
        EXPECT_EQ(constraintTexts(sent[before]), c.count);
        // The page request repeats the filter of the count and appends the position, which keeps
        // the count and the pages on the same records.
        auto paged = c.count;
        paged.push_back("orderedID > 0");
        EXPECT_EQ(constraintTexts(sent[before + 1]), paged);
        EXPECT_EQ(item(sent[before + 1], "per"), "250");
    }
}

TEST_F(Query, PagesByPositionUntilAShortPage) {
    struct Case {
        const char* name;
        int64_t count;
        std::vector<std::string> pages;
        std::vector<std::string> positions; // of the page requests
        size_t records;
        std::vector<double> progress;
    };
    // Positions out of order and some missing: the largest present one counts.
    const auto scattered = page(250, [](size_t i) -> std::optional<int64_t> {
        if (i % 7 == 3) return std::nullopt;
        return i == 100 ? 812 : int64_t(i + 1);
    });
    // A page below 250 records ends the loop: 249 in the first case, 200 in the second, none in
    // the others. Progress is received over counted, so 250 of 749 comes first and 1.0 last. In
    // the third case the empty page adds no step, and progress stays at 0.5 although the download
    // finishes. With a count of 0 there is no progress at all, so nothing is divided by zero.
    const Case cases[] = {
        {"250, 250 and 249", 749, {scattered, pageFrom(250, 813), pageFrom(249, 1063)},
         {"0", "812", "1062"}, 749, {250.0 / 749, 500.0 / 749, 1.0}},
        {"a page of 200 with the size honoured", 200, {pageFrom(200, 1)}, {"0"}, 200, {1.0}},
        {"500 of 1000 and then nothing", 1000, {pageFrom(250, 1), pageFrom(250, 251), "[]"},
         {"0", "250", "500"}, 500, {0.25, 0.5}},
        {"count 0 and an empty page", 0, {"[]"}, {"0"}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HaldenQueryTests::TestServer::Page> pages;
        for (const auto& body : c.pages) pages.push_back({200, body});
        server.setPacketCount(200, std::to_string(c.count));
        server.setPacketPages(pages);
        const size_t before = requests("query").size();
        std::vector<double> progress;
        std::vector<std::string> reports;
        // The model signals more changes than new report texts, so a text is kept only when it
        // differs from the last. The progress is read as soon as a new "Received" text is seen, so
        // the model has to update the progress before the report.
        auto subscription = model->changes().sink([&](const std::monostate&) {
            const auto report = model->report();
            if (reports.empty() || reports.back() != report) {
                reports.push_back(report);
                if (report.starts_with("  Received")) progress.push_back(model->queryProgress());
            }
        });
        const auto records = model->downloadPackets({});
        subscription.cancel();
        EXPECT_EQ(records.size(), c.records);
        const auto sent = requests("query");
        // Stops the test on a wrong number of requests, because the loop below indexes both lists
        // in step.
        ASSERT_EQ(sent.size() - before, c.positions.size());
        for (size_t i = 0; i < c.positions.size(); ++i) {
            const auto constraints = constraintTexts(sent[before + i]);
            EXPECT_EQ(constraints.back(), "orderedID > " + c.positions[i]);
            EXPECT_EQ(item(sent[before + i], "per"), "250");
        }
        ASSERT_EQ(progress.size(), c.progress.size());
        for (size_t i = 0; i < progress.size(); ++i) EXPECT_DOUBLE_EQ(progress[i], c.progress[i]);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front(), "Ask database for the number of spectra matching the query...");
        EXPECT_EQ(reports.back(), "Finished download of query results.");
        // Index 0 is the question for the count and index 1 the report of the first 250, so index
        // 2 tells of 500. Only the start is compared, as the text in the parentheses is not fixed
        // here.
        if (c.count == 1000) EXPECT_TRUE(reports[2].starts_with("  Received 500 of 1000 events ("));
    }
    // Nothing matched: no project, and the query is no failure.
    server.setPacketCount(200, "0");
    server.setPacketPages({});
    EXPECT_EQ(model->query({}), nullptr);
}

TEST_F(Query, FailsOnBadAnswers) {
    struct Case {
        const char* name;
        int countStatus;
        std::string countBody;
        std::vector<HaldenQueryTests::TestServer::Page> pages;
        size_t pageRequests;
        std::function<void(const std::exception_ptr&)> check;
    };
    auto isCase = [](HaldenQueryError::Case expected) {
        return [expected](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const HaldenQueryError& e) {
                EXPECT_EQ(e.errorCase(), expected) << e.what();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "another error: " << e.what();
            }
        };
    };
    // Accepts a standard exception of another type but not a HaldenQueryError, which would mean
    // that the status had been turned into an error.
    auto isDecoding = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const HaldenQueryError& e) {
            ADD_FAILURE() << "a status error: " << e.what();
        } catch (const std::exception&) {
        }
    };
    // A 404 is treated differently by step: on a page it becomes notFound, on the count the body
    // fails to decode as a number and no page is requested. In the third case 250 records without
    // a position leave no place to continue from, so the query must fail after one page request,
    // although a good second page is ready.
    const Case cases[] = {
        {"404 on a page", 200, "10", {{404, R"({"reason":"no such page"})"}}, 1,
         isCase(HaldenQueryError::Case::notFound)},
        {"404 on the count", 404, R"({"reason":"Not Found"})", {}, 0, isDecoding},
        {"a full page without positions", 200, "500",
         {{200, page(250, [](size_t) { return std::nullopt; })}, {200, pageFrom(250, 1)}}, 1,
         isCase(HaldenQueryError::Case::serverError)},
        {"a page that is no list of records", 200, "10", {{200, R"({"items":[]})"}}, 1, isDecoding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setPacketCount(c.countStatus, c.countBody);
        server.setPacketPages(c.pages);
        const size_t before = requests("query").size();
        std::exception_ptr error;
        try {
            model->query({});
        } catch (...) {
            error = std::current_exception();
        }
        // Has to come before the check, since rethrowing a null exception_ptr is undefined.
        ASSERT_TRUE(error);
        c.check(error);
        EXPECT_EQ(requests("query").size() - before, c.pageRequests);
    }
}

TEST_F(Query, StopsDuringTheCount) {
    hub->accessToken(hub->account()); // the token is at hand: the count request is the one held
    server.setPacketCount(200, "10");
    server.setPacketPages({{200, pageFrom(10, 1)}});
    server.holdAnswers();
    std::stop_source stop;
    std::exception_ptr error;
    std::thread running([&] {
        try {
            model->query(stop.get_token());
        } catch (...) {
            error = std::current_exception();
        }
    });
    // Ensures that the count request has reached the server, so the stop meets a request in flight
    // and not a query that has yet to begin.
    server.waitForPacketCountRequests(1);
    stop.request_stop();
    // Joined while the answers are still held: the stop alone must end the query, otherwise this
    // would wait forever. The join also makes it safe to read error on this thread.
    running.join();
    server.releaseAnswers();
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const HaldenQuery::URLError& e) {
        EXPECT_EQ(e.code(), HaldenQuery::URLError::cancelled);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(requests("query").empty());
}

TEST_F(Query, NeedsACurrentAccount) {
    // Without an account the query fails before it asks for the count. The data-set cache differs
    // here: its fetch returns without an error.
    hub->setCurrentAccount(std::nullopt);
    server.setPacketCount(200, "10");
    try {
        model->query({});
        ADD_FAILURE() << "no failure";
    } catch (const HaldenQueryError& e) {
        EXPECT_EQ(e.errorCase(), HaldenQueryError::Case::undefinedAccessToken);
    }
    EXPECT_EQ(server.packetCountRequests(), 0);
}

TEST_F(Query, StoringAnAlertRaisesItsFlag) {
    model->setAlert(Corvale::CorvaleAlert{Support::UUID(), "Query failed", "why"});
    EXPECT_TRUE(model->presentAlert());
    // Lowered by hand first, so the last check shows that storing no alert leaves the flag down.
    model->setPresentAlert(false);
    model->setAlert(std::nullopt);
    EXPECT_FALSE(model->presentAlert());
}

TEST_F(Query, CanQueryFollowsTheCurrentAccount) {
    const auto refused = serverAccount("not the password");
    const auto good = serverAccount(server.password);
    hub = hubWith({good, refused}, good->id());
    HaldenQueryViewModel query(*settings, *hub);
    query.observeSettings();
    // The answer to canQuery() arrives later through changes(), so the test waits for it and does
    // not read it at once.
    waitUntil(query.changes(), [&] { return query.canQuery(); });
    // The hub changes first, so whoever is told of the settings write below already finds the
    // refused account selected.
    hub->setCurrentAccount(refused->id());
    settings->set(Corvale::Preferences::currentAccount, std::optional(refused->id()));
    waitUntil(query.changes(), [&] { return !query.canQuery(); });
}
