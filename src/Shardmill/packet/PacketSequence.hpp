#pragma once
// Operations on lists of packet records of any family (values, pointers or
// smart pointers to `Packet`): finding a packet again by its identity, and
// picking the packets of one category. The application's packet lists use
// them.

#include <cstdint>
#include <iterator>
#include <vector>

#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

// The five categories a packet type belongs to (at most one each).
enum class PacketCategory { science, catalog, housekeeping, memory, log };

namespace Packets {

namespace detail {
inline const Packet& packet(const Packet& p) { return p; }
template <typename Pointer>
    requires requires(const Pointer& p) { { *p } -> std::convertible_to<const Packet&>; }
const Packet& packet(const Pointer& pointer) {
    return *pointer;
}
} // namespace detail

inline bool belongs(const Packet& packet, PacketCategory category) {
    switch (category) {
    case PacketCategory::science: return packet.isScience();
    case PacketCategory::catalog: return packet.isCatalog();
    case PacketCategory::housekeeping: return packet.isHousekeeping();
    case PacketCategory::memory: return packet.isMemory();
    case PacketCategory::log: return packet.isLog();
    }
    return false;
}

// The first packet, in list order, whose identity is `uuid`; none when no
// packet has it. The list is examined only up to the match.
template <typename Range>
const Packet* firstWithUUID(const Range& packets, const Support::UUID& uuid) {
    for (const auto& element : packets) {
        const Packet& p = detail::packet(element);
        if (p.uuid() == uuid) return &p;
    }
    return nullptr;
}

// The packets of the category, in list order; their number is the list's size.
template <typename Range>
std::vector<const Packet*> ofCategory(const Range& packets, PacketCategory category) {
    std::vector<const Packet*> found;
    for (const auto& element : packets) {
        const Packet& p = detail::packet(element);
        if (belongs(p, category)) found.push_back(&p);
    }
    return found;
}

} // namespace Packets

} // namespace Shardmill
