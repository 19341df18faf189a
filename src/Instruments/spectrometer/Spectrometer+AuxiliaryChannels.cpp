// Queries over a spectrometer's auxiliary definitions. Each reads the list
// once and answers from that copy: by the definitions' own `channel` field
// (first match), or by position (the channel's index into the list).

#include <algorithm>
#include <map>

#include "Instruments/spectrometer/Spectrometer+AuxiliaryChannels.hpp"

namespace Instruments {

namespace {

// The shared path of the by-channel queries. R is named by the caller because it cannot be deduced
// from the lambda. nullopt means that no definition carries the channel, which keeps that case
// apart from a real answer such as 0.0 or false.
template <typename R, typename F>
std::optional<R> answer(const Spectrometer& s, AuxiliaryChannel channel, F&& from) {
    // The local keeps the list alive while d points into it. What leaves the function is an R of
    // its own, so nothing refers to the list after the return.
    const auto list = s.auxiliaryDefinitions.read();
    if (const auto* d = firstWaveformDefinition(channel, list.values())) return from(*d);
    return std::nullopt;
}

// Folds "no definition" into false, so a caller of a bool query cannot tell an unknown channel
// from a flag that is off. Where that matters, ask auxiliaryDefinition(channel) first.
template <typename F>
bool flag(const Spectrometer& s, AuxiliaryChannel channel, F&& from) {
    return answer<bool>(s, channel, std::forward<F>(from)).value_or(false);
}

// These four types count as a target, whatever their gain. A new target type must be added here,
// or isTarget answers false for it.
bool isTargetType(Waveforms::WaveformType type) {
    using T = Waveforms::WaveformType;
    return type == T::targetWaveform || type == T::highGainTargetWaveform || type == T::lowGainTargetWaveform ||
           type == T::secondaryTargetWaveform;
}

} // namespace

// Keeps list order and duplicates: two definitions with the same channel give that channel twice.
// Sorting is left to sortedAuxiliaryChannels.
std::vector<AuxiliaryChannel> Spectrometer::auxiliaryChannels() const {
    std::vector<AuxiliaryChannel> channels;
    for (const auto& d : auxiliaryDefinitions.read()) channels.push_back(d.channel);
    return channels;
}

// Hands out a copy of the first match, so later changes to the list do not show in it.
std::optional<WaveformDefinition> Spectrometer::auxiliaryDefinition(AuxiliaryChannel channel) const {
    return answer<WaveformDefinition>(*this, channel, [](const WaveformDefinition& d) { return d; });
}

// Looks up by place and ignores the definition's own channel field. If channelIndex gives 1 and
// the list holds two definitions, the second is returned even when its field names another
// channel.
std::optional<WaveformDefinition> Spectrometer::auxiliaryDefinitionAtPosition(AuxiliaryChannel channel) const {
    const auto list = auxiliaryDefinitions.read();
    // The cast makes the index unsigned, so a negative one would become huge and fail the same
    // bound check as one past the end.
    const auto index = size_t(channelIndex(channel));
    if (index < list.size()) return list[index];
    return std::nullopt;
}

// The lambda has no declared return type and so returns by value, which copies the string out of
// the list. The next three queries work the same way.
std::optional<std::string> Spectrometer::channelName(AuxiliaryChannel c) const {
    return answer<std::string>(*this, c, [](const WaveformDefinition& d) { return d.name; });
}
std::optional<std::string> Spectrometer::shortName(AuxiliaryChannel c) const {
    return answer<std::string>(*this, c, [](const WaveformDefinition& d) { return d.shortName; });
}
std::optional<std::string> Spectrometer::symbol(AuxiliaryChannel c) const {
    return answer<std::string>(*this, c, [](const WaveformDefinition& d) { return d.symbol; });
}
std::optional<std::string> Spectrometer::unit(AuxiliaryChannel c) const {
    return answer<std::string>(*this, c, [](const WaveformDefinition& d) { return d.unit; });
}
std::optional<Waveforms::WaveformType> Spectrometer::waveformType(AuxiliaryChannel c) const {
    return answer<Waveforms::WaveformType>(*this, c, [](const WaveformDefinition& d) { return d.waveformType; });
}
bool Spectrometer::isTarget(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return isTargetType(d.waveformType); });
}
std::optional<AuxiliaryElectrodeType> Spectrometer::electrodeType(AuxiliaryChannel c) const {
    return answer<AuxiliaryElectrodeType>(*this, c, [](const WaveformDefinition& d) { return d.electrodeType; });
}
std::optional<SignalType> Spectrometer::signalType(AuxiliaryChannel c) const {
    return answer<SignalType>(*this, c, [](const WaveformDefinition& d) { return d.signalType; });
}
// A channel without a definition counts as collection here, while isChargeCollection answers false
// for it, so the two are not interchangeable.
SignalType Spectrometer::signalTypeOrDefault(AuxiliaryChannel c) const {
    return signalType(c).value_or(SignalType::collection);
}
bool Spectrometer::isChargeCollection(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.signalType == SignalType::collection; });
}
// Three outcomes: nullopt without a definition, 0.0 for an electrode that is not a grid, whatever
// its stored transmission, and the stored value for a grid.
std::optional<double> Spectrometer::transmission(AuxiliaryChannel c) const {
    return answer<double>(*this, c, [](const WaveformDefinition& d) {
        return d.electrodeType == AuxiliaryElectrodeType::grid ? double(d.transmission) : 0.0;
    });
}
// Follows the rule of transmission: a stored distance is ignored unless the electrode is a grid.
std::optional<double> Spectrometer::gridToTargetDistance(AuxiliaryChannel c) const {
    return answer<double>(*this, c, [](const WaveformDefinition& d) {
        return d.electrodeType == AuxiliaryElectrodeType::grid ? d.gridToTargetDistance : 0.0;
    });
}
// A stored 0 counts as not set, so a caller that gets a value never gets 0.
std::optional<double> Spectrometer::conversion(AuxiliaryChannel c) const {
    const auto value = answer<double>(*this, c, [](const WaveformDefinition& d) { return double(d.conversion); });
    // The test for a value must come first, since dereferencing an empty optional is undefined.
    if (value && *value == 0) return std::nullopt;
    return value;
}
std::optional<Waveforms::RawDataSource> Spectrometer::rawDataSource(AuxiliaryChannel c) const {
    return answer<Waveforms::RawDataSource>(*this, c, [](const WaveformDefinition& d) { return d.rawDataSource; });
}
// The two targets have separate flags, so a channel can be the reference for one, both or neither.
bool Spectrometer::isReference(AuxiliaryChannel c, bool alternateTarget) const {
    return flag(*this, c, [&](const WaveformDefinition& d) {
        return alternateTarget ? d.isReferenceForAlternateTarget : d.isReference;
    });
}
// A reference channel scales by 1.0 whatever factor is stored. With a stored factor of 2.5 and
// only isReference set, the result is 1.0 for alternateTarget false and 2.5 for true.
std::optional<double> Spectrometer::scalingFactor(AuxiliaryChannel c, bool alternateTarget) const {
    return answer<double>(*this, c, [&](const WaveformDefinition& d) {
        const bool reference = alternateTarget ? d.isReferenceForAlternateTarget : d.isReference;
        return reference ? 1.0 : double(d.scalingFactor);
    });
}
bool Spectrometer::hasImpactChargeFeature(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.hasImpactChargeFeature; });
}
// Reads the stored flag alone, without looking at hasImpactChargeFeature. The next query asks the
// definition's own method instead.
bool Spectrometer::impactChargeFeatureIsMaximumAmplitude(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.impactChargeFeatureIsMaximumAmplitude; });
}
bool Spectrometer::hasMaximumAmplitudeImpactChargeFeature(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.impactChargeIsMaximumAmplitude(); });
}
bool Spectrometer::auxiliaryHasDustChargeFeature(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.auxiliaryHasDustChargeFeature; });
}
bool Spectrometer::dustChargeIsGridFeatureAmplitude(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.dustChargeIsGridFeatureAmplitude; });
}
bool Spectrometer::hasBulge(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.hasBulge; });
}
bool Spectrometer::hasGridSensor(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.hasGridSensor(); });
}
// Not tied to a channel, so it reads the list itself. An empty list gives false.
bool Spectrometer::hasAnyGridSensor() const {
    const auto list = auxiliaryDefinitions.read();
    return std::any_of(list.begin(), list.end(), [](const WaveformDefinition& d) { return d.hasGridSensor(); });
}
bool Spectrometer::hasWaveformModel(AuxiliaryChannel c) const {
    return flag(*this, c, [](const WaveformDefinition& d) { return d.hasWaveformModel(); });
}
// The model counts only if parameter info is present; a definition with empty info gives nullopt
// although its waveformModel field holds a value.
std::optional<Waveforms::WaveformModel> Spectrometer::waveformModel(AuxiliaryChannel c) const {
    // One copy serves both the test and the result, so both come from the same reading of the
    // list.
    const auto d = auxiliaryDefinition(c);
    if (!d || d->waveformModelParameterInfo.empty()) return std::nullopt;
    return d->waveformModel;
}
// Uses the same gate as waveformModel, so for an unchanged list both give a value or neither does.
std::optional<Waveforms::WaveformModel::Parameters> Spectrometer::waveformModelParameterInfo(AuxiliaryChannel c) const {
    const auto d = auxiliaryDefinition(c);
    if (!d || d->waveformModelParameterInfo.empty()) return std::nullopt;
    return d->waveformModelParameterInfo;
}

