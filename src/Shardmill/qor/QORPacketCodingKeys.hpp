#pragma once
// The keys of every Qor packet record's keyed form in project documents. The
// text is the key; the integer (13 unused) serves coders that key by integer.

#include <array>
#include <cstdint>

#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

enum class QORPacketCodingKeys {
    uuid,
    apid,
    sequenceFlag,
    sequenceCount,
    length,
    data,
    errorBlockId,
    blockError,
    illegalApid,
    illegalLength,
    packetGenerationTime,
    packetCount,
    packetGenerationTimeSeconds,
    packetGenerationTimeSubSeconds,
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::QORPacketCodingKeys> {
    using T = Shardmill::QORPacketCodingKeys;
    static constexpr std::array<EnumEntry<T, int64_t>, 14> entries{{
        {T::uuid, 0, "uuid"},
        {T::apid, 1, "apid"},
        {T::sequenceFlag, 2, "sequenceFlag"},
        {T::sequenceCount, 3, "sequenceCount"},
        {T::length, 4, "length"},
        {T::data, 5, "data"},
        {T::errorBlockId, 6, "errorBlockId"},
        {T::blockError, 7, "blockError"},
        {T::illegalApid, 8, "illegalApid"},
        {T::illegalLength, 9, "illegalLength"},
        {T::packetGenerationTime, 10, "packetGenerationTime"},
        {T::packetCount, 11, "packetCount"},
        {T::packetGenerationTimeSeconds, 12, "packetGenerationTimeSeconds"},
        {T::packetGenerationTimeSubSeconds, 14, "packetGenerationTimeSubSeconds"},
    }};
};
