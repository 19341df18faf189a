#pragma once
// The decoded 32-byte metadata block of a Ruma science transfer packet: which
// event the packet belongs to (aid, event number), which kind of data it
// carries, which kinds the whole event holds, and where this piece sits. The
// block is defined for flight-software version 9 only. The science record
// builds one from every packet; the event assembly groups, orders and merges
// fragments with it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Shardmill/packet/SciencePacketMetadataFields.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/ruma/RumaSciDataType.hpp"
#include "Shardmill/ruma/RumaSciPacketContent.hpp"

namespace Support {
class Decoder;
class Encoder;
} // namespace Support

namespace Shardmill {

struct RumaPacketMetadata
    : SciencePacketMetadataFields<RumaSciDataType, RumaSciPacketContent, RumaFSW, RumaFSW::version9> {
    static constexpr size_t blockLength = 32;

    RumaPacketMetadata() = default;

    // Decodes a block (bytes 0 to 19 are read, all are kept in `rawData`).
    // Throws `ShardmillError.unsupportedFSW` when the version field (bytes 14,
    // 15) is not 9, `wrongDataType` for a data-type byte without a case, and
    // `wrongPacketMetadata` for a block shorter than 20 bytes.
    explicit RumaPacketMetadata(std::span<const uint8_t> metaData);

    // The keyed form inside a science record: "rawData" is written as null when
    // absent; "version" (a stored 9, any other number fails with
    // `unsupportedFSW`) is read in place of "fswVersion" when present.
    void encode(Support::Encoder& encoder) const;
    static RumaPacketMetadata decode(const Support::Decoder& decoder);

    friend bool operator==(const RumaPacketMetadata&, const RumaPacketMetadata&) = default;
};

} // namespace Shardmill
