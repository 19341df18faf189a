#pragma once
// The keys of every Tavo packet record's keyed form (`TrailedPacketCodingKeys`).

#include "Shardmill/packet/TrailedPacketCodingKeys.hpp"

namespace Shardmill {
using TavoPacketCodingKeys = TrailedPacketCodingKeys<InstrumentType::tavo>::Key;
} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoPacketCodingKeys> {
    static constexpr auto entries = Shardmill::TrailedPacketCodingKeys<Shardmill::InstrumentType::tavo>::entries;
};
