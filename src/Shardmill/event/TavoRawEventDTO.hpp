#pragma once
// A Tavo event of the first flight-software generations published
// undecoded, for the raw flash-RAM option of the extractors: its joined data
// bytes and its header words, with a fresh identifier. Written, never read.

#include <cstdint>
#include <vector>

#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

struct TavoEvent;

struct TavoRawEventDTO : InstrumentEventContent {
    InstrumentType instrument = InstrumentType::tavo;
    Support::UUID uuid;  // random, drawn when the record is made
    int64_t eventCount = 0;
    int64_t eventNumber = 0;
    double instrumentTime = 0;
    std::vector<uint8_t> data;
    std::vector<uint32_t> header;

    // Throws `missingEventHeader` (tavo) for an event without a header.
    explicit TavoRawEventDTO(const TavoEvent& event);

    InstrumentType instrumentType() const override { return instrument; }
    // "instrument", "uuid", "eventNumber", "instrumentTime", "data", "header",
    // "eventCount"; data and header as arrays of numbers.
    void encode(Support::Encoder& encoder) const override;
};

} // namespace Shardmill
