#pragma once
// The application's one point of contact with the remote research database:
// the user's accounts and the current one (mirrored into the settings
// "accounts" and "currentAccount"), the access tokens (the keychain password,
// then the token cache), and the application-wide caches of remote records
// (data sets, spectrometers) and the import issues. It is the accounts view's
// accounts provider and token provider, and the synchronisation flag's check.
//
// Every remote request of the application goes the same way:
//
//   auto& halden = Corvale::AppHalden::shared();
//   auto account = halden.account();                 // none: nothing to ask
//   auto token = halden.accessToken(account);        // HaldenQueryError on failure
//   auto request = Corvale::requestBuilder(account)  // HaldenRequestBuilder+Account.hpp
//                      .token(token.token).queryItems({}).request(HaldenQuery::QueryRoute::getDataSets);
//
// Threads: the accounts, the current account and their settings are changed
// on the GUI thread (the account views, the start-up's `reloadAccounts`);
// `account`, `accessToken`, `canConnect` and the caches may be used from any
// thread. `account` is one guarded snapshot: a reader gets the whole selected
// account as it was before or after a change, never a part of one.
//
// `account` is the first account of `accounts` whose identifier is
// `currentAccount`, resolved at creation, on every assignment of
// `currentAccount` (also of the same value) and by `reloadAccounts`;
// assigning `accounts` alone does not resolve it again.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/halden/DataSetCache.hpp"
#include "app/halden/HaldenSpectrometerCache.hpp"
#include "app/import/ImportIssues.hpp"
#include "app/models/HaldenSynchronize.hpp"
#include "remote-client/query/AccessToken.hpp"
#include "remote-client/query/AccountData.hpp"
#include "remote-client/query/AccountsProvider.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"
#include "remote-client/query/TokenProvider.hpp"

namespace Corvale {

class PreferenceManager;

class AppHalden final : public HaldenQuery::AccountsProvider,
                        public HaldenQuery::TokenProvider,
                        public DatabaseAccessCheck,
                        public std::enable_shared_from_this<AppHalden> {
  public:
    // Reads "currentAccount" and "accounts" (writing nothing back) and
    // resolves `account`; makes no account and chooses none.
    explicit AppHalden(PreferenceManager& preferences,
                       const HaldenQuery::HaldenHTTPClient& urlSession = HaldenQuery::HaldenHTTPClient::shared());
    AppHalden(const AppHalden&) = delete;
    AppHalden& operator=(const AppHalden&) = delete;

    // The process's hub over the process-wide preference manager, made on
    // first use (thread-safe).
    static AppHalden& shared();
    static std::shared_ptr<AppHalden> sharedPointer();

    // AccountsProvider. Assigning `currentAccount` stores it, resolves
    // `account` and then writes the setting (none removes it), so that the
    // setting's observers find the new account; assigning `accounts` stores
    // and writes the list. `defaultAccount` is a new account (fresh
    // identifier, the "databaseUser" and "databaseHost" settings, port 8080),
    // not added to the list.
    std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts() const override;
    void setAccounts(std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts) override;
    std::optional<Support::UUID> currentAccount() const override;
    void setCurrentAccount(std::optional<Support::UUID> account) override;
    std::shared_ptr<HaldenQuery::AccountData> defaultAccount() const override;
    // Sent on the assigning thread after each assignment of `currentAccount`.
    Support::Subject<std::optional<Support::UUID>>& currentAccountChanges() { return currentAccountChanges_; }

    // The selected account (a snapshot); none without a matching current account.
    std::shared_ptr<HaldenQuery::AccountData> account() const { return account_.read(); }
    // At start-up: `currentAccount` and `accounts` from their settings,
    // `account` resolved against the new list, then both settings written
    // back (so their observers already find that account).
    void reloadAccounts();

    // TokenProvider: the keychain password, then the token cache; every
    // failure as HaldenQueryError (other errors converted as "data").
    HaldenQuery::AccessToken accessToken(std::shared_ptr<HaldenQuery::AccountData> account) override;
    void resetAccessToken(const HaldenQuery::AccountData& account) noexcept override;

    // True when the selected account has a stored password and the token
    // cache gives a token for it; no request without a password. Blocks.
    bool canConnect() const;
    // DatabaseAccessCheck: `canConnect` on a worker thread, answering there.
    void canAccessDatabase(std::function<void(bool)> answer) override;

    // Empties the spectrometer and the data-set caches; tokens and import
    // issues stay.
    void resetCaches();

    // "user@host" of the selected account; empty without one.
    std::string description() const;

    HaldenQuery::AccessTokenCache& access() const { return *access_; }
    const std::shared_ptr<ImportIssues>& issues() const { return issues_; }
    DataSetCache& dataSets() { return dataSets_; }
    HaldenSpectrometerCache& spectrometers() { return spectrometers_; }

  private:
    void resolveAccount();

    PreferenceManager& preferences_;
    std::unique_ptr<HaldenQuery::AccessTokenCache> access_;
    std::shared_ptr<ImportIssues> issues_ = std::make_shared<ImportIssues>();
    DataSetCache dataSets_;
    HaldenSpectrometerCache spectrometers_;
    Support::Synchronized<std::optional<Support::UUID>> currentAccount_;
    Support::Synchronized<std::vector<std::shared_ptr<HaldenQuery::AccountData>>> accounts_;
    Support::Synchronized<std::shared_ptr<HaldenQuery::AccountData>> account_;
    Support::Subject<std::optional<Support::UUID>> currentAccountChanges_;
};

} // namespace Corvale
