#pragma once
// The 4-byte header of one compressed header data object inside an SFDU
// record: its type and the length of its data. An SFDU record holds four of
// them in fixed slots (primary, secondary, tertiary, quaternary); the slot
// name is what the framing errors carry.

#include <array>
#include <cstdint>
#include <string>

#include "Support/core/values/Enumeration.hpp"
#include "Support/core/streams/InputStream.hpp"

namespace Shardmill {

struct CHDO {
    enum class HeaderType {
        udefined,
        primary,
        binary,
        quaternaryCDR,
        dataBlockCDR,
        dataBlockECDR,
        quaternaryECDR,
        secondaryPacketTelemetry,
        secondaryMiniPacketTelemetry,
        tertiaryPacketTelemetry,
        quaternaryProbeSubpacket,
        tertiaryMiniPacketTelemetry,
    };

    HeaderType type = HeaderType::udefined;
    int64_t length = 0;
    std::string name;

    // Whether a data length is allowed for a type (`udefined` allows none).
    // Inline: every SFDU record is sized by it four times.
    static constexpr bool acceptsLength(HeaderType type, int64_t length) {
        switch (type) {
        case HeaderType::udefined: return false;
        case HeaderType::primary: return length == 4;
        case HeaderType::quaternaryCDR: return length == 6;
        case HeaderType::quaternaryECDR: return length == 4;
        case HeaderType::secondaryPacketTelemetry: return length == 80;
        case HeaderType::secondaryMiniPacketTelemetry: return length == 24;
        case HeaderType::tertiaryPacketTelemetry: return length == 26;
        case HeaderType::tertiaryMiniPacketTelemetry: return length == 28;
        case HeaderType::binary:
        case HeaderType::dataBlockCDR:
        case HeaderType::dataBlockECDR:
        case HeaderType::quaternaryProbeSubpacket: return true;
        }
        return false;
    }

    // Reads the type and the length, big-endian; returns 4. Throws SFDUError
    // `incompleteCHDO` when either cannot be read or the type is unknown, and
    // `wrongCHDOLength` when the length breaks the type's rule (type and
    // length then stay stored).
    int64_t read(Support::InputStream& stream);
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::CHDO::HeaderType> {
    using T = Shardmill::CHDO::HeaderType;
    static constexpr std::array<EnumEntry<T, int64_t>, 12> entries{{
        {T::udefined, 0, "udefined"},
        {T::primary, 2, "primary"},
        {T::binary, 10, "binary"},
        {T::quaternaryCDR, 27, "quaternaryCDR"},
        {T::dataBlockCDR, 28, "dataBlockCDR"},
        {T::dataBlockECDR, 29, "dataBlockECDR"},
        {T::quaternaryECDR, 32, "quaternaryECDR"},
        {T::secondaryPacketTelemetry, 92, "secondaryPacketTelemetry"},
        {T::secondaryMiniPacketTelemetry, 93, "secondaryMiniPacketTelemetry"},
        {T::tertiaryPacketTelemetry, 94, "tertiaryPacketTelemetry"},
        {T::quaternaryProbeSubpacket, 97, "quaternaryProbeSubpacket"},
        {T::tertiaryMiniPacketTelemetry, 98, "tertiaryMiniPacketTelemetry"},
    }};
};
