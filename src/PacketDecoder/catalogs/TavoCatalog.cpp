/*
 * Turns a complete group of catalog chunks into one catalog: the group is checked and cast, the
 * header is parsed, the identifier is derived from it, and the item chunks are decoded into one
 * event list. The order matters, since event decoding reads both the stored chunks and the
 * header's first-event time. A failing step leaves the constructor by exception, so no half-built
 * catalog comes out.
 */
#include "PacketDecoder/catalogs/TavoCatalog.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "PacketDecoder/PacketDecoderError.hpp"

namespace PacketDecoder {

namespace {

// Value 0x12345 with two octets at 4 puts 0x45 in byte 4 and 0x23 in byte 5; the leading 1 is
// dropped.
void putLittleEndian(Support::UUID::Bytes& bytes, size_t at, uint64_t value, int octets) {
    for (int i = 0; i < octets; ++i)
        bytes[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

TavoCatalog::TavoCatalog(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> group,
                         const PacketItems& items, const PacketItemTypes& types, const PacketItemStates& states,
                         ReportHandler handler)
    : TavoCatalog(group, TavoCatalogHeader::frame(items, types, states), std::move(handler)) {}

TavoCatalog::TavoCatalog(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> group,
                         const FrameDecoder& headerFrame, ReportHandler handler) {
    const PacketDecoderError wrongLength(PacketDecoderError::Case::wrongEventDataLength,
                                         Shardmill::InstrumentType::tavo);
    if (!Shardmill::CatalogPackets::isComplete(group)) throw wrongLength;
    packets.reserve(group.size());
    for (const auto& packet : group) {
        // The cast gives null for another packet type and for a null pointer; otherwise the chunk
        // shares ownership with the group.
        auto chunk = std::dynamic_pointer_cast<const Shardmill::TavoCatalogPacket>(packet);
        if (!chunk) throw wrongLength;
        packets.push_back(std::move(chunk));
    }
    reportHandler = std::move(handler);
    header = TavoCatalogHeader(group, headerFrame);
    uuid = identifier(header);
    extractEvents();
}

void TavoCatalog::extractEvents() {
    // Clearing the low six bits rounds down to a multiple of 64: 1000 becomes 960, and a negative
    // value also goes down, -1 to -64.
    int64_t base = header.firstEventInstrumentTimeSeconds & ~int64_t{63};
    // Borrowed pointers, so that sorting leaves `packets` in arrival order.
    std::vector<const Shardmill::TavoCatalogPacket*> chunks;
    chunks.reserve(packets.size());
    for (const auto& packet : packets)
        if (!packet->isFirstChunk()) chunks.push_back(packet.get());
    std::stable_sort(chunks.begin(), chunks.end(), [](const auto* a, const auto* b) {
        return std::pair(a->blockNumber(), a->chunkNumber()) < std::pair(b->blockNumber(), b->chunkNumber());
    });

    std::vector<Shardmill::TavoProcessedEvent> decoded;
    // The coarse seconds run on from one chunk into the next: a wrap that
    // falls between two chunks advances the reference as one inside a chunk does.
    uint32_t coarseSeconds = 0;
    try {
        for (const auto* chunk : chunks) {
            auto chunkEvents = chunk->processedEvents(base, coarseSeconds);
            decoded.insert(decoded.end(), std::make_move_iterator(chunkEvents.begin()),
                           std::make_move_iterator(chunkEvents.end()));
        }
    } catch (...) {
        throw PacketDecoderError::from(std::current_exception());
    }
    // Replaced only after the last chunk has been decoded: if one throws, `events` keeps what it
    // held before.
    events = std::move(decoded);
}

int64_t TavoCatalog::numberOfProcessedEvents() const {
    return std::ranges::count_if(events, [](const auto& event) { return event.fullEvent; });
}

Support::UUID TavoCatalog::identifier(const TavoCatalogHeader& h) {
    // The six fields fill the 16 bytes exactly: 4 + 2 + 2 + 2 + 4 + 2. A changed offset or width
    // gives the same catalog a different identifier.
    Support::UUID::Bytes bytes{};
    putLittleEndian(bytes, 0, static_cast<uint64_t>(h.aid), 4);
    putLittleEndian(bytes, 4, static_cast<uint64_t>(h.firstEventNumber), 2);
    putLittleEndian(bytes, 6, static_cast<uint64_t>(h.firstEventTicks), 2);
    putLittleEndian(bytes, 8, static_cast<uint64_t>(h.lastEventSubseconds), 2);
    putLittleEndian(bytes, 10, static_cast<uint64_t>(h.firstEventSeconds), 4);
    putLittleEndian(bytes, 14, static_cast<uint64_t>(h.lastEventSeconds), 2);
    return Support::UUID(bytes);
}

} // namespace PacketDecoder
