#pragma once
// Where the account views find the stored accounts and the tokens: the
// application's remote-database hub adopts both (its preference manager
// `AccountsProvider` as well). The views call them on the GUI thread, except
// `TokenProvider::accessToken`, which runs on a worker.

#include <memory>
#include <optional>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "remote-client/query/AccessToken.hpp"
#include "remote-client/query/AccountData.hpp"

namespace HaldenUI {

class AccountsProvider {
  public:
    virtual ~AccountsProvider() = default;

    // The stored accounts, in display order (shared objects: edits of an
    // account reach every holder).
    virtual std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts() const = 0;
    virtual void setAccounts(std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts) = 0;
    // The account the application works with.
    virtual std::optional<Support::UUID> currentAccount() const = 0;
    virtual void setCurrentAccount(std::optional<Support::UUID> account) = 0;
    // A new account with a fresh identifier and the provider's default user,
    // host and port, every time.
    virtual std::shared_ptr<HaldenQuery::AccountData> defaultAccount() const = 0;
};

class TokenProvider {
  public:
    virtual ~TokenProvider() = default;

    // The account's access token, fetched with its keychain password when
    // needed. Runs on a worker thread; throws HaldenQueryError or other errors.
    virtual HaldenQuery::AccessToken accessToken(std::shared_ptr<HaldenQuery::AccountData> account) = 0;
    // Forgets any token held for the account.
    virtual void resetAccessToken(const HaldenQuery::AccountData& account) noexcept = 0;
};

} // namespace HaldenUI
