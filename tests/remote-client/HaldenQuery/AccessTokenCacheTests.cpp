// The token cache against the test server's token route.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>

#include "TestDefaults.hpp"
#include "TestServer.hpp"
#include "remote-client/query/AccessToken.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

using namespace HaldenQuery;
using namespace HaldenQueryTests;
using Case = HaldenQueryError::Case;

namespace {

// Google Test builds a fresh fixture for each test, so server counts, clock and cache entries
// start anew and no test depends on another. Member order matters: the account reads the server's
// port and the cache's clock reads `now`, so both are declared ahead of their users and outlive
// them.
class TokenCache : public ::testing::Test {
  protected:
    TestServer server;
    // Seconds since 1970, moved by hand so that expiry can be tested without waiting. It is atomic
    // because the cache may read it from the caller threads that some tests start.
    std::atomic<double> now{1.7e9};
    AccessTokenCache cache{std::make_shared<TestDefaults>(), HaldenHTTPClient::shared(),
                           [this] { return Support::Date::fromTimeIntervalSince1970(now.load()); }};
    std::shared_ptr<AccountData> account = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());

    // Runs `f` and converts whatever it throws, so callers can compare cases and payloads. If
    // nothing is thrown, the test is marked as failed and a `disposed` error is returned so that
    // the comparison after it can still run.
    template <typename F> static HaldenQueryError failure(F&& f) {
        try {
            f();
        } catch (...) {
            return HaldenQueryError::convert(std::current_exception(), "data");
        }
        ADD_FAILURE() << "no failure";
        return HaldenQueryError(Case::disposed);
    }
};

} // namespace

TEST_F(TokenCache, ConcurrentCallersShareOneRequest) {
    // The first caller's request waits at the server; the others find it
    // running. Had any of them asked on its own, the server would count it.
    server.holdAnswers();
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, with each thread writing its own element,
    // so no lock is needed.
    std::vector<std::string> tokens(8);
    threads.emplace_back([&] { tokens[0] = *cache.token(*account, server.password).token; });
    // Without this wait one of the seven later threads could send the first request, and the
    // running request would not be a given.
    server.waitForTokenRequests(1);
    // Counted down just before each call to the cache, so the answer is held until the seven
    // threads are about to ask. A thread that is late by a moment finds the stored token instead,
    // and the count stays at 1 either way.
    std::latch started(7);
    for (int i = 1; i < 8; ++i)
        threads.emplace_back([&, i] {
            started.count_down();
            tokens[i] = *cache.token(*account, server.password).token;
        });
    started.wait();
    server.releaseAnswers();
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(server.tokenRequests(), 1);
    for (const auto& token : tokens)
        EXPECT_EQ(token, "tok-123");
    const auto token = cache.token(*account, std::nullopt); // cached: no password needed
    EXPECT_EQ(token.issuer, "halden");
    EXPECT_EQ(token.expiresAt, Support::Date::fromTimeIntervalSince1970(4102444800.0));
    EXPECT_EQ(server.tokenRequests(), 1);
}

TEST_F(TokenCache, KeptUntilTheExpiryHasPassed) {
    // Milliseconds: 1'700'000'000'000 ms is 1.7e9 s, exactly the fixture's clock.
    server.expiresAtMs = 1'700'000'000'000;
    cache.token(*account, server.password);
    cache.token(*account, server.password);
    EXPECT_EQ(server.tokenRequests(), 1); // expiry equal to now is still good
    // This is 1700000000.001 s, one millisecond past the expiry, the smallest step the server's
    // milliseconds can express.
    now = 1.700000000001e9;
    cache.token(*account, server.password);
    EXPECT_EQ(server.tokenRequests(), 2);

    // A token set by hand counts like a fetched one: 2e9 lies after the clock, so the next call
    // needs neither password nor request.
    cache.setToken(AccessToken("set", Support::Date::fromTimeIntervalSince1970(2e9), "i"), account->id());
    EXPECT_EQ(cache.token(*account, std::nullopt).token, "set");
    cache.setToken(AccessToken(), account->id()); // no text, no expiry: fetched anew
    // The server still hands out the 1.7e9 expiry, by now 1 ms past. The caller gets the freshly
    // fetched token all the same; the expiry matters when a stored entry is looked up.
    EXPECT_EQ(cache.token(*account, server.password).token, "tok-123");
    EXPECT_EQ(server.tokenRequests(), 3);
}

TEST_F(TokenCache, FailuresStayUntilRemoved) {
    const auto wrong = failure([&] { cache.token(*account, "wrong"); });
    EXPECT_EQ(wrong.errorCase(), Case::failedJSONDecoding); // the error body is no token record
    EXPECT_NE(wrong.payload().find("'accessToken'"), std::string::npos);
    // The right password does not help yet: the stored failure is returned without a request,
    // which is why the count below is still 1.
    EXPECT_EQ(failure([&] { cache.token(*account, server.password); }).errorCase(), Case::failedJSONDecoding);
    EXPECT_EQ(server.tokenRequests(), 1);
    cache.removeToken(account->id());
    EXPECT_EQ(cache.token(*account, server.password).token, "tok-123");
    EXPECT_EQ(server.tokenRequests(), 2);

    const auto other = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
    // A missing password is stored as a failure too, so the next call fails the same way even
    // though it brings one. It takes `reset` to clear the entry.
    EXPECT_EQ(failure([&] { cache.token(*other, std::nullopt); }).errorCase(), Case::undefinedPassword);
    EXPECT_EQ(failure([&] { cache.token(*other, server.password); }).errorCase(), Case::undefinedPassword);
    cache.reset();
    EXPECT_EQ(cache.token(*other, server.password).token, "tok-123");

    const auto unreachable = AccountData::make(Support::UUID(), "u", "127.0.0.1", 1);
    EXPECT_EQ(failure([&] { cache.token(*unreachable, "p"); }).errorCase(), Case::couldNotConnectToHost);
}

