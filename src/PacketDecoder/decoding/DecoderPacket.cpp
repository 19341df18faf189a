/*
 * Turns a packet's data bytes into elements, keeping no state of its own between calls.
 * Whole-frame calls and lookups by name go through a `FrameDecoder`, which finds or compiles the
 * frame for the given definitions; a single given item is extracted directly. A caller can first
 * pass the packet to `items` to get the definitions that the decoding calls take.
 */
#include "PacketDecoder/decoding/DecoderPacket.hpp"

#include <tbb/parallel_for.h>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "Shardmill/profile/InstrumentProfile.hpp"

namespace PacketDecoder::DecoderPacket {

using Shardmill::InstrumentType;

bool adopts(const Shardmill::Packet& packet) {
    const auto instrument = packet.instrumentType();
    return instrument == InstrumentType::tavo || instrument == InstrumentType::ruma;
}

std::vector<PacketDataElement> decode(const Shardmill::Packet& packet, const PacketItems& items,
                                      const PacketItemTypes& types, const PacketItemStates& states,
                                      const PacketItemConverters& converters) {
    // The handle is a temporary, yet the elements may keep pointing at their items' texts, because
    // the compiled frame behind it is never destroyed.
    return FrameDecoder(items, types, states, converters).elements(packet.data());
}

std::vector<PacketDataElement> decode(const Shardmill::Packet& packet, const FrameDecoder& frame) {
    return frame.elements(packet.data());
}

std::future<std::vector<PacketDataElement>> decodeAsync(std::shared_ptr<const Shardmill::Packet> packet,
                                                        PacketItems items, PacketItemTypes types,
                                                        PacketItemStates states, PacketItemConverters converters) {
    // Capturing by value gives the task its own definitions and a share of the packet, so the
    // caller may drop both at once. `packet` must not be null. A decoding failure is rethrown by
    // the future's `get()`, and destroying the future waits for the task.
    return std::async(std::launch::async, [=] { return decode(*packet, items, types, states, converters); });
}

std::vector<PacketDataElement> decodeConcurrently(const Shardmill::Packet& packet, const PacketItems& items,
                                                  const PacketItemTypes& types, const PacketItemStates& states,
                                                  const PacketItemConverters& converters) {
    const auto& data = packet.data();
    if (data.empty() || items.empty()) return {};
    const auto& compiled = FrameDecoder(items, types, states, converters).items();
    // Sized up front so that each task writes only its own slot: no lock is needed and item order
    // holds however the tasks are scheduled.
    std::vector<PacketDataElement> elements(compiled.size());
    try {
        tbb::parallel_for(size_t(0), compiled.size(), [&](size_t i) { elements[i] = compiled[i].element(data); });
    } catch (...) {
        // When several items fail, which failure arrives here depends on scheduling, unlike the
        // sequential `decode`; the elements already made are dropped.
        throw PacketDecoderError::from(std::current_exception());
    }
    return elements;
}

std::optional<PacketDataElement> decode(const Shardmill::Packet& packet, const PacketItem& item,
                                        const PacketItemTypes& types, const PacketItemStates& states,
                                        const PacketItemConverters& converters) {
    const auto& data = packet.data();
    if (data.empty()) return std::nullopt;
    return item.extract(data, types, states, converters);
}

std::optional<PacketDataElement> decode(const Shardmill::Packet& packet, const std::string& name,
                                        const PacketItems& items, const PacketItemTypes& types,
                                        const PacketItemStates& states, const PacketItemConverters& converters) {
    const auto* item = PacketItem::first(name, items);
    if (!item) return std::nullopt;
    const auto& data = packet.data();
    if (data.empty()) return std::nullopt;
    // Compiled items stand in the order of `items`, so the pointer's distance from the start is
    // the index: the third item gives 2.
    return FrameDecoder(items, types, states, converters).items()[size_t(item - items.data())].element(data);
}

const PacketItems* items(const Shardmill::Packet& packet, const ContentDictionary& dictionary) {
    if (!adopts(packet)) return nullptr;
    const auto kind = Shardmill::instrumentProfile(packet.instrumentType()).packetTypeName(packet.apid());
    return kind ? dictionary.find(*kind) : nullptr;
}

} // namespace PacketDecoder::DecoderPacket
