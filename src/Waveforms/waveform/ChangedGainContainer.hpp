#pragma once
// The gain-switch features of a Qor channel as a waveform's remote record
// carries them (a JSON text under "changedGain"): the switch times and sample
// indices when present, and whether the switch stagnated (always written).

#include <cstdint>
#include <optional>
#include <vector>

#include "Support/core/coding/Coding.hpp"

namespace Waveforms {

struct ChangedGainContainer {
    std::optional<std::vector<double>> qorGainSwitchTimes;
    std::optional<std::vector<int64_t>> qorGainSwitchIndices;
    bool qorStagnatedSwitch = false;

    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encodeIfPresent("qorGainSwitchTimes", qorGainSwitchTimes);
        c.encodeIfPresent("qorGainSwitchIndices", qorGainSwitchIndices);
        c.encode("qorStagnatedSwitch", qorStagnatedSwitch);
    }
    static ChangedGainContainer decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        ChangedGainContainer container;
        c.decode("qorGainSwitchTimes", container.qorGainSwitchTimes);
        c.decode("qorGainSwitchIndices", container.qorGainSwitchIndices);
        c.decode("qorStagnatedSwitch", container.qorStagnatedSwitch);
        return container;
    }
};

} // namespace Waveforms
