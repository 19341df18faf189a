/*
 * Gives gains their display text and picks those that a number of gain stages offers.
 */
#include "Instruments/definitions/Gain.hpp"

namespace Instruments {

std::string description(Gain gain) {
    if (gain == Gain::hdr) return "High Dynamic Range";
    return "Stage " + std::to_string(Support::rawValue(gain));
}

std::vector<Gain> availableGains(size_t stageCount) {
    std::vector<Gain> gains;
    if (stageCount < 2) return gains;
    // Enum positions start at 0, so three stages give gain1 to gain3.
    for (auto gain : Support::allCases<Gain>())
        if (size_t(gain) < stageCount) gains.push_back(gain);
    return gains;
}

} // namespace Instruments
