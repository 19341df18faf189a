/*
 * Supplies the display texts, symbols and units of the control parameters; a case without a symbol
 * or unit leaves its switch and gets an empty text, so callers need no special case.
 */
#include "Chemistry/lines/ControlParameter.hpp"

namespace Chemistry {

std::string_view description(ControlParameter value) { return Support::text(value); }

std::string_view symbol(ControlParameter value) {
    switch (value) {
    case ControlParameter::speed: return "v";
    case ControlParameter::energy: return "E";
    case ControlParameter::energyDensity: return "\u03C1";
    case ControlParameter::none: break;
    }
    return "";
}

std::string_view unit(ControlParameter value) {
    switch (value) {
    case ControlParameter::speed: return "km/s";
    case ControlParameter::energy: return "eV";
    case ControlParameter::none:
    case ControlParameter::energyDensity: break;
    }
    return "";
}

const std::vector<std::string_view>& controlParameterDescriptions() {
    // Built on the first call and shared afterwards. The order is that of the enum table's
    // entries, so a new entry there appears here without a change.
    static const std::vector<std::string_view> texts = [] {
        std::vector<std::string_view> all;
        for (const auto& entry : Support::EnumTable<ControlParameter>::entries) all.push_back(entry.text);
        return all;
    }();
    return texts;
}

} // namespace Chemistry
