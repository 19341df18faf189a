/*
 * Creates the one synchronisation flag of the process on first use, starting from the current
 * account's identifier, or from none without an account, and connected to later account changes.
 */
#include "app/halden/AppHalden.hpp"
#include "app/models/HaldenSynchronize.hpp"
#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

const std::shared_ptr<HaldenSynchronize>& HaldenSynchronize::shared() {
    static const std::shared_ptr<HaldenSynchronize> flag = [] {
        const auto halden = AppHalden::sharedPointer();
        const auto current = halden->account();
        return make(current ? std::optional(current->id()) : std::nullopt,
                    PreferenceManager::shared().currentAccountPublisher(), halden);
    }();
    return flag;
}

} // namespace Corvale
