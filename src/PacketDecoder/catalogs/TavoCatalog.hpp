#pragma once
// One assembled Tavo science catalog: the complete chunks of one catalog
// identifier (AID), its decoded header, an identifier derived from header
// values (so a catalog received twice keeps it), and the processed events of
// all item chunks in block and chunk order, the event-time reference carried from chunk
// to chunk. The catalog extractor builds one per complete group of chunks and
// turns it into a `TavoCatalogContent`.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "PacketDecoder/catalogs/TavoCatalogHeader.hpp"
#include "Shardmill/tavo/science/TavoCatalogPacket.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/processed/TavoProcessedEvent.hpp"

namespace PacketDecoder {

struct TavoCatalog {
    using ReportHandler = std::function<void(const std::string&)>;

    Support::UUID uuid = Support::UUID::nil();
    TavoCatalogHeader header;
    Shardmill::TavoFSW fswVersion = Shardmill::TavoFSW::version8;
    std::vector<Shardmill::TavoProcessedEvent> events;
    // Every chunk of the catalog, header chunk included, in arrival order.
    std::vector<std::shared_ptr<const Shardmill::TavoCatalogPacket>> packets;
    ReportHandler reportHandler;

    // Builds the catalog from a complete group of chunks in arrival order and
    // the catalog-header frame with the item types and states. Throws
    // `wrongEventDataLength` (tavo) when the group is not complete or holds a
    // packet that is not a Tavo catalog chunk, the header parse's errors, and
    // a chunk's decoding error converted to a decoder error.
    TavoCatalog(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> packets, const PacketItems& items,
                const PacketItemTypes& types, const PacketItemStates& states, ReportHandler reportHandler = {});
    // The same through the header frame the caller keeps (`TavoCatalogHeader::frame`).
    TavoCatalog(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> packets,
                const FrameDecoder& headerFrame, ReportHandler reportHandler = {});

    // (Re)builds `events`: the item chunks sorted by chunk number (equal
    // numbers keep arrival order), each decoded with the running reference
    // time that starts at the header's first-event time rounded down to 64 s.
    void extractEvents();

    // Events that are full events (not counted as noise).
    int64_t numberOfProcessedEvents() const;

    // The identifier of a catalog with this header: the AID (32 bits), the
    // first event number (16), first-event ticks (16), last-event subseconds
    // (16), first-event seconds (32) and last-event seconds (16), each least
    // significant byte first, each value cut to its width.
    static Support::UUID identifier(const TavoCatalogHeader& header);
};

} // namespace PacketDecoder
