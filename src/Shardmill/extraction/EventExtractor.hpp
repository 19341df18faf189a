#pragma once
// The event front end for packets already in hand, a list or a publisher of
// packets: the packet store re-assembles a document's events with it. The
// event contents go to `eventSubject`, or are returned.

#include <future>
#include <optional>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/DisposeBag.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/Date.hpp"

namespace Shardmill {

class EventExtractor {
public:
    // `clockEpoch` is the epoch of the instrument clock; the extraction takes
    // each event's instrument from its packets.
    EventExtractor(InstrumentType instrument, Support::Date clockEpoch)
        : instrument(instrument), clockEpoch(clockEpoch) {}

    InstrumentType instrument;
    Support::Date clockEpoch;
    // The contents of the forms without result, then their end.
    // A failure is a ShardmillError.
    std::shared_ptr<Support::Subject<InstrumentEventContentPointer>> eventSubject =
        std::make_shared<Support::Subject<InstrumentEventContentPointer>>();
    std::optional<Support::Cancellable> subscription;
    std::optional<DisposeBag> disposeBag;

    // Sends the contents of the list's events, then the end, to `eventSubject`
    // before it returns.
    void extract(const std::vector<PacketPointer>& packets);

    // The contents of the list's events, in the order they complete. A failure
    // is an ExtractionFailure (a ShardmillError) carrying the contents
    // assembled before it.
    std::vector<InstrumentEventContentPointer> extractEvents(const std::vector<PacketPointer>& packets);

    // Feeds the event stage from a publisher of packets: contents, then the
    // end, reach `eventSubject` on the publisher's thread as it delivers. A
    // failure of the publisher is passed on at once.
    void extract(Support::Subject<PacketPointer>& publisher);

    // The publisher form, returning the contents once `eventSubject` ends.
    std::future<std::vector<InstrumentEventContentPointer>> extractAsync(Support::Subject<PacketPointer>& publisher);

private:
    std::optional<Support::Cancellable> collector_;
};

} // namespace Shardmill
