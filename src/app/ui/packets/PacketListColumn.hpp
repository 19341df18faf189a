#pragma once
// The columns of the Packets window's table, in their default order, with
// title, identifier (the key of the stored column state), fixed width and
// whether a header click sorts by them ("Extr. Event" does not).

#include <array>
#include <map>
#include <string_view>

namespace Corvale {

enum class PacketListColumn {
    packetCount,
    packetGenerationTime,
    packetGenerationTimeUTC,
    packetType,
    sequenceCount,
    eventNumber,
    aid,
    eventCount,
};

struct PacketListColumnRow {
    PacketListColumn column;
    std::string_view title;
    std::string_view identifier;
    int width;
    bool sortable;
};

inline constexpr std::array<PacketListColumnRow, 8> packetListColumns{{
    {PacketListColumn::packetCount, "#", "packetCount", 50, true},
    {PacketListColumn::packetGenerationTime, "Generation Time", "packetGenerationTime", 140, true},
    {PacketListColumn::packetGenerationTimeUTC, "Generation Time (UTC)", "packetGenerationTimeUTC", 140, true},
    {PacketListColumn::packetType, "Type", "packetType", 90, true},
    {PacketListColumn::sequenceCount, "Seq. Count", "sequenceCount", 80, true},
    {PacketListColumn::eventNumber, "Event #", "eventNumber", 50, true},
    {PacketListColumn::aid, "AID", "aid", 80, true},
    {PacketListColumn::eventCount, "Extr. Event", "eventCount", 80, false},
}};

constexpr const PacketListColumnRow& packetListColumn(PacketListColumn column) {
    return packetListColumns[static_cast<size_t>(column)];
}

// Which columns show, by column; a column not named keeps the user's choice.
using PacketListColumnVisibility = std::map<PacketListColumn, bool>;

// One key of the table's sort order: a column and its direction.
struct PacketListSortComparator {
    PacketListColumn column;
    bool ascending = true;
};

} // namespace Corvale
