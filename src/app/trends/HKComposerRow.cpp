/*
 * Builds a composer row from one configuration lookup; an unconfigured channel shows its key,
 * without a colour.
 */
#include "app/trends/HKComposerRow.hpp"

namespace Corvale {

HKComposerRow HKComposerRow::make(const std::string& key, const HKChannelConfigs& configs) {
    const auto found = configs.find(key);
    if (found == configs.end()) return {key, key, std::nullopt};
    return {key, found->second.label, found->second.color};
}

} // namespace Corvale
