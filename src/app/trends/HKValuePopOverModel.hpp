#pragma once
// The content of the housekeeping value pop-over of the trend window: the
// channel's description, the sample's value text with its unit and the
// statistics around it, and the sample's date. A new one is made per click.

#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/housekeeping/HkValue.hpp"

namespace Corvale {

struct HKValuePopOverModel {
    Support::UUID id;
    std::string name;
    std::string value;
    Support::Date date;
    std::string description;

    // The sample's value times the channel's scale in its unit's format
    // ("3.14 V", "12.3 mA", "21.0 °C", nothing for no unit), then, with
    // statistics, " (mean±deviation)" and the unit symbol, both scaled too:
    // "21.0 °C (20.00±0.50)°C".
    static std::string valueText(const HkValue& value, const HKChannel& channel,
                                 const std::optional<std::vector<double>>& statistics);
};

} // namespace Corvale
