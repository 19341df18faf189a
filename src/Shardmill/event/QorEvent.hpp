#pragma once
// The Qor event record. Qor science packets are read, but Qor events are not
// assembled: constructing one from packets fails, and the extractor passes
// that failure on.

#include <cstdint>
#include <span>
#include <vector>

#include "Shardmill/event/InstrumentEvent.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

struct QorEvent {
    int64_t eventCount = 0;
    std::vector<Support::UUID> packets;
    std::vector<uint8_t> rawData;
    EventReportHandler reportHandler;

    QorEvent() = default;
    // Always throws `unsupportedFeature` (qor, "QorEvent not implemented yet").
    QorEvent(std::span<const PacketPointer> packets, int64_t eventCount, EventReportHandler reportHandler = {});

    // A `QorEventContent` when `rawData` is empty; throws
    // `wrongEventDataLength` (qor) otherwise.
    InstrumentEventContentPointer extractContent() const;
};

} // namespace Shardmill
