#pragma once
// A spectrometer's auxiliary definitions by channel: the sorted channel list,
// a map by the definitions' own channel (the last definition of a channel
// wins), the same ordered by channel, and the definition at the channel's
// position in the list. No spectrometer gives the empty result.

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Instruments/spectrometer/Spectrometer.hpp"

template <>
struct std::hash<Instruments::AuxiliaryChannel> {
    size_t operator()(Instruments::AuxiliaryChannel channel) const noexcept {
        return std::hash<int64_t>()(Instruments::rawValue(channel));
    }
};

namespace Instruments {

std::vector<AuxiliaryChannel> sortedAuxiliaryChannels(const std::shared_ptr<const Spectrometer>& spectrometer);
std::unordered_map<AuxiliaryChannel, WaveformDefinition> auxiliaryDefinitionMap(
    const std::shared_ptr<const Spectrometer>& spectrometer);
// In ascending channel order, each channel once.
std::vector<std::pair<AuxiliaryChannel, WaveformDefinition>> orderedAuxiliaryDefinitions(
    const std::shared_ptr<const Spectrometer>& spectrometer);
std::optional<std::vector<WaveformDefinition>> nonEmptyAuxiliaryDefinitions(
    const std::shared_ptr<const Spectrometer>& spectrometer);
std::optional<WaveformDefinition> auxiliaryDefinition(AuxiliaryChannel channel,
                                                      const std::shared_ptr<const Spectrometer>& spectrometer);
std::optional<Waveforms::WaveformType> auxiliaryWaveformType(AuxiliaryChannel channel,
                                                             const std::shared_ptr<const Spectrometer>& spectrometer);

} // namespace Instruments
