#pragma once
// The packet store's published list: an immutable, shared snapshot of the
// packets in list order. Copying a list copies one reference, never a packet;
// the store edits its list in place when no one else holds it and otherwise
// edits a copy of the references, so that a snapshot taken earlier never
// changes under its holder. The packets themselves are values shared between
// snapshots: a packet is changed by putting a changed copy (`clone()`) in its
// place, never through the list.

#include <cstddef>
#include <memory>
#include <vector>

#include "Shardmill/packet/Packet.hpp"

namespace PacketHandler {

class PacketList {
public:
    using Storage = std::vector<Shardmill::PacketPointer>;

    PacketList() : packets_(emptyStorage()) {}
    // Made as a mutable vector, so that its only holder may edit it in place.
    explicit PacketList(Storage packets) : packets_(std::make_shared<Storage>(std::move(packets))) {}

    const Storage& packets() const { return *packets_; }
    size_t size() const { return packets_->size(); }
    bool empty() const { return packets_->empty(); }
    const Shardmill::PacketPointer& operator[](size_t index) const { return (*packets_)[index]; }
    auto begin() const { return packets_->begin(); }
    auto end() const { return packets_->end(); }

    // Whether two lists are the same snapshot (not merely equal packets).
    bool isSameSnapshot(const PacketList& other) const { return packets_ == other.packets_; }
    // How many holders share this snapshot.
    long useCount() const { return packets_.use_count(); }

private:
    friend class PacketData;
    static const std::shared_ptr<const Storage>& emptyStorage() {
        static const std::shared_ptr<const Storage> none = std::make_shared<Storage>();
        return none;
    }
    std::shared_ptr<const Storage> packets_;
};

} // namespace PacketHandler
