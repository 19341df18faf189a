#pragma once
// Names a packet type across the instrument families by its short name
// ("Hardware", "Event Log"); it carries no instrument. The packet decoder keys
// its tables of packet types by it.

#include <compare>
#include <functional>
#include <string>

namespace Shardmill {

struct PacketTypeIdentifier {
    std::string identifier;

    friend bool operator==(const PacketTypeIdentifier&, const PacketTypeIdentifier&) = default;
    friend auto operator<=>(const PacketTypeIdentifier&, const PacketTypeIdentifier&) = default;
};

} // namespace Shardmill

template <>
struct std::hash<Shardmill::PacketTypeIdentifier> {
    size_t operator()(const Shardmill::PacketTypeIdentifier& id) const noexcept {
        return std::hash<std::string>{}(id.identifier);
    }
};
