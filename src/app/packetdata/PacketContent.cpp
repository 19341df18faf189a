/*
 * Decodes a packet into table rows, and searches and orders such rows. The decode runs while the
 * description tables are locked, and the rows are built after the locks are released. Filtering
 * leaves the rows alone and returns positions into them, so positions taken before a sort no
 * longer fit afterwards.
 */
#include "app/packetdata/PacketContent.hpp"

#include <algorithm>

#include "PacketDecoder/decoding/DecoderPacket.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "app/project/Resources.hpp"

namespace Corvale::PacketContent {

std::vector<PacketDataItem> unpack(const Shardmill::Packet& packet, const Resources& resources) {
    if (!PacketDecoder::DecoderPacket::adopts(packet)) return {};
    // The tables are read in place, each under its own lock: copying them
    // would cost more than the decode.
    std::vector<PacketDecoder::PacketDataElement> elements;
    // The locks nest in the order packets, types, states, converters; code that holds several at
    // once must keep this order, or two threads can wait for each other. The items are looked up
    // in the dictionary and used only while its lock is held.
    resources.packets.withLock([&](const PacketDecoder::ContentDictionary& dictionary) {
        const auto* items = PacketDecoder::DecoderPacket::items(packet, dictionary);
        // Leaves only the lambda; the elements stay empty and the caller gets no rows.
        if (!items) return;
        resources.types.withLock([&](const PacketDecoder::PacketItemTypes& types) {
            resources.states.withLock([&](const PacketDecoder::PacketItemStates& states) {
                resources.converters.withLock([&](const PacketDecoder::PacketItemConverters& converters) {
                    elements = PacketDecoder::DecoderPacket::decode(packet, *items, types, states, converters);
                });
            });
        });
    });
    std::vector<PacketDataItem> rows;
    rows.reserve(elements.size());
    for (auto& element : elements)
        rows.push_back({Support::UUID(), std::move(element)});
    return rows;
}

std::vector<size_t> filtered(const std::vector<PacketDataItem>& rows, const std::string& filter) {
    std::vector<size_t> positions;
    positions.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (filter.empty() || std::string_view(rows[i].packetDataElement.name.get()).find(filter) != std::string_view::npos)
            positions.push_back(i);
    return positions;
}

namespace {

// -1, 0 or 1 as a is before, level with or after b in the column, ascending.
int compare(const PacketDataItem& a, const PacketDataItem& b, Column column) {
    auto three = [](const auto& x, const auto& y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (column) {
    case Column::name: return three(a.packetDataElement.name.get(), b.packetDataElement.name.get());
    // Compares the shown texts, so "10" comes before "9"; the raw value column orders by number.
    case Column::value: return three(a.valueText(), b.valueText());
    case Column::rawValue: return three(a.rawValue32(), b.rawValue32());
    case Column::bitPosition: return three(a.bitPosition(), b.bitPosition());
    // Positions 3 and 11 are both bit 3 of their byte and tie here, leaving the decision to the
    // next comparator.
    case Column::bitNumber: return three(a.bitNumber(), b.bitNumber());
    case Column::size: return three(a.size(), b.size());
    }
    return 0;
}

} // namespace

void sortRows(std::vector<PacketDataItem>& rows, const std::vector<Comparator>& order) {
    if (order.empty()) return;
    std::stable_sort(rows.begin(), rows.end(), [&](const PacketDataItem& a, const PacketDataItem& b) {
        for (const auto& comparator : order) {
            const int c = compare(a, b, comparator.column);
            if (c != 0) return comparator.ascending ? c < 0 : c > 0;
        }
        // Rows that tie in every comparator must give false both ways, as stable_sort needs a
        // strict weak ordering.
        return false;
    });
}

} // namespace Corvale::PacketContent
