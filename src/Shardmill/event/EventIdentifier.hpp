#pragma once
// The identifier of a decoded Tavo or Ruma event, composed from its AID,
// event number and instrument time, so that the same event gets the same
// identifier whatever run of the extraction produced it. Bytes 0-3 the AID,
// 4-5 the event number, 6-9 the fixed 01 00 D2 04, 10-15 the whole seconds of
// the instrument time, each least significant byte first; no version or
// variant bits.

#include <cstdint>

#include "Support/core/values/UUID.hpp"

namespace Shardmill {

// `aid` is a 32-bit quantity; the instrument time is truncated toward zero
// (a negative or non-finite time counts as 0 seconds).
Support::UUID eventIdentifier(int64_t aid, int64_t eventNumber, double instrumentTime);

} // namespace Shardmill
