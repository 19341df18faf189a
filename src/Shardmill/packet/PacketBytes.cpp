#include "Shardmill/packet/PacketBytes.hpp"

#include <cstring>

namespace Shardmill {

PacketBytes::Room& PacketBytes::pendingRoom() noexcept {
    thread_local Room room;
    return room;
}

void PacketBytes::assign(std::span<const uint8_t> bytes) {
    Room& room = pendingRoom();
    if (room.bytes && bytes.size() <= room.size) {
        // Taken once: the room belongs to the record being made, and only
        // its own data field is assigned while it is made.
        if (!bytes.empty()) std::memcpy(room.bytes, bytes.data(), bytes.size());
        view_ = {room.bytes, bytes.size()};
        owned_ = {};
        room = {};
        return;
    }
    assignOwned(bytes);
}

} // namespace Shardmill
