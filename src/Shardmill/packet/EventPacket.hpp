#pragma once
// The protocol of the science records that carry fragments of an instrument
// event: the Ruma science transfer record, the Tavo science data and science
// fetch records and the Qor science records (which answer neutral values: Qor
// events are not assembled from packets). The event assembly decides with
// these answers which fragments form one event, in which order.
// A record is an event packet when `dynamic_cast<const EventPacket*>` of it succeeds.

#include <cstdint>
#include <optional>
#include <span>

#include "Shardmill/base/InstrumentType.hpp"

namespace Shardmill {

// The key that groups the fragments of one event: event number and aid of the
// fragment's metadata.
struct EventKey {
    uint16_t eventNumber = 0;
    uint32_t aid = 0;
    friend bool operator==(const EventKey&, const EventKey&) = default;
    friend auto operator<=>(const EventKey&, const EventKey&) = default;
};

class EventPacket {
public:
    virtual ~EventPacket() = default;

    // The family of the record.
    virtual InstrumentType instrumentType() const = 0;
    // Number of the event the fragment belongs to.
    virtual int64_t eventNumber() const = 0;
    // Total data bytes of the whole event, known from the fragment with the event header.
    virtual std::optional<int64_t> expectedEventDataLength() const = 0;
    // The fragment's waveform bytes, without an event header; valid while the record lives.
    virtual std::span<const uint8_t> eventData() const = 0;
    // Number of bytes of the record's data.
    virtual int64_t dataLength() const = 0;
    virtual EventKey eventKey() const = 0;
    // The count of parts the fragment announces for its event; none when it announces none.
    virtual std::optional<int64_t> expectedFragmentCount() const = 0;
    // Raw value of the fragment's data type.
    virtual int64_t dataTypeValue() const = 0;
    // The fragment is one of several.
    virtual bool isFragmented() const = 0;
    // Position of the fragment within its event; 0 for the first.
    virtual int64_t fragmentOffset() const = 0;

    // aid << 32 | event number: one value for all packets of an event.
    uint64_t eventIdentifier() const {
        const EventKey key = eventKey();
        return (uint64_t{key.aid} << 32) | key.eventNumber;
    }

protected:
    EventPacket() = default;
    EventPacket(const EventPacket&) = default;
    EventPacket& operator=(const EventPacket&) = default;
};

} // namespace Shardmill
