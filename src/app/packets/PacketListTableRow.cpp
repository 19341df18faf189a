#include "app/packets/PacketListTableRow.hpp"

namespace Corvale {

PacketListTableRow::PacketListTableRow(const Shardmill::Packet& packet, int64_t index,
                                       std::optional<Support::UUID> eventID, std::optional<int64_t> eventCount)
    : PacketRowFields(packet, index, eventID, eventCount) {
    // Science-transfer packets are the ones with metadata fields, and only they carry an AID.
    if (hasAid)
        setDecimal(eventNumberString, eventNumber);
    else
        eventNumberString = "-";
    if (eventCount) setDecimal(eventCountString, *eventCount);
}

} // namespace Corvale