TEST_F(TokenCache, ACancelledRequestIsAskedAgain) {
    server.holdAnswers();
    std::optional<HaldenQueryError> waiting;
    std::thread caller([&] { waiting = failure([&] { cache.token(*account, server.password); }); });
    // The first request must be at the server before the second call starts, or there would be
    // nothing running for the cancellation to end.
    server.waitForTokenRequests(1);
    std::stop_source stop;
    // Stopped before the call, so the second account's call is cancelled from the start.
    stop.request_stop();
    const auto other = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
    try {
        cache.token(*other, server.password, stop.get_token());
        FAIL();
    } catch (const URLError& e) {
        // The cancelled call itself throws a plain URLError, while the waiting caller's error is
        // converted by `failure` and checked by its text.
        EXPECT_EQ(e.code(), URLError::cancelled);
    }
    // Joined before the answers are released, so the first caller can end only through the
    // cancellation and not through a late answer.
    caller.join();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->payload(), "Unndefined NSURL error code -999:  cancelled");
    server.releaseAnswers();
    EXPECT_EQ(cache.token(*account, server.password).token, "tok-123");
    // One request from the first caller and one from the repeat; the cancelled call added none.
    // The repeat works without `removeToken`, so a cancellation is not kept like the failures
    // above.
    EXPECT_EQ(server.tokenRequests(), 2);
}

TEST_F(TokenCache, AnEntryChangedWhileItsRequestRunsKeepsTheChange) {
    const AccessToken stored("set", Support::Date::fromTimeIntervalSince1970(2e9), "i");
    struct Row {
        const char* name;
        std::function<void(const Support::UUID&)> change;
        const char* afterwards; // the token the next caller gets
        int newRequests; // that the next caller makes
    };
    const Row rows[] = {
        {"removed", [&](const Support::UUID& id) { cache.removeToken(id); }, "tok-123", 1},
        {"reset", [&](const Support::UUID&) { cache.reset(); }, "tok-123", 1},
        {"replaced", [&](const Support::UUID& id) { cache.setToken(stored, id); }, "set", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new id for each row keeps the rows from finding each other's entries. The server is
        // shared, so requests are counted from `before`.
        const auto fresh = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
        const int before = server.tokenRequests();
        server.holdAnswers();
        std::optional<AccessToken> fetched;
        std::thread caller([&] { fetched = cache.token(*fresh, server.password); });
        server.waitForTokenRequests(before + 1);
        // Runs after the request has arrived and before its answer, the moment at which a late
        // result could overwrite the change.
        row.change(fresh->id());
        server.releaseAnswers();
        caller.join();
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->token, "tok-123"); // the caller still gets what it asked for
        EXPECT_EQ(cache.token(*fresh, server.password).token, row.afterwards);
        // Removed and reset entries cost one more request, giving `before + 2`; the replaced one
        // is served from the cache and stays at `before + 1`.
        EXPECT_EQ(server.tokenRequests(), before + 1 + row.newRequests);
    }
}

TEST(AccessToken, ValuesAndValidity) {
    const auto zero = AccessToken::fromJSON(Support::Data(std::string_view(
        R"({"accessToken":"t","expiresAt":1000,"issuer":"i","extra":1})")));
    // `expiresAt` is in milliseconds, so 1000 becomes 1.0 s, and the unknown key `extra` is
    // ignored.
    EXPECT_EQ(zero.expiresAt, Support::Date::fromTimeIntervalSince1970(1.0));
    EXPECT_THROW(AccessToken::fromJSON(Support::Data(std::string_view(R"({"accessToken":"t","issuer":"i"})"))),
                 Support::Error);
    const auto now = Support::Date::fromTimeIntervalSince1970(1.0);
    // At the very moment of expiry a token is neither expired nor valid: `isExpired` needs a later
    // time, `isValid` an earlier one.
    EXPECT_FALSE(zero.isExpired(now));
    EXPECT_TRUE(zero.isExpired(Support::Date::fromTimeIntervalSince1970(1.001)));
    EXPECT_FALSE(zero.isValid("i", now)); // needs an expiry later than now
    EXPECT_TRUE(zero.isValid("i", Support::Date::fromTimeIntervalSince1970(0.5)));
    EXPECT_FALSE(zero.isValid("j", Support::Date::fromTimeIntervalSince1970(0.5)));
    // `validToken` hands out the text although the issuer is "i" and not "j"; it does want some
    // issuer, as the next check shows.
    EXPECT_EQ(zero.validToken("j", Support::Date::fromTimeIntervalSince1970(0.5)), "t");
    EXPECT_EQ(zero.validToken(std::nullopt, Support::Date::fromTimeIntervalSince1970(0.5)), std::nullopt);
    AccessToken invalidated = zero;
    invalidated.invalidate();
    EXPECT_FALSE(invalidated.token);
    EXPECT_EQ(invalidated.issuer, "i");
    EXPECT_TRUE(AccessToken::empty().isExpired());
}
