#pragma once
// Decoding typed Ruma and Tavo packets through the instruments' definitions:
// a frame's items (or one item) are extracted from the packet's data bytes
// into decoded elements. Every Ruma and Tavo packet kind is decodable, the
// science kinds included; other families are not. The packet is only read.
// A packet without data bytes decodes to nothing, never to an error.

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"
#include "Shardmill/packet/Packet.hpp"

namespace PacketDecoder::DecoderPacket {

// Whether the packet is of a family decoded through definitions (Ruma, Tavo).
bool adopts(const Shardmill::Packet& packet);

// All items in item order (error elements in the places of undefined or
// out-of-bound items); the first item that cannot be read fails the whole
// list with its `PacketDecoderError`. Decoded through the frame compiled once
// for these definitions (see FrameDecoder.hpp), found again by their
// revisions on every later call.
std::vector<PacketDataElement> decode(const Shardmill::Packet& packet, const PacketItems& items,
                                      const PacketItemTypes& types, const PacketItemStates& states,
                                      const PacketItemConverters& converters);
// The same through a frame the caller keeps for its definition: the
// elements are those the definitions give.
std::vector<PacketDataElement> decode(const Shardmill::Packet& packet, const FrameDecoder& frame);
std::future<std::vector<PacketDataElement>> decodeAsync(std::shared_ptr<const Shardmill::Packet> packet,
                                                        PacketItems items, PacketItemTypes types,
                                                        PacketItemStates states, PacketItemConverters converters);
// The items extracted in parallel; the elements come back in item order.
std::vector<PacketDataElement> decodeConcurrently(const Shardmill::Packet& packet, const PacketItems& items,
                                                  const PacketItemTypes& types, const PacketItemStates& states,
                                                  const PacketItemConverters& converters);

// One item, compiled for this call alone; none for a packet without data bytes.
std::optional<PacketDataElement> decode(const Shardmill::Packet& packet, const PacketItem& item,
                                        const PacketItemTypes& types, const PacketItemStates& states,
                                        const PacketItemConverters& converters);
// The first item named (or, failing that, aliased) `name`; none when no item bears it.
std::optional<PacketDataElement> decode(const Shardmill::Packet& packet, const std::string& name,
                                        const PacketItems& items, const PacketItemTypes& types,
                                        const PacketItemStates& states, const PacketItemConverters& converters);

// The frame items of the packet's kind from a content dictionary (none for
// packets of other families or kinds without an entry).
const PacketItems* items(const Shardmill::Packet& packet, const ContentDictionary& dictionary);

} // namespace PacketDecoder::DecoderPacket
