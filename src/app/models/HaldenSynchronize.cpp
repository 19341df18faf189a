/*
 * Keeps a yes/no flag in step with the current account: a value from the account setting starts an
 * access check, and its answer reaches the flag through the main queue.
 */
#include "app/models/HaldenSynchronize.hpp"

#include "Support/core/concurrency/MainQueue.hpp"

namespace Corvale {

HaldenSynchronize::HaldenSynchronize(std::optional<Support::UUID> account, std::shared_ptr<DatabaseAccessCheck> halden)
    : account(account), halden_(std::move(halden)) {}

std::shared_ptr<HaldenSynchronize> HaldenSynchronize::make(std::optional<Support::UUID> account,
                                                           const std::shared_ptr<AccountSetting>& currentAccount,
                                                           std::shared_ptr<DatabaseAccessCheck> halden) {
    // Observing has to wait until make_shared has returned, because shared_from_this throws while
    // no shared_ptr owns the object.
    auto object = std::make_shared<HaldenSynchronize>(account, std::move(halden));
    object->observeChanges(*currentAccount);
    return object;
}

void HaldenSynchronize::observeChanges(AccountSetting& currentAccount) {
    subscriptions_.push_back(
        currentAccount.sink([self = shared_from_this()](const std::optional<Support::UUID>&) { self->check(); }));
}

void HaldenSynchronize::check() {
    // With checks 1 and 2 in flight the counter stands at 2, so answer 1 is dropped even if it
    // arrives last.
    const uint64_t generation = ++latestCheck_;
    halden_->canAccessDatabase([self = shared_from_this(), generation](bool answer) {
        Support::MainQueue::async([self, generation, answer] {
            // An answer to a check that a newer one superseded is stale.
            if (self->latestCheck_.load() != generation) return;
            self->canSynchronize_->send(answer);
        });
    });
}

} // namespace Corvale
