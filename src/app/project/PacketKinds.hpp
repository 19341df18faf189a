#pragma once
// Which kinds of packet a project's packet store holds: any packet, a status
// (housekeeping) packet, a log packet, a catalog packet. The menus ask this
// on every rebuild, so a project keeps the answer (PacketKindsCache) and
// scans its packets again only when its store or its list changed: a new
// store (load, reload, import), a replaced list or a changed length.

#include <memory>
#include <mutex>

#include "PacketHandler/store/PacketData.hpp"

namespace Corvale {

struct PacketKinds {
    bool packets = false;
    bool status = false;
    bool log = false;
    bool catalog = false;

    // One pass over the list, ended once every kind is found.
    static PacketKinds scan(const PacketHandler::PacketList& list);
    friend bool operator==(const PacketKinds&, const PacketKinds&) = default;
};

// The kinds of one project's store, kept until the store or its list changes.
class PacketKindsCache {
  public:
    // No store: no packets of any kind.
    PacketKinds of(const std::shared_ptr<PacketHandler::PacketData>& store) const;

  private:
    mutable std::mutex mutex_;
    mutable std::weak_ptr<PacketHandler::PacketData> store_;
    mutable const void* list_ = nullptr;
    mutable size_t size_ = 0;
    mutable PacketKinds kinds_;
};

} // namespace Corvale
