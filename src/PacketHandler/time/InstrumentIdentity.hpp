#pragma once
// Per-instrument lookups of the packet import: the identifier of the family's
// built-in instrument definition, the packet types the extractor starts with,
// the label of the application identifier, and the families that have packets.

#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Support/core/values/UUID.hpp"

namespace PacketHandler {

// The built-in definition's identifier for `tavo`, `qor` and `ruma`; none for `hek` and `unknown`.
std::optional<Support::UUID> defaultInstrumentUUID(Shardmill::InstrumentType instrument);
// Tavo: hw, sw, status, adp, sciData, sciFetch, sciCatalog; Ruma: hw, sw,
// analogHK, autonomy, sciData; none for the others.
std::vector<Shardmill::PacketType> firstPacketTypes(Shardmill::InstrumentType instrument);
// "AID" for `tavo` and `ruma`; none for the others.
std::optional<std::string_view> aidLabel(Shardmill::InstrumentType instrument);
// `qor`, `tavo`, `ruma`.
const std::vector<Shardmill::InstrumentType>& packetInstruments();

} // namespace PacketHandler
