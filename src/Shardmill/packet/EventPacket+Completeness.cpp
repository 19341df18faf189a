/*
 * Takes one of two routes to its answer, counting packets or summing bytes, chosen by the first
 * packet alone.
 */
#include "Shardmill/packet/EventPacket+Completeness.hpp"

namespace Shardmill {

bool isCompleteEvent(std::span<const EventPacket* const> packets) {
    if (packets.empty()) return false;
    for (const EventPacket* packet : packets)
        if (packet == nullptr) return false;

    if (const auto expected = packets.front()->expectedFragmentCount()) {
        const int64_t count = int64_t(packets.size());
        // Flagged fragments only raise the number required, so a count below the announced one
        // fails before the scan.
        if (count < *expected) return false;
        const int64_t eventNumber = packets.front()->eventNumber();
        int64_t fragmented = 0;
        for (const EventPacket* packet : packets) {
            if (packet->eventNumber() != eventNumber) return false;
            if (packet->isFragmented()) ++fragmented;
        }
        // This amounts to needing exactly as many unflagged packets as announced: with 2 announced
        // and 3 flagged, 5 packets must be present.
        return count == *expected + fragmented;
    }

    const EventPacket* first = nullptr;
    for (const EventPacket* packet : packets)
        if (packet->fragmentOffset() == 0) {
            first = packet;
            break;
        }
    if (first == nullptr) return false;
    int64_t total = 0;
    for (const EventPacket* packet : packets) {
        if (packet->eventNumber() != first->eventNumber()) return false;
        total += packet->dataLength();
    }
    // Without a length from the header fragment the answer is false, whatever the sum.
    const auto expectedLength = first->expectedEventDataLength();
    return expectedLength && total == *expectedLength;
}

} // namespace Shardmill
