/*
 * Turns packets and science events into JSON text. Packets that give no JSON are left out, while
 * events are all or nothing: one missing event abandons the whole text by an exception.
 */
#include "PacketHandler/PacketExport.hpp"

#include <sstream>

#include "PacketHandler/ScienceEventsWriter.hpp"
#include "Shardmill/packet/Packet.hpp"

namespace PacketHandler {


void appendPacketJSON(std::string& text, const Shardmill::Packet& packet) {
    if (auto json = packet.jsonString()) text += *json;
}

std::string packetsJSON(const std::vector<std::shared_ptr<Shardmill::Packet>>& packets) {
    std::string text;
    // Null packets are skipped, and the texts are joined with nothing added between them.
    for (const auto& packet : packets)
        if (packet) appendPacketJSON(text, *packet);
    return text;
}

std::optional<std::string> scienceEventsJSON(const std::vector<Shardmill::InstrumentEventContentPointer>& events,
                                             Shardmill::InstrumentType instrument) {
    std::ostringstream text;
    ScienceEventsWriter writer(text, instrument);
    // Tested before any event is added, so nullopt does not mean that the event list was empty.
    if (!writer.hasRecords()) return std::nullopt;
    // All of one record kind, of the project's instrument, or nothing.
    for (const auto& event : events) {
        if (!event) throw ExportError("Undefined event DTO");
        writer.add(*event);
    }
    writer.finish();
    return text.str();
}

} // namespace PacketHandler
