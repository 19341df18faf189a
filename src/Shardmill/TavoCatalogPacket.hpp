#pragma once
// The protocol of Tavo catalog packets, refining `CatalogPacket` and
// `TAVOPacket`: whether a chunk opens its catalog, and the processed events
// its records describe. The catalog extractor joins the chunks of one catalog
// through it; `TavoSciCatalogPacket` is its one kind.

#include <cstdint>
#include <vector>

#include "Shardmill/CatalogPacket.hpp"
#include "Shardmill/TAVOPacket.hpp"

namespace Shardmill {

class TavoCatalogPacket : public TAVOPacket, public CatalogPacket {
public:
    InstrumentType instrumentType() const override { return InstrumentType::tavo; }
    // The chunk is the first of its catalog (chunk number 0).
    virtual bool isFirstChunk() const = 0;

protected:
    using TAVOPacket::TAVOPacket;
    TavoCatalogPacket(const TavoCatalogPacket&) = default;
    TavoCatalogPacket& operator=(const TavoCatalogPacket&) = default;
};

} // namespace Shardmill
