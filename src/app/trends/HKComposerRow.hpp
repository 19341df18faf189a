#pragma once
// One line of the channel composer's list: a housekeeping channel's key (its
// identity in the list), the name shown (the configured label, else the key)
// and the colour of that name (the configured colour; none stands for the
// platform's primary text colour). Fixed once made.

#include <optional>
#include <string>

#include "app/project/CodableRGBAColor.hpp"
#include "app/settings/HKChannelConfig.hpp"

namespace Corvale {

struct HKComposerRow {
    std::string key;
    std::string label;
    std::optional<CodableRGBAColor> color;

    // The row of a key, labelled and coloured from its configuration when it has one.
    static HKComposerRow make(const std::string& key, const HKChannelConfigs& configs);
};

} // namespace Corvale
