/*
 * Keeps the account list, the current identifier and their settings in step, and obtains tokens
 * for the selected account. Identifier and list are held separately; resolveAccount joins them
 * into the snapshot that account() returns, and setCurrentAccount and reloadAccounts call it
 * before they write a setting or notify. Token requests and connection checks go through the
 * keychain password to the token cache.
 */
#include "app/halden/AppHalden.hpp"

#include <thread>

#include "Support/core/errors/Logging.hpp"
#include "app/halden/HaldenDatabase.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "remote-client/keychain/AccountData+Keychain.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

namespace Corvale {

// The data-set cache receives *this before construction is finished; that works because its
// constructor only keeps the reference. The identifier and the list are read in the initialisers,
// so resolveAccount finds both in the body.
AppHalden::AppHalden(PreferenceManager& preferences, const HaldenQuery::HaldenHTTPClient& urlSession)
    : preferences_(preferences),
      access_(std::make_unique<HaldenQuery::AccessTokenCache>(HaldenDatabase::standard(), urlSession)),
      dataSets_(*this, urlSession), spectrometers_(urlSession),
      currentAccount_(preferences.get(Preferences::currentAccount)), accounts_(preferences.get(Preferences::accounts)) {
    resolveAccount();
}

std::shared_ptr<AppHalden> AppHalden::sharedPointer() {
    // Held by a shared_ptr because canAccessDatabase calls shared_from_this.
    static const std::shared_ptr<AppHalden> halden = std::make_shared<AppHalden>(PreferenceManager::shared());
    return halden;
}

AppHalden& AppHalden::shared() { return *sharedPointer(); }

std::vector<std::shared_ptr<HaldenQuery::AccountData>> AppHalden::accounts() const { return accounts_.read(); }

void AppHalden::setAccounts(std::vector<std::shared_ptr<HaldenQuery::AccountData>> accounts) {
    accounts_.write(accounts);
    preferences_.set(Preferences::accounts, accounts);
}

std::optional<Support::UUID> AppHalden::currentAccount() const { return currentAccount_.read(); }

void AppHalden::setCurrentAccount(std::optional<Support::UUID> account) {
    currentAccount_.write(account);
    resolveAccount();
    preferences_.set(Preferences::currentAccount, account);
    // Sent last, so a subscriber finds the snapshot and the setting already changed.
    currentAccountChanges_.send(account);
}

std::shared_ptr<HaldenQuery::AccountData> AppHalden::defaultAccount() const { return preferences_.defaultAccount(); }

void AppHalden::reloadAccounts() {
    // Both values are in place before either setting is written: an observer
    // of "currentAccount" (the synchronisation flag's check, on its own
    // thread) must find the reloaded list's account, not none from the old list.
    const auto current = preferences_.get(Preferences::currentAccount);
    auto accounts = preferences_.get(Preferences::accounts);
    currentAccount_.write(current);
    accounts_.write(accounts);
    resolveAccount();
    preferences_.set(Preferences::currentAccount, current);
    preferences_.set(Preferences::accounts, accounts);
    // Sent even when the identifier is the same as before, since the reloaded list may hold
    // another account object under it.
    currentAccountChanges_.send(current);
}

void AppHalden::resolveAccount() {
    const auto current = currentAccount_.read();
    std::shared_ptr<HaldenQuery::AccountData> selected;
    if (current)
        selected = accounts_.withLock([&](const auto& list) -> std::shared_ptr<HaldenQuery::AccountData> {
            // Null entries are skipped and the first match wins: for the list A, null, B1, B2,
            // where B1 and B2 share the current identifier, the result is B1. Without a match the
            // snapshot becomes null.
            for (const auto& candidate : list)
                if (candidate && candidate->id() == *current) return candidate;
            return nullptr;
        });
    account_.write(std::move(selected));
}

HaldenQuery::AccessToken AppHalden::accessToken(std::shared_ptr<HaldenQuery::AccountData> account) {
    try {
        // Thrown inside the try, so a missing account leaves through the same conversion as
        // keychain and token failures.
        if (!account)
            throw HaldenQuery::HaldenQueryError(HaldenQuery::HaldenQueryError::Case::somethingWentWrong,
                                                "Undefined account data");
        return access_->token(*account, HaldenUI::password(*account));
    } catch (...) {
        throw HaldenQuery::HaldenQueryError::convert(std::current_exception(), "data");
    }
}

void AppHalden::resetAccessToken(const HaldenQuery::AccountData& account) noexcept {
    access_->removeToken(account.id());
}

bool AppHalden::canConnect() const {
    // One snapshot serves the whole check, so password and token belong to the same account even
    // if the selection changes meanwhile.
    const auto selected = account();
    if (!selected) return false;
    const auto password = HaldenUI::password(*selected);
    if (!password) return false;
    try {
        access_->token(*selected, password);
        return true;
    } catch (...) {
        return false;
    }
}

void AppHalden::canAccessDatabase(std::function<void(bool)> answer) {
    // The captured shared_ptr keeps the hub alive until the detached thread has answered. The hub
    // must therefore be owned by a shared_ptr, or shared_from_this throws. The answer callback
    // must not throw, because nothing on that thread catches it and the process would end.
    std::thread([self = shared_from_this(), answer = std::move(answer)] { answer(self->canConnect()); }).detach();
}

void AppHalden::resetCaches() {
    spectrometers_.reset();
    // Also makes a data-set fetch still under way discard its result.
    dataSets_.reset();
    Support::namedLogger<"AppHalden">()->info("Reset halden caches");
}

std::string AppHalden::description() const {
    const auto selected = account();
    return selected ? selected->description() : std::string();
}

} // namespace Corvale
