#pragma once
// One line of the Packets window's table: the row fields every packet row
// shows (PacketRowFields) and the event columns, the event number and the
// count of the spectrum the packet was assembled into. It keeps neither the
// packet nor the project. The packet list model builds one per packet,
// filters them by their family's packet type and sorts them by column.

#include <cstdint>
#include <optional>
#include <string>

#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/packets/PacketRowFields.hpp"

namespace Corvale {

class PacketListTableRow : public PacketRowFields {
  public:
    PacketListTableRow(const Shardmill::Packet& packet, int64_t index, std::optional<Support::UUID> eventID,
                       std::optional<int64_t> eventCount);

    // The event number of a science-transfer packet in decimal, "-" otherwise.
    std::string eventNumberString;
    // The event count in decimal; "" without an event.
    std::string eventCountString;

    // The cycle colour of the event number of a science-transfer packet, clear otherwise.
    const Colours::PlatformColor& eventNumberColor() const {
        return hasAid ? cycleColor(eventNumber) : clearColor();
    }
};

} // namespace Corvale