// ---- definitions by position and by channel ----

std::vector<AuxiliaryChannel> sortedAuxiliaryChannels(const std::shared_ptr<const Spectrometer>& s) {
    if (!s) return {};
    auto channels = s->auxiliaryChannels();
    // Orders by raw value and keeps duplicates: raw values 3, 1, 3 become 1, 3, 3.
    std::stable_sort(channels.begin(), channels.end(),
                     [](AuxiliaryChannel a, AuxiliaryChannel b) { return rawValue(a) < rawValue(b); });
    return channels;
}

std::unordered_map<AuxiliaryChannel, WaveformDefinition> auxiliaryDefinitionMap(
    const std::shared_ptr<const Spectrometer>& s) {
    std::unordered_map<AuxiliaryChannel, WaveformDefinition> map;
    if (!s) return map;
    // insert_or_assign lets a later definition replace an earlier one, whereas the member lookups
    // by channel stop at the first. With duplicate channels the two can disagree.
    for (const auto& d : s->auxiliaryDefinitions.read()) map.insert_or_assign(d.channel, d);
    return map;
}

std::vector<std::pair<AuxiliaryChannel, WaveformDefinition>> orderedAuxiliaryDefinitions(
    const std::shared_ptr<const Spectrometer>& s) {
    std::vector<std::pair<AuxiliaryChannel, WaveformDefinition>> ordered;
    if (!s) return ordered;
    std::vector<WaveformDefinition> sorted = s->auxiliaryDefinitions.read().values();
    // Stability matters: definitions of one channel stay in list order, so the last of a run is
    // also the last in the list, as the loop below needs.
    std::stable_sort(sorted.begin(), sorted.end(), [](const WaveformDefinition& a, const WaveformDefinition& b) {
        return rawValue(a.channel) < rawValue(b.channel);
    });
    // Folds each run of equal channels into its last definition. Channels 2(a), 1(b), 2(c) sort to
    // 1(b), 2(a), 2(c) and end as 1(b), 2(c), which matches auxiliaryDefinitionMap.
    for (auto& d : sorted) {
        if (!ordered.empty() && ordered.back().first == d.channel)
            ordered.back().second = std::move(d);
        else
            ordered.emplace_back(d.channel, std::move(d));
    }
    return ordered;
}

std::optional<std::vector<WaveformDefinition>> nonEmptyAuxiliaryDefinitions(
    const std::shared_ptr<const Spectrometer>& s) {
    if (!s) return std::nullopt;
    const auto list = s->auxiliaryDefinitions.read();
    // An empty list is treated like no spectrometer, so a returned vector has at least one
    // element.
    if (list.empty()) return std::nullopt;
    return list.values();
}

// Despite sharing its name with the member function, this looks up by position and not by the
// channel field.
std::optional<WaveformDefinition> auxiliaryDefinition(AuxiliaryChannel channel,
                                                      const std::shared_ptr<const Spectrometer>& s) {
    if (!s) return std::nullopt;
    return s->auxiliaryDefinitionAtPosition(channel);
}

// Goes through the positional lookup above, so it can differ from the member waveformType when the
// list is not in channel order.
std::optional<Waveforms::WaveformType> auxiliaryWaveformType(AuxiliaryChannel channel,
                                                             const std::shared_ptr<const Spectrometer>& s) {
    if (auto d = auxiliaryDefinition(channel, s)) return d->waveformType;
    return std::nullopt;
}

} // namespace Instruments
