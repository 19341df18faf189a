#pragma once
// The keys of every Ruma packet record's keyed form in project documents. The
// text is the key; the integer (6 and 13 unused) serves coders that key by
// integer.

#include <array>
#include <cstdint>

#include "Support/core/Enumeration.hpp"

namespace Shardmill {

enum class RumaPacketCodingKeys {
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

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaPacketCodingKeys> {
    using T = Shardmill::RumaPacketCodingKeys;
    static constexpr std::array<EnumEntry<T, int64_t>, 13> entries{{
        {T::uuid, 0, "uuid"},
        {T::apid, 1, "apid"},
        {T::sequenceFlag, 2, "sequenceFlag"},
        {T::sequenceCount, 3, "sequenceCount"},
        {T::length, 4, "length"},
        {T::packetGenerationTime, 5, "packetGenerationTime"},
        {T::metaData, 7, "metaData"},
        {T::data, 8, "data"},
        {T::sync, 9, "sync"},
        {T::crc, 10, "crc"},
        {T::packetCount, 11, "packetCount"},
        {T::packetGenerationTimeSeconds, 12, "packetGenerationTimeSeconds"},
        {T::packetGenerationTimeSubSeconds, 14, "packetGenerationTimeSubSeconds"},
    }};
};
