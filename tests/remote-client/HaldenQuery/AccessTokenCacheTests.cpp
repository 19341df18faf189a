// The token cache against the test server's token route.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestDefaults.hpp"
#include "TestServer.hpp"
#include "remote-client/query/AccessToken.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

using namespace HaldenQuery;
using namespace HaldenQueryTests;
using Case = HaldenQueryError::Case;

namespace {

class TokenCache : public ::testing::Test {
  protected:
    TestServer server;
    std::atomic<double> now{1.7e9};
    AccessTokenCache cache{std::make_shared<TestDefaults>(), HaldenHTTPClient::shared(),
                           [this] { return Support::Date::fromTimeIntervalSince1970(now.load()); }};
    std::shared_ptr<AccountData> account = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());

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
    server.tokenDelayMs = 200;
    std::vector<std::thread> threads;
    std::vector<std::string> tokens(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { tokens[i] = *cache.token(*account, server.password).token; });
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
    server.expiresAtMs = 1'700'000'000'000;
    cache.token(*account, server.password);
    cache.token(*account, server.password);
    EXPECT_EQ(server.tokenRequests(), 1); // expiry equal to now is still good
    now = 1.700000000001e9;
    cache.token(*account, server.password);
    EXPECT_EQ(server.tokenRequests(), 2);

    cache.setToken(AccessToken("set", Support::Date::fromTimeIntervalSince1970(2e9), "i"), account->id());
    EXPECT_EQ(cache.token(*account, std::nullopt).token, "set");
    cache.setToken(AccessToken(), account->id()); // no text, no expiry: fetched anew
    EXPECT_EQ(cache.token(*account, server.password).token, "tok-123");
    EXPECT_EQ(server.tokenRequests(), 3);
}

TEST_F(TokenCache, FailuresStayUntilRemoved) {
    const auto wrong = failure([&] { cache.token(*account, "wrong"); });
    EXPECT_EQ(wrong.errorCase(), Case::failedJSONDecoding); // the error body is no token record
    EXPECT_NE(wrong.payload().find("'accessToken'"), std::string::npos);
    EXPECT_EQ(failure([&] { cache.token(*account, server.password); }).errorCase(), Case::failedJSONDecoding);
    EXPECT_EQ(server.tokenRequests(), 1);
    cache.removeToken(account->id());
    EXPECT_EQ(cache.token(*account, server.password).token, "tok-123");
    EXPECT_EQ(server.tokenRequests(), 2);

    const auto other = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
    EXPECT_EQ(failure([&] { cache.token(*other, std::nullopt); }).errorCase(), Case::undefinedPassword);
    EXPECT_EQ(failure([&] { cache.token(*other, server.password); }).errorCase(), Case::undefinedPassword);
    cache.reset();
    EXPECT_EQ(cache.token(*other, server.password).token, "tok-123");

    const auto unreachable = AccountData::make(Support::UUID(), "u", "127.0.0.1", 1);
    EXPECT_EQ(failure([&] { cache.token(*unreachable, "p"); }).errorCase(), Case::couldNotConnectToHost);
}

TEST_F(TokenCache, ACancelledRequestIsAskedAgain) {
    server.tokenDelayMs = 400;
    std::optional<HaldenQueryError> waiting;
    std::thread caller([&] { waiting = failure([&] { cache.token(*account, server.password); }); });
    while (server.tokenRequests() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::stop_source stop;
    stop.request_stop();
    const auto other = AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
    try {
        cache.token(*other, server.password, stop.get_token());
        FAIL();
    } catch (const URLError& e) {
        EXPECT_EQ(e.code(), URLError::cancelled);
    }
    caller.join();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->payload(), "Unndefined NSURL error code -999:  cancelled");
    server.tokenDelayMs = 0;
    EXPECT_EQ(cache.token(*account, server.password).token, "tok-123");
    EXPECT_EQ(server.tokenRequests(), 2);
}

TEST(AccessToken, ValuesAndValidity) {
    const auto zero = AccessToken::fromJSON(Support::Data(std::string_view(
        R"({"accessToken":"t","expiresAt":1000,"issuer":"i","extra":1})")));
    EXPECT_EQ(zero.expiresAt, Support::Date::fromTimeIntervalSince1970(1.0));
    EXPECT_THROW(AccessToken::fromJSON(Support::Data(std::string_view(R"({"accessToken":"t","issuer":"i"})"))),
                 Support::Error);
    const auto now = Support::Date::fromTimeIntervalSince1970(1.0);
    EXPECT_FALSE(zero.isExpired(now));
    EXPECT_TRUE(zero.isExpired(Support::Date::fromTimeIntervalSince1970(1.001)));
    EXPECT_FALSE(zero.isValid("i", now)); // needs an expiry later than now
    EXPECT_TRUE(zero.isValid("i", Support::Date::fromTimeIntervalSince1970(0.5)));
    EXPECT_FALSE(zero.isValid("j", Support::Date::fromTimeIntervalSince1970(0.5)));
    EXPECT_EQ(zero.validToken("j", Support::Date::fromTimeIntervalSince1970(0.5)), "t");
    EXPECT_EQ(zero.validToken(std::nullopt, Support::Date::fromTimeIntervalSince1970(0.5)), std::nullopt);
    AccessToken invalidated = zero;
    invalidated.invalidate();
    EXPECT_FALSE(invalidated.token);
    EXPECT_EQ(invalidated.issuer, "i");
    EXPECT_TRUE(AccessToken::empty().isExpired());
}
