/*
 * Builds an event from a short list of parameter and value pairs, with helpers that wrap plain
 * numbers and booleans as typed values.
 */
#pragma once
// Processed events of given parameter values, for the waveform plot tests.

#include <utility>
#include <vector>

#include "events/records/ProcessedEvent.hpp"

namespace ProcessedEvents {

using P = Events::ProcessedEventParameter;
using Value = Events::ProcessedEventValue;
using Values = std::vector<std::pair<P, Value>>;

// Parameters not listed stay unset, and a key listed twice keeps its last value.
inline Events::ProcessedEvent make(const Values& values) {
    Events::ProcessedEvent::Parameters parameters;
    for (const auto& [key, value] : values)
        parameters[key] = value;
    return Events::ProcessedEvent(Support::UUID(), 0, 1, std::nullopt, parameters);
}
inline Value integer(int64_t v) { return Value::integer(v); }
inline Value real(double v) { return Value::real(v); }
inline Value boolean(bool v) { return Value::boolean(v); }

} // namespace ProcessedEvents
