#pragma once
// What every processed event (the on-board evaluation of an instrument event
// that science catalogs carry) offers whatever its instrument: an
// identifier, an event time, an event number and keyed parameters whose key
// type the instrument chooses. `TavoProcessedEvent` satisfies it.

#include <concepts>
#include <cstdint>
#include <map>

#include "Shardmill/processed/ProcessedEventValue.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

template <typename E>
concept ProcessedEvent = requires(const E& event) {
    typename E::ProcessedEventParameter;
    { event.id } -> std::convertible_to<Support::UUID>;
    { event.eventTime } -> std::convertible_to<int64_t>;
    { event.eventNumber } -> std::convertible_to<int64_t>;
    { event.parameters } -> std::convertible_to<std::map<typename E::ProcessedEventParameter, ProcessedEventValue>>;
};

} // namespace Shardmill
