#pragma once
// The protocol of Tavo catalog packets, refining `CatalogPacket` and
// `TAVOPacket`: whether a chunk opens its catalog, and the processed events
// its records describe. The catalog extractor joins the chunks of one catalog
// through it; `TavoSciCatalogPacket` is its one kind.

#include <cstdint>
#include <vector>

#include "Shardmill/packet/CatalogPacket.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"

namespace Shardmill {

struct TavoProcessedEvent;

class TavoCatalogPacket : public TAVOPacket, public CatalogPacket {
public:
    InstrumentType instrumentType() const override { return InstrumentType::tavo; }
    // The chunk is the first of its catalog (chunk number 0).
    virtual bool isFirstChunk() const = 0;
    // Chunk numbers run from 1 to 63 within a block; a catalog's chunks are
    // ordered by block, then chunk.
    virtual int64_t blockNumber() const = 0;
    // The events of the chunk's records, in record order. `timeStampOffset`
    // counts the seconds above the records' 6-bit coarse seconds; it grows by
    // 64 at each wrap of the coarse seconds, at once in the caller's variable,
    // and is kept by the caller across the chunks of a catalog. The chunk's
    // first record is compared with `previousCoarseSeconds`, which is left at
    // the last record's: a caller that keeps it across the chunks of a catalog
    // also sees a wrap that falls between two chunks. Throws
    // `ShardmillError.incompletePacket` when the chunk announces more records
    // than its data holds (a record cut off at the end included).
    virtual std::vector<TavoProcessedEvent> processedEvents(int64_t& timeStampOffset,
                                                            uint32_t& previousCoarseSeconds) const = 0;
    // The chunk alone: its first record is compared with 0.
    std::vector<TavoProcessedEvent> processedEvents(int64_t& timeStampOffset) const {
        uint32_t previousCoarseSeconds = 0;
        return processedEvents(timeStampOffset, previousCoarseSeconds);
    }

protected:
    using TAVOPacket::TAVOPacket;
    TavoCatalogPacket(const TavoCatalogPacket&) = default;
    TavoCatalogPacket& operator=(const TavoCatalogPacket&) = default;
};

} // namespace Shardmill
