#pragma once
// The keys of the keyed form of every Ruma and Tavo packet record in project
// documents, declared once: `TrailedPacketCodingKeys<I>::Key` is the
// enumeration of instrument I (`RumaPacketCodingKeys`, `TavoPacketCodingKeys`).
// The text is the key; the integer (6 and 13 unused) serves coders that key by
// integer.

#include <array>
#include <cstdint>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

template <InstrumentType Instrument>
struct TrailedPacketCodingKeys {
    enum class Key {
        uuid,
        apid,
        sequenceFlag,
        sequenceCount,
        length,
        packetGenerationTime,
        metaData,
        data,
        sync,
        crc,
        packetCount,
        packetGenerationTimeSeconds,
        packetGenerationTimeSubSeconds,
    };

    static constexpr std::array<Support::EnumEntry<Key, int64_t>, 13> entries{{
        {Key::uuid, 0, "uuid"},
        {Key::apid, 1, "apid"},
        {Key::sequenceFlag, 2, "sequenceFlag"},
        {Key::sequenceCount, 3, "sequenceCount"},
        {Key::length, 4, "length"},
        {Key::packetGenerationTime, 5, "packetGenerationTime"},
        {Key::metaData, 7, "metaData"},
        {Key::data, 8, "data"},
        {Key::sync, 9, "sync"},
        {Key::crc, 10, "crc"},
        {Key::packetCount, 11, "packetCount"},
        {Key::packetGenerationTimeSeconds, 12, "packetGenerationTimeSeconds"},
        {Key::packetGenerationTimeSubSeconds, 14, "packetGenerationTimeSubSeconds"},
    }};
};

} // namespace Shardmill
