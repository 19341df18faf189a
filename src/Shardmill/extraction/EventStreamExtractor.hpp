#pragma once
// The event stage: turns a stream of typed packets into a stream of event
// contents. It keeps the packets that carry event fragments, gathers them
// per event, emits an event as soon as its packets are complete (or, for the
// events left incomplete, when the packets end), has the event assembly of
// its instrument build the content and passes the contents on. It runs on the
// thread that delivers the packets and takes no lock; the event counter of a
// call is shared by its subscriptions and atomic, so they may run on
// different threads.

#include <cstdint>
#include <functional>
#include <vector>

#include "Shardmill/event/InstrumentEvent.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/concurrency/Subject.hpp"

namespace Shardmill {

class EventStreamExtractor {
public:
    // Builds the content of one gathered event: its packets (event packets of
    // one event, the first one's instrument choosing the assembly), its count
    // in the stream (from 1) and the report handler. None for a list the stage
    // does not assemble (Qor); throws ShardmillError when the packets make no event.
    using Assembly = std::function<InstrumentEventContentPointer(const std::vector<PacketPointer>& packets,
                                                                  int64_t count, const EventReportHandler& report,
                                                                  bool rawFlashData)>;

    explicit EventStreamExtractor(EventReportHandler reportHandler = nullptr);

    // Handed to the assembly of every event.
    EventReportHandler reportHandler;

    // The event contents of the packets of `source`, grouped per event by
    // `EventPacket::eventIdentifier`. Nothing happens until the result is
    // subscribed; subscribing subscribes to the source. With `rawFlashData`,
    // Tavo events are taken as raw flash-RAM records.
    Support::Publisher<InstrumentEventContentPointer> eventStream(Support::Publisher<PacketPointer> source,
                                                                  bool rawFlashData) const;
    // The same over a list of packets, fed synchronously on the subscribing thread.
    Support::Publisher<InstrumentEventContentPointer> eventStream(std::vector<PacketPointer> packets,
                                                                  bool rawFlashData) const;
    // The same over a source that may run for ever, grouping by event number
    // alone; only the latest 4096 emitted numbers stay taken, so the numbers
    // may wrap; an event left incomplete leaves as it stands when its number
    // comes back after more than 4096 later events have opened.
    Support::Publisher<InstrumentEventContentPointer> eventStreamFromRelay(Support::Publisher<PacketPointer> relay,
                                                                           bool rawFlashData) const;

    // The instruments' event assembly (Tavo and Ruma; none for Qor lists).
    static InstrumentEventContentPointer assemble(const std::vector<PacketPointer>& packets, int64_t count,
                                                  const EventReportHandler& report, bool rawFlashData);
    // The same; `skipped` also hears the text of an event left out
    // ("Event #n skipped: …"), so that a caller can collect those texts
    // without asking for the assembly's progress lines.
    static InstrumentEventContentPointer assemble(const std::vector<PacketPointer>& packets, int64_t count,
                                                  const EventReportHandler& report, bool rawFlashData,
                                                  const EventReportHandler& skipped);

    // Replaces the assembly (the default is `assemble`).
    void setAssembly(Assembly assembly) { assembly_ = std::move(assembly); }

private:
    Support::Publisher<InstrumentEventContentPointer> stream(Support::Publisher<PacketPointer> source,
                                                             bool rawFlashData, bool byEventNumber) const;
    Assembly assembly_;
};

} // namespace Shardmill
