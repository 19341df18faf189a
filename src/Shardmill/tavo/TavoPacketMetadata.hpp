#pragma once
// The 32-byte metadata block that opens every Tavo science data and science
// fetch packet: which event the packet belongs to, what it carries, which
// channels the event holds, where this fragment sits, and timing words. The
// block's layout depends on the flight-software version, which the block
// itself names: the early layout (versions 1, 2), the middle layout (3, 4) and
// the current layout (5, 6, 8, 9). Kept as the `metaData` of a science packet.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Shardmill/packet/SciencePacketMetadataFields.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/science/TavoSciDataType.hpp"
#include "Shardmill/tavo/science/TavoSciPacketContent.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

struct TavoPacketMetadata
    : SciencePacketMetadataFields<TavoSciDataType, TavoSciPacketContent, TavoFSW, TavoFSW::version1> {
    // The three layouts of the block.
    enum class Layout { early, middle, current };

    std::optional<uint32_t> apid;
    std::optional<uint32_t> pktCount;
    uint32_t timestamp1 = 0;
    uint32_t timestamp2 = 0;

    TavoPacketMetadata() = default;

    // Parses a metadata block (bytes 0 to 27 are read). Throws
    // ShardmillError: wrongPacketMetadata for a block shorter than 28 bytes,
    // unsupportedFSW for a version number that names no supported version,
    // wrongDataType for a data-type byte that names no data type.
    explicit TavoPacketMetadata(std::span<const uint8_t> metaData);

    // The keyed form, whose keys follow the layout of `fswVersion`. Encoding a
    // version-7 record fails with the encoder's invalid-value error (version 7
    // has no layout). Decoding takes the version from "version" (through the
    // version-number lookup, whose ShardmillError it passes on) or else from
    // "fswVersion"; "aid" is required, every other key has a default.
    void encode(Support::Encoder& encoder) const;
    static TavoPacketMetadata decode(const Support::Decoder& decoder);

    // The layout of a version; version 7 has none.
    static std::optional<Layout> layout(TavoFSW version);
};

} // namespace Shardmill
