#pragma once
// What a record of a line in one gain channel offers: a read-only identity,
// the gain stage, the channel definition, the amplitude (volts, and raw DN
// when known), the peak time and the clipping flag, each readable and
// writable, and construction from those six values in that order.

#include <concepts>
#include <optional>

#include "Instruments/definitions/Gain.hpp"
#include "Support/core/values/UUID.hpp"

namespace DovArerevid {

template <typename Record>
concept LineAtGainProtocol =
    std::constructible_from<Record, std::optional<Instruments::Gain>, std::optional<Support::UUID>, float,
                            std::optional<float>, double, bool> &&
    requires(Record record, const Record& constant) {
        { constant.id } -> std::convertible_to<Support::UUID>;
        { record.gain } -> std::same_as<std::optional<Instruments::Gain>&>;
        { record.definition } -> std::same_as<std::optional<Support::UUID>&>;
        { record.amplitudeAtPeak } -> std::same_as<float&>;
        { record.rawAmplitudeAtPeak } -> std::same_as<std::optional<float>&>;
        { record.timeAtPeak } -> std::same_as<double&>;
        { record.isClipped } -> std::same_as<bool&>;
    };

} // namespace DovArerevid
