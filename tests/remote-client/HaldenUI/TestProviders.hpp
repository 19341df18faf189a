#pragma once
// Providers of the account views' tests: an account list in memory, and the
// application's way to a token (the keychain password, then the token cache
// against the loopback test server).

#include <atomic>
#include <functional>
#include <mutex>

#include "TestDefaults.hpp"
#include "remote-client/query/AccessToken.hpp"
#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-client/keychain/AccountData+Keychain.hpp"
#include "remote-client/query/AccountsProvider.hpp"
#include "remote-client/query/TokenProvider.hpp"

namespace HaldenUITests {

class MemoryAccountsProvider : public HaldenQuery::AccountsProvider {
  public:
    std::vector<std::shared_ptr<HaldenQuery::AccountData>> stored;
    std::optional<Support::UUID> current;
    std::string defaultHost = "127.0.0.1";
    int64_t defaultPort = 8080;
    std::string defaultUser = "ada";
    int writes = 0;

    std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts() const override { return stored; }
    void setAccounts(std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts) override {
        stored = std::move(accounts);
        ++writes;
    }
    std::optional<Support::UUID> currentAccount() const override { return current; }
    void setCurrentAccount(std::optional<Support::UUID> account) override { current = account; }
    std::shared_ptr<HaldenQuery::AccountData> defaultAccount() const override {
        return HaldenQuery::AccountData::make(Support::UUID(), defaultUser, defaultHost, defaultPort);
    }
};

// As the application does it: the password from the keychain, the token from
// the cache, failures as HaldenQueryError.
class KeychainTokenProvider : public HaldenQuery::TokenProvider {
  public:
    explicit KeychainTokenProvider(const HaldenQuery::HaldenHTTPClient& client = HaldenQuery::HaldenHTTPClient::shared())
        : cache(std::make_shared<HaldenQueryTests::TestDefaults>(), client) {}

    HaldenQuery::AccessTokenCache cache;
    std::atomic<int> requests{0};

    HaldenQuery::AccessToken accessToken(std::shared_ptr<HaldenQuery::AccountData> account) override {
        ++requests;
        try {
            return cache.token(*account, HaldenUI::password(*account));
        } catch (...) {
            throw HaldenQuery::HaldenQueryError::convert(std::current_exception(), "data");
        }
    }
    void resetAccessToken(const HaldenQuery::AccountData& account) noexcept override { cache.removeToken(account.id()); }
};

// A token provider that fails with an error of another kind.
class FailingTokenProvider : public HaldenQuery::TokenProvider {
  public:
    std::atomic<int> requests{0};
    HaldenQuery::AccessToken accessToken(std::shared_ptr<HaldenQuery::AccountData>) override {
        ++requests;
        throw std::runtime_error("no way to the service");
    }
    void resetAccessToken(const HaldenQuery::AccountData&) noexcept override {}
};

} // namespace HaldenUITests
