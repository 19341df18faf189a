#pragma once
// Whether synchronising with the remote research database is possible now:
// `canSynchronize` holds the answer of the check whether the current account
// can obtain an access token. Every change of the current-account setting
// (and its value when the object is made) starts a new check; a newer check
// supersedes the older ones, whose late answers are dropped. The remote-
// database integration performs the check. The subscription holds the object,
// so the one shared instance lives until `stopObserving`.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

// The remote-database integration's check: answers true when its current
// account has a stored password and the token cache gives an access token,
// false otherwise; the answer may come on any thread.
class DatabaseAccessCheck {
  public:
    virtual ~DatabaseAccessCheck() = default;
    virtual void canAccessDatabase(std::function<void(bool)> answer) = 0;
};

class HaldenSynchronize : public std::enable_shared_from_this<HaldenSynchronize> {
  public:
    using AccountSetting = Support::CurrentValueSubject<std::optional<Support::UUID>>;

    HaldenSynchronize(std::optional<Support::UUID> account, std::shared_ptr<DatabaseAccessCheck> halden);
    // A new object, already observing the current-account setting.
    static std::shared_ptr<HaldenSynchronize> make(std::optional<Support::UUID> account,
                                                   const std::shared_ptr<AccountSetting>& currentAccount,
                                                   std::shared_ptr<DatabaseAccessCheck> halden);
    // The same over a publisher of the setting that gives its value at once.
    static std::shared_ptr<HaldenSynchronize> make(std::optional<Support::UUID> account,
                                                   const Support::Publisher<std::optional<Support::UUID>>& currentAccount,
                                                   std::shared_ptr<DatabaseAccessCheck> halden);
    // The application's one flag (the main menu's): made on first use over the
    // "currentAccount" setting and the remote-database hub (thread-safe).
    static const std::shared_ptr<HaldenSynchronize>& shared();

    bool canSynchronize() const { return canSynchronize_->value(); }
    // Stores the answer of a check made elsewhere (the main menu's, when its
    // account picker is shown).
    void setCanSynchronize(bool value) { canSynchronize_->send(value); }
    // Ends the subscription and with it the hold it has on the object (at shut-down).
    void stopObserving() { subscriptions_.clear(); }
    Support::CurrentValueSubject<bool>& canSynchronizePublisher() { return *canSynchronize_; }

    const std::optional<Support::UUID> account;

  private:
    void observeChanges(AccountSetting& currentAccount);
    void observeChanges(const Support::Publisher<std::optional<Support::UUID>>& currentAccount);
    void check();

    std::shared_ptr<Support::CurrentValueSubject<bool>> canSynchronize_ =
        std::make_shared<Support::CurrentValueSubject<bool>>(false);
    std::shared_ptr<DatabaseAccessCheck> halden_;
    std::atomic<uint64_t> latestCheck_{0};
    std::vector<Support::Cancellable> subscriptions_;
};

} // namespace Corvale
