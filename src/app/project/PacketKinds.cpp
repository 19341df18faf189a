/*
 * Answers which kinds of packet a store holds with one linear scan, and remembers that answer
 * until the store or its list looks different.
 */
#include "app/project/PacketKinds.hpp"

namespace Corvale {

PacketKinds PacketKinds::scan(const PacketHandler::PacketList& list) {
    PacketKinds kinds;
    kinds.packets = !list.empty();
    for (const auto& packet : list) {
        if (!packet) continue;
        kinds.status = kinds.status || packet->isHousekeeping();
        kinds.log = kinds.log || packet->isLog();
        kinds.catalog = kinds.catalog || packet->isCatalog();
        if (kinds.status && kinds.log && kinds.catalog) break;
    }
    return kinds;
}

PacketKinds PacketKindsCache::of(const std::shared_ptr<PacketHandler::PacketData>& store) const {
    if (!store) return {};
    const auto& list = store->packets();
    const void* storage = &list.packets();
    std::lock_guard lock(mutex_);
    // If neither pointer orders before the other, both share one owner. The expiry test keeps an
    // empty or dead weak pointer from passing as a match.
    const bool sameStore = !store_.owner_before(store) && !store.owner_before(store_) && !store_.expired();
    if (!sameStore || list_ != storage || size_ != list.size()) {
        kinds_ = PacketKinds::scan(list);
        store_ = store;
        list_ = storage;
        size_ = list.size();
    }
    return kinds_;
}

} // namespace Corvale
