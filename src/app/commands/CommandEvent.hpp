#pragma once
// One executed telecommand as the instrument reported it in an event-message
// packet (Tavo and Ruma): when it ran on the instrument clock, the report's
// first parameter and the command-dictionary entry of its opcode. The command
// cache makes one per event-message packet; the housekeeping trend viewer
// marks them on its time axis and finds the one nearest to a chosen time.

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

class TimeSetup;

struct CommandEvent {
    Support::UUID id;          // the event-message packet's uuid
    double instrumentTime = 0; // ELSEC + ELSSEC × 2e-5 (ticks of 20 µs)
    int64_t apid = 0;          // EL1PARAM
    std::shared_ptr<const PacketDecoder::InstrumentCommand> command;

    // The command event of an event-message packet of the instrument (Tavo,
    // Ruma) whose ELID state is "EXEC_CMD" and whose opcode (EL3PARAM high
    // byte, EL4PARAM low byte) is in the dictionary; none for anything else.
    // Throws a `PacketDecoderError`, or `Support::CancellationError` when a
    // stop is requested before the packet is read.
    static std::optional<CommandEvent>
    make(const Shardmill::Packet& packet, Shardmill::InstrumentType instrument,
         const PacketDecoder::CommandDictionary& commands, const PacketDecoder::ContentDictionary& packets,
         const PacketDecoder::PacketItemTypes& types, const PacketDecoder::PacketItemStates& states,
         const PacketDecoder::PacketItemConverters& converters, std::stop_token stop = {});
    // The same through the event-message frame compiled by the caller.
    static std::optional<CommandEvent> make(const Shardmill::Packet& packet, Shardmill::InstrumentType instrument,
                                            const PacketDecoder::CommandDictionary& commands,
                                            const PacketDecoder::FrameDecoder& eventMessageFrame,
                                            std::stop_token stop = {});

    // The date of the instrument time as the time set-up gives it; none
    // without a time set-up. Throws `SpiceError`.
    std::optional<Support::Date> date(const TimeSetup* timeSetup) const;
    // Whether the date lies within `tolerance` seconds of `date` (both ends
    // included); false without a date or when the conversion fails.
    bool isNear(Support::Date date, const TimeSetup* timeSetup, double tolerance) const;

    // The first element named `name`; none without a name or a match.
    static const PacketDecoder::PacketDataElement*
    firstElement(const std::optional<std::string>& name, const std::vector<PacketDecoder::PacketDataElement>& elements);
};

} // namespace Corvale
