#pragma once
// The keys of every Ruma packet record's keyed form (`TrailedPacketCodingKeys`).

#include "Shardmill/packet/TrailedPacketCodingKeys.hpp"

namespace Shardmill {
using RumaPacketCodingKeys = TrailedPacketCodingKeys<InstrumentType::ruma>::Key;
} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaPacketCodingKeys> {
    static constexpr auto entries = Shardmill::TrailedPacketCodingKeys<Shardmill::InstrumentType::ruma>::entries;
};
