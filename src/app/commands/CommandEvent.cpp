/*
 * Turns an event-message packet into a command event through a chain of checks, each of which ends
 * with no event when it fails. One `make` looks up the frame definition and compiles it, then
 * hands over to the other, which decodes the packet, finds the needed items by name and builds
 * time and opcode from their raw values. The event keeps only the raw instrument time; calendar
 * dates are worked out on request through the time set-up the caller passes in.
 */
#include "app/commands/CommandEvent.hpp"

#include <string_view>

#include "Shardmill/ruma/RumaEvtMsgPacket.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoEvtMsgPacket.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "app/time/TimeSetup.hpp"

namespace Corvale {

namespace {

// The instrument picks which packet class is tested, so a Tavo packet passed with the Ruma
// instrument fails unless its class also derives from the Ruma one.
bool isEventMessage(const Shardmill::Packet& packet, Shardmill::InstrumentType instrument) {
    switch (instrument) {
    case Shardmill::InstrumentType::tavo:
        return dynamic_cast<const Shardmill::TavoEvtMsgPacket*>(&packet);
    case Shardmill::InstrumentType::ruma:
        return dynamic_cast<const Shardmill::RumaEvtMsgPacket*>(&packet);
    default:
        return false;
    }
}

// The result points into `items`, so it is valid only until that vector is changed or decoded into
// again. With repeated names the earliest item wins.
const PacketDecoder::DecodedItem* first(std::string_view name, const std::vector<PacketDecoder::DecodedItem>& items) {
    for (const auto& decoded : items)
        if (decoded.item && decoded.item->item->name == name) return &decoded;
    return nullptr;
}

} // namespace

std::optional<CommandEvent>
CommandEvent::make(const Shardmill::Packet& packet, Shardmill::InstrumentType instrument,
                   const PacketDecoder::CommandDictionary& commands, const PacketDecoder::ContentDictionary& packets,
                   const PacketDecoder::PacketItemTypes& types, const PacketDecoder::PacketItemStates& states,
                   const PacketDecoder::PacketItemConverters& converters, std::stop_token stop) {
    if (stop.stop_requested()) throw Support::CancellationError();
    if (!isEventMessage(packet, instrument)) return std::nullopt;
    // Tavo and Ruma event messages share the identifier "Event Message".
    const auto* items = packets.find(Shardmill::TavoPacketType::evtmsg);
    if (!items) return std::nullopt;
    // The frame is compiled for this one packet; a caller with many packets can compile it once
    // and use the other overload.
    return make(packet, instrument, commands, PacketDecoder::FrameDecoder(*items, types, states, converters));
}

std::optional<CommandEvent> CommandEvent::make(const Shardmill::Packet& packet, Shardmill::InstrumentType instrument,
                                               const PacketDecoder::CommandDictionary& commands,
                                               const PacketDecoder::FrameDecoder& eventMessageFrame,
                                               std::stop_token stop) {
    if (stop.stop_requested()) throw Support::CancellationError();
    if (!isEventMessage(packet, instrument)) return std::nullopt;
    // Each thread keeps its own buffer, so repeated calls reuse its storage without locking. The
    // pointers found below refer to this buffer.
    thread_local std::vector<PacketDecoder::DecodedItem> decoded;
    eventMessageFrame.decode(packet.data(), decoded);
    if (decoded.empty()) return std::nullopt;

    const auto* id = first("ELID", decoded);
    if (!id || id->kind != PacketDecoder::DecodedItem::Kind::state || !id->state || *id->state != "EXEC_CMD")
        return std::nullopt;
    // Each lookup runs only if the one before succeeded, so a non-null `parameter4` proves that
    // all five items are present.
    const auto* seconds = first("ELSEC", decoded);
    const auto* ticks = seconds ? first("ELSSEC", decoded) : nullptr;
    const auto* parameter1 = ticks ? first("EL1PARAM", decoded) : nullptr;
    const auto* parameter3 = parameter1 ? first("EL3PARAM", decoded) : nullptr;
    const auto* parameter4 = parameter3 ? first("EL4PARAM", decoded) : nullptr;
    if (!parameter4) return std::nullopt;

    // With EL3PARAM 0x12 and EL4PARAM 0x34 the opcode is 0x1234, that is 4660.
    const int64_t opCode = (parameter3->rawValue << 8) | parameter4->rawValue;
    const auto command = commands.find(opCode);
    if (command == commands.end()) return std::nullopt;
    // For example, 100 seconds and 25000 ticks give 100.5.
    return CommandEvent{packet.uuid(), double(seconds->rawValue) + double(ticks->rawValue) * 2e-5, parameter1->rawValue,
                        command->second};
}

std::optional<Support::Date> CommandEvent::date(const TimeSetup* timeSetup) const {
    if (!timeSetup) return std::nullopt;
    return timeSetup->date(instrumentTime);
}

// A tolerance of 5 accepts dates from 5 seconds before to 5 seconds after the reference; a
// negative one accepts nothing.
bool CommandEvent::isNear(Support::Date reference, const TimeSetup* timeSetup, double tolerance) const {
    try {
        const auto own = date(timeSetup);
        if (!own) return false;
        return *own >= reference.addingTimeInterval(-tolerance) && *own <= reference.addingTimeInterval(tolerance);
    } catch (const std::exception&) {
        return false;
    }
}

const PacketDecoder::PacketDataElement*
CommandEvent::firstElement(const std::optional<std::string>& name,
                           const std::vector<PacketDecoder::PacketDataElement>& elements) {
    if (!name) return nullptr;
    for (const auto& element : elements)
        if (element.name == *name) return &element;
    return nullptr;
}

} // namespace Corvale
