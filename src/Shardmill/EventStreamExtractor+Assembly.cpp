// The event assembly the event stage hands each gathered event to.

#include "Shardmill/EventPacket.hpp"
#include "Shardmill/EventStreamExtractor.hpp"
#include "Shardmill/ShardmillError.hpp"

namespace Shardmill {

InstrumentEventContentPointer EventStreamExtractor::assemble(const std::vector<PacketPointer>& packets, int64_t count,
                                                             const EventReportHandler& report, bool rawFlashData) {
    (void)count;
    (void)report;
    (void)rawFlashData;
    if (packets.empty()) throw ShardmillError::unknownInstrument();
    const auto* first = dynamic_cast<const EventPacket*>(packets.front().get());
    switch (first ? first->instrumentType() : InstrumentType::unknown) {
    case InstrumentType::qor: return nullptr; // Qor events are not assembled from packets
    case InstrumentType::tavo:
    case InstrumentType::ruma:
    case InstrumentType::hek:
    case InstrumentType::unknown: break;
    }
    throw ShardmillError::unknownInstrument();
}

} // namespace Shardmill
