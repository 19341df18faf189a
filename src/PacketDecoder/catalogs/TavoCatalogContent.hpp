#pragma once
// The summary of one assembled Tavo science catalog as it leaves the catalog
// extractor: identifier, the header values of the on-board processing, the
// flight-software version, every processed event in its published form, the
// event counts and the identifiers of the chunks it was built from. Its coded
// form (40 entries, no "instrument") is the same for the same catalog: the
// processed channels are written in ascending order of their mask bits.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "PacketDecoder/catalogs/InstrumentCatalogContent.hpp"
#include "PacketDecoder/catalogs/TavoCatalog.hpp"
#include "Shardmill/processed/TavoProcessedEventContent.hpp"

namespace PacketDecoder {

// The header's values (`TavoCatalogHeaderValues`) and the catalog's own.
struct TavoCatalogContent final : InstrumentCatalogContent, TavoCatalogHeaderValues {
    Shardmill::InstrumentType instrument = Shardmill::InstrumentType::tavo;
    Support::UUID uuid = Support::UUID::nil();
    Shardmill::TavoFSW fswVersion = Shardmill::TavoFSW::version8;
    std::vector<Shardmill::TavoProcessedEventContent> events;
    int64_t numberOfEvents = 0;
    int64_t numberOfNoiseEvents = 0;
    int64_t numberOfProcessedEvents = 0;
    std::vector<Support::UUID> packetIDs;

    TavoCatalogContent() = default;
    // The summary of a catalog; never fails.
    explicit TavoCatalogContent(const TavoCatalog& catalog);

    // The coding keys, one per field in field order ("instrument" first).
    static const std::array<std::string_view, 41>& codingKeys();
    static std::optional<std::string_view> codingKey(std::string_view text);

    Shardmill::InstrumentType instrumentType() const override { return instrument; }
    // Writes every field but `instrument` under its key, in field order;
    // the encoder's errors pass through.
    void encode(Support::Encoder& encoder) const override;
};

} // namespace PacketDecoder
