#pragma once
// The packet types of an instrument family as one table: a row per case, in
// declaration order, with the type number (the APID for Ruma and Tavo, -1 for
// `undefined`), display texts, kind, start word and the sync word the packet
// trailer must hold. A family enumeration E gets its `Support::EnumTable`, the
// free functions of `PacketTypeEnumeration` and the list `PacketTypeList<E>`
// (`TavoPacketTypes`, ...) from its `PacketTypeRows<E>`; a new packet type is
// a new row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

// What a packet type carries: the kind predicates of `PacketType`.
enum class PacketKind { none, science, catalog, housekeeping, memory, log };

template <typename E>
struct PacketTypeRow {
    E type;
    int64_t rawValue;
    std::string_view shortName;   // display name, also the enumeration text
    std::string_view description; // longer text that opens a record's description
    PacketKind kind;
    uint16_t startWord; // first 16-bit word of such a packet
    uint16_t sync = 0;  // the trailer's sync word (families with a trailer)
    std::string_view recordName = {}; // the record kind's own name ("TavoHwPacket"), where it has one
};

// Specialised per family: `instrument`, `subSecondsPerSecond` (sub-second
// counts per second of a packet's generation time) and `rows`, one per case
// in declaration order.
template <typename E>
struct PacketTypeRows;

template <typename E>
concept TabledPacketType = requires {
    PacketTypeRows<E>::instrument;
    PacketTypeRows<E>::rows;
};

// The enumeration table of a tabled family: type number and short name.
template <typename E>
constexpr auto packetTypeEnumEntries() {
    constexpr auto& rows = PacketTypeRows<E>::rows;
    std::array<Support::EnumEntry<E, int64_t>, rows.size()> entries{};
    for (size_t i = 0; i < rows.size(); ++i) entries[i] = {rows[i].type, rows[i].rawValue, rows[i].shortName};
    return entries;
}

// The position of the case in declaration order (0 for `undefined`).
template <TabledPacketType E>
constexpr size_t caseIndex(E type) {
    return static_cast<size_t>(type);
}

template <TabledPacketType E>
constexpr const PacketTypeRow<E>& packetTypeRow(E type) {
    return PacketTypeRows<E>::rows[caseIndex(type)];
}

// The type number; -1 for `undefined`.
template <TabledPacketType E>
constexpr int64_t rawValue(E type) {
    return packetTypeRow(type).rawValue;
}
template <TabledPacketType E>
constexpr InstrumentType instrumentType(E) {
    return PacketTypeRows<E>::instrument;
}
template <TabledPacketType E>
constexpr double subSecondsPerSecond(E) {
    return PacketTypeRows<E>::subSecondsPerSecond;
}
template <TabledPacketType E>
constexpr std::string_view shortName(E type) {
    return packetTypeRow(type).shortName;
}
// The same text as `shortName`.
template <TabledPacketType E>
constexpr std::string_view name(E type) {
    return packetTypeRow(type).shortName;
}
template <TabledPacketType E>
constexpr std::string_view description(E type) {
    return packetTypeRow(type).description;
}
template <TabledPacketType E>
constexpr uint16_t startWord(E type) {
    return packetTypeRow(type).startWord;
}
// The sync word the packet trailer must hold.
template <TabledPacketType E>
constexpr uint16_t syncWord(E type) {
    return packetTypeRow(type).sync;
}
// The name of the record kind that holds such packets ("TavoHwPacket").
template <TabledPacketType E>
constexpr std::string_view recordName(E type) {
    return packetTypeRow(type).recordName;
}
template <TabledPacketType E>
constexpr bool isScience(E type) {
    return packetTypeRow(type).kind == PacketKind::science;
}
template <TabledPacketType E>
constexpr bool isCatalog(E type) {
    return packetTypeRow(type).kind == PacketKind::catalog;
}
template <TabledPacketType E>
constexpr bool isHousekeeping(E type) {
    return packetTypeRow(type).kind == PacketKind::housekeeping;
}
template <TabledPacketType E>
constexpr bool isMemory(E type) {
    return packetTypeRow(type).kind == PacketKind::memory;
}
template <TabledPacketType E>
constexpr bool isLog(E type) {
    return packetTypeRow(type).kind == PacketKind::log;
}

// The family's lists and look-ups.
template <TabledPacketType E>
struct PacketTypeList {
    // The kind whose type number is `apid`; -1 gives `undefined`, a number of no kind none.
    // Every packet of a stream is typed through it, so an 11-bit APID is
    // answered from a table indexed by the APID instead of a search of the rows.
    static std::optional<E> fromAPID(int64_t apid) {
        if (apid >= 0 && apid < apidCount) {
            const uint8_t row = apidRows[static_cast<size_t>(apid)];
            if (row == noRow) return std::nullopt;
            return PacketTypeRows<E>::rows[row].type;
        }
        return Support::fromRaw<E>(apid);
    }
    // The first kind, in case order, whose short name equals `name` exactly.
    static std::optional<E> fromName(std::string_view name) { return Support::fromText<E>(name); }
    // Every kind in case order, `undefined` first.
    static const std::vector<E>& allTypes() {
        static const std::vector<E> types = Support::allCases<E>();
        return types;
    }
    // The start words of every kind but `undefined`, in case order.
    static const std::vector<uint16_t>& startWords() {
        static const std::vector<uint16_t> words = PacketTypes::startWords<E>();
        return words;
    }

private:
    static constexpr int64_t apidCount = 2048;
    static constexpr uint8_t noRow = 0xFF;
    // The row of each APID, the first in case order as `Support::fromRaw` finds it.
    static constexpr std::array<uint8_t, apidCount> apidRows = [] {
        constexpr auto& rows = PacketTypeRows<E>::rows;
        static_assert(rows.size() < noRow);
        std::array<uint8_t, apidCount> table{};
        table.fill(noRow);
        for (size_t i = rows.size(); i-- > 0;)
            if (rows[i].rawValue >= 0 && rows[i].rawValue < apidCount)
                table[static_cast<size_t>(rows[i].rawValue)] = static_cast<uint8_t>(i);
        return table;
    }();
};

} // namespace Shardmill
