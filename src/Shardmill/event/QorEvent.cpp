/*
 * Refuses to assemble Qor events from packets, and turns a default-constructed event without raw
 * data into a content holding just its instrument.
 */
#include "Shardmill/event/QorEvent.hpp"

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/event/QorEventContent.hpp"

namespace Shardmill {

QorEvent::QorEvent(std::span<const PacketPointer>, int64_t eventCount_, EventReportHandler reportHandler_)
    : eventCount(eventCount_), reportHandler(std::move(reportHandler_)) {
    // Throwing here means no object results, so `extractContent()` can run only on
    // default-constructed events.
    throw ShardmillError::unsupportedFeature(InstrumentType::qor, "QorEvent not implemented yet");
}

InstrumentEventContentPointer QorEvent::extractContent() const {
    if (!rawData.empty()) throw ShardmillError::wrongEventDataLength(InstrumentType::qor);
    return std::make_shared<const QorEventContent>();
}

} // namespace Shardmill
