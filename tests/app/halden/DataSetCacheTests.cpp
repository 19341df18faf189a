// The data-set cache against the loopback server's data-set route.

#include <latch>
#include <thread>

#include "HubTestSupport.hpp"
#include "remote-client/query/HTTPResponseStatus.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

using namespace HubTests;

namespace {

// Judges the hub's data-set cache by what it holds after fetchDataSets() and by how many requests
// reached the server. SetUp() makes an account with the accepted password current, and
// fetchError() turns a throw into a value that tests can compare or use on other threads. Tests
// that need a request in flight keep one order: get the token, hold the answers, start the
// threads, wait for the request, act, release, join.
class DataSets : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        account = serverAccount(server.password);
        hub = hubWith({account}, account->id());
    }
    // The error of one fetch, none when it succeeds.
    std::exception_ptr fetchError() {
        try {
            hub->dataSets().fetchDataSets();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    std::shared_ptr<AccountData> account;
    std::shared_ptr<Corvale::AppHalden> hub;
};

} // namespace

TEST_F(DataSets, FetchesTheListOnceAndKeepsTheLastRecordOfAnIdentifier) {
    const Support::UUID shared, other;
    // Three records carry two identifiers, so count() is 2 and "second" replaces "first" under the
    // shared one.
    server.setDataSets(200, dataSetsJSON({dataSetRecord(shared, "first", 0), dataSetRecord(other, "other", 1.5),
                                          dataSetRecord(shared, "second", 2)}));
    ASSERT_EQ(fetchError(), nullptr);
    // This reference is still used after resetCaches(), so the test relies on the reset emptying
    // the cache object in place.
    auto& cache = hub->dataSets();
    EXPECT_EQ(cache.count(), 2u);
    ASSERT_TRUE(cache.dataSet(shared));
    EXPECT_EQ(cache.dataSet(shared)->name.read(), "second");
    // The fraction survives: 1.5 comes back as one and a half seconds after the start of 1970.
    EXPECT_EQ(cache.dataSet(other)->createdAt.read(), Support::Date::fromTimeIntervalSince1970(1.5));
    EXPECT_EQ(server.dataSetRequests(), 1);
    // Filled: no second request.
    ASSERT_EQ(fetchError(), nullptr);
    EXPECT_EQ(server.dataSetRequests(), 1);
    // After a reset the list is asked for again; the token is still good.
    hub->resetCaches();
    EXPECT_TRUE(cache.isEmpty());
    ASSERT_EQ(fetchError(), nullptr);
    EXPECT_EQ(server.dataSetRequests(), 2);
    EXPECT_EQ(server.tokenRequests(), 1);
}

TEST_F(DataSets, StoresNothingUnlessTheWholeListArrives) {
    const Support::UUID id;
    std::string textDates = dataSetsJSON({dataSetRecord(Support::UUID(), "fine", 1), dataSetRecord(id, "text", 0)});
    // Changes the date of the last record alone. The record before it stays valid, so an empty
    // cache afterwards shows that one bad record discards the whole list. The 13 replaced
    // characters are the quoted key, the colon and the 0.
    const auto at = textDates.rfind("\"createdAt\":0");
    ASSERT_NE(at, std::string::npos);
    textDates.replace(at, 13, "\"createdAt\":\"1970-01-01T00:00:00Z\"");

    struct Case {
        const char* name;
        int status;
        std::string body;
        bool fails;
    };
    const Case cases[] = {
        {"an empty list", 200, "[]", false},
        {"a date as text", 200, textDates, true},
        {"no list", 200, R"({"id":1})", true},
        {"status 401 with a reason", 401, R"({"reason":"No data sets for you"})", true},
    };
    // Each case fetches twice and each fetch must reach the server, so the four cases end at 8.
    // The empty list counts too: it succeeds but does not mark the cache as filled.
    int requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setDataSets(c.status, c.body);
        const auto error = fetchError();
        EXPECT_EQ(error != nullptr, c.fails);
        EXPECT_TRUE(hub->dataSets().isEmpty());
        EXPECT_EQ(server.dataSetRequests(), ++requests);
        // Nothing was kept: the next call asks again.
        EXPECT_EQ(error != nullptr, fetchError() != nullptr);
        EXPECT_EQ(server.dataSetRequests(), ++requests);
        if (c.status == 401) {
            // The expected error is made by the status check from the same status and body, so
            // case and message are compared without repeating the wording here.
            const auto expected = HaldenQuery::HTTPResponseStatus::check(
                401, Support::Data(std::vector<uint8_t>(c.body.begin(), c.body.end())));
            ASSERT_TRUE(std::holds_alternative<HaldenQuery::HaldenQueryError>(expected));
            try {
                std::rethrow_exception(error);
            } catch (const HaldenQuery::HaldenQueryError& thrown) {
                const auto& made = std::get<HaldenQuery::HaldenQueryError>(expected);
                EXPECT_EQ(thrown.errorCase(), made.errorCase());
                EXPECT_STREQ(thrown.what(), made.what());
            } catch (...) {
                ADD_FAILURE() << "not the status check's error";
            }
        }
    }
}

TEST_F(DataSets, WithoutACurrentAccountAsksNothing) {
    hub->setCurrentAccount(std::nullopt);
    EXPECT_EQ(fetchError(), nullptr);
    EXPECT_TRUE(hub->dataSets().isEmpty());
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(DataSets, CallersAtOnceShareOneRequest) {
    server.setDataSets(200, dataSetsJSON({dataSetRecord(Support::UUID(), "only", 0)}));
    hub->accessToken(account); // the token is at hand, so every caller goes straight to the list
    // Keeps the first request open while the other callers arrive. With an immediate answer they
    // could simply find a filled cache, and sharing would go untested.
    server.holdAnswers();
    constexpr int callers = 8;
    std::latch started(callers);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&] {
            started.count_down();
            if (fetchError()) ++failures;
        });
    // The latch shows that all eight threads run, not that each is inside the fetch. A late one
    // finds the cache filled and still sends nothing.
    started.wait();
    server.waitForDataSetRequests(1);
    server.releaseAnswers();
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(server.dataSetRequests(), 1);
    EXPECT_EQ(hub->dataSets().count(), 1u);
}

TEST_F(DataSets, AFetchOvertakenByAResetStoresNothing) {
    server.setDataSets(200, dataSetsJSON({dataSetRecord(Support::UUID(), "old account", 0)}));
    hub->accessToken(account);
    server.holdAnswers();
    // An overtaken fetch is no failure for its caller: it ends without an error, and its one
    // record is dropped.
    std::thread fetch([&] { EXPECT_EQ(fetchError(), nullptr); });
    server.waitForDataSetRequests(1);
    hub->resetCaches(); // the account changed while the list was on its way
    server.releaseAnswers();
    fetch.join();
    EXPECT_TRUE(hub->dataSets().isEmpty());
    // The next fetch sends a second request and keeps the same list, so the reset discards only
    // the answer that was under way.
    EXPECT_EQ(fetchError(), nullptr);
    EXPECT_EQ(hub->dataSets().count(), 1u);
    EXPECT_EQ(server.dataSetRequests(), 2);
}
