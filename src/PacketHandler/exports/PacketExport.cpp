/*
 * Builds both exports as strings in memory: packets are joined text by text and failures counted,
 * while events go through ScienceEventsWriter, where one unsuitable record ends the whole export.
 */
#include "PacketHandler/exports/PacketExport.hpp"

#include <sstream>

#include <fmt/format.h>

#include "PacketHandler/exports/ScienceEventsWriter.hpp"
#include "Shardmill/packet/Packet.hpp"

namespace PacketHandler {

bool appendPacketJSON(std::string& text, const Shardmill::Packet& packet) {
    auto json = packet.jsonString();
    if (!json) return false;
    text += *json;
    return true;
}

std::string packetsJSON(const std::vector<std::shared_ptr<Shardmill::Packet>>& packets, int64_t& leftOut) {
    std::string text;
    // Reset on entry, so counts do not add up over several calls.
    leftOut = 0;
    // A null pointer is skipped without being counted; only a packet that fails to encode is.
    for (const auto& packet : packets)
        if (packet && !appendPacketJSON(text, *packet)) ++leftOut;
    return text;
}

std::string packetsJSON(const std::vector<std::shared_ptr<Shardmill::Packet>>& packets) {
    int64_t leftOut = 0;
    return packetsJSON(packets, leftOut);
}

std::optional<std::string> packetsLeftOutText(int64_t leftOut) {
    if (leftOut <= 0) return std::nullopt;
    // For 1 this reads "1 packet could not be encoded and is missing from the packet export".
    return fmt::format("{} packet{} could not be encoded and {} missing from the packet export", leftOut,
                       leftOut == 1 ? "" : "s", leftOut == 1 ? "is" : "are");
}

std::optional<std::string> scienceEventsJSON(const std::vector<Shardmill::InstrumentEventContentPointer>& events,
                                             Shardmill::InstrumentType instrument) {
    std::ostringstream text;
    ScienceEventsWriter writer(text, instrument);
    // Checked before the loop, so an instrument without records gives none even when the list
    // holds null pointers.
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
