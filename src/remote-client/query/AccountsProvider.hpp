#pragma once
// Where the account views find the stored accounts: the application's
// remote-database hub adopts it (its preference manager as well). The views
// call it on the GUI thread.

#include <memory>
#include <optional>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "remote-client/query/AccountData.hpp"

namespace HaldenQuery {

class AccountsProvider {
  public:
    virtual ~AccountsProvider() = default;

    // The stored accounts, in display order (shared objects: edits of an
    // account reach every holder).
    virtual std::vector<std::shared_ptr<AccountData>> accounts() const = 0;
    virtual void setAccounts(std::vector<std::shared_ptr<AccountData>> accounts) = 0;
    // The account the application works with.
    virtual std::optional<Support::UUID> currentAccount() const = 0;
    virtual void setCurrentAccount(std::optional<Support::UUID> account) = 0;
    // A new account with a fresh identifier and the provider's default user,
    // host and port, every time.
    virtual std::shared_ptr<AccountData> defaultAccount() const = 0;
};

} // namespace HaldenQuery
