/*
 * Copies the joined bytes and header words of an event into a record of its own, without decoding
 * a sample, and encodes them by key.
 */
#include "Shardmill/event/TavoRawEventDTO.hpp"

#include "Shardmill/event/TavoEvent.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

TavoRawEventDTO::TavoRawEventDTO(const TavoEvent& event) {
    instrument = InstrumentType::tavo;
    // The lines below dereference the header, so this check has to precede them.
    if (!event.header) throw ShardmillError::missingEventHeader(InstrumentType::tavo);
    // Two records of the same event differ here, whereas TavoEventContent derives its identifier
    // from the event.
    uuid = Support::UUID();
    eventNumber = event.header->eventNumber;
    instrumentTime = event.instrumentTime();
    eventCount = event.eventCount;
    data = event.rawData;
    header = event.header->rawData;
}

void TavoRawEventDTO::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("instrument", instrument);
    c.encode("uuid", uuid);
    c.encode("eventNumber", eventNumber);
    c.encode("instrumentTime", instrumentTime);
    c.encode("data", data);
    c.encode("header", header);
    c.encode("eventCount", eventCount);
}

} // namespace Shardmill
