#pragma once
// Where the account views and the application's remote requests get an
// account's access token: the application's remote-database hub adopts it.

#include <memory>

#include "remote-client/query/AccessToken.hpp"
#include "remote-client/query/AccountData.hpp"

namespace HaldenQuery {

class TokenProvider {
  public:
    virtual ~TokenProvider() = default;

    // The account's access token, fetched with its keychain password when
    // needed. Runs on a worker thread; throws HaldenQueryError or other errors.
    virtual AccessToken accessToken(std::shared_ptr<AccountData> account) = 0;
    // Forgets any token held for the account.
    virtual void resetAccessToken(const AccountData& account) noexcept = 0;
};

} // namespace HaldenQuery
