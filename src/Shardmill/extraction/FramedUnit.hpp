#pragma once
// What one framed unit of a telemetry stream (a packet with its UMS prefix or
// SFDU record) came to when it was read and made into its typed packet: the
// packet, or what the reader noticed or failed on instead. The stream
// extractor makes them, on one thread or several, and hands them on in file
// order.

#include <cstdint>
#include <exception>
#include <memory>

namespace Shardmill {

class Packet;

struct FramedUnit {
    enum class Kind {
        packet,           // `packet`, or none for a packet dropped without a word
        notOnePacket,     // an SFDU record whose quaternary data is not one packet
        incompletePrefix, // the stream ended inside a UMS prefix
        incompletePacket, // the stream ended inside a packet
        failed,           // framing or construction threw `error`
    };
    Kind kind = Kind::packet;
    std::shared_ptr<Packet> packet;
    // The packet count its maker gave the packet, counting on that every unit
    // before it gave one (0 when not given): delivery gives the right one
    // where that did not hold.
    int64_t number = 0;
    // Stream bytes the unit took (packet and record units).
    int64_t readBytes = 0;
    // The quaternary length of a record that does not hold one packet.
    int64_t quaternaryLength = 0;
    std::exception_ptr error;
};

} // namespace Shardmill
