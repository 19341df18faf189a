/*
 * Holds an instrument's packet list, publishes its changes and derives filtered, sorted and event
 * views from it. Readers take a snapshot that shares the list's storage, and an edit copies that
 * storage first when a snapshot is still held, so a walk or a background extraction keeps seeing
 * the list it began with. Event extraction filters the science packets, orders them by sequence
 * count, loads headers on clones and passes the result to the extractor.
 */
#include "PacketHandler/store/PacketData.hpp"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include "Shardmill/extraction/EventExtractor.hpp"
#include "Shardmill/packet/SciencePacketHeader.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciFetchPacket.hpp"
#include "Support/core/values/Date.hpp"

namespace PacketHandler {

using Shardmill::PacketPointer;

PacketData::PacketData(Shardmill::InstrumentType instrument) : instrument_(instrument) {}

// The body runs before any member is destroyed, so the subscriptions are released while the
// subjects and the list still exist.
PacketData::~PacketData() { subscriptions_.clear(); }

Support::Cancellable PacketData::sinkIsImporting(std::function<void(bool)> receive) {
    // Belongs to this one subscription and is shared by copies of the callback. It starts without
    // a value, so the first one received is passed on, whether true or false; after that, true,
    // true, false reaches the receiver as true, false.
    auto last = std::make_shared<std::optional<bool>>();
    return isImporting_.sink([receive = std::move(receive), last](const bool& value) {
        if (*last == value) return;
        *last = value;
        receive(value);
    });
}

void PacketData::setPackets(PacketList packets) {
    // Stored before it is sent, so a receiver that reads the store during the notification finds
    // the new list.
    packets_ = std::move(packets);
    packetsSubject_.send(packets_);
}

Support::Cancellable PacketData::sinkPackets(std::function<void(const PacketList&)> receive) {
    return packetsSubject_.sink(std::move(receive));
}

// The store holds its list twice, in `packets_` and as the subject's current
// value; any further holder is a snapshot that must not change, so the list
// is then copied (its references, not its packets) before the edit.
PacketList::Storage& PacketData::mutablePackets() {
    // Two holders are the normal state, a third means a snapshot is out. The second test covers a
    // list still identical to a default-constructed one, which must not be edited in place either.
    if (packets_.useCount() > 2 || packets_.isSameSnapshot(PacketList()))
        packets_ = PacketList(PacketList::Storage(packets_.packets()));
    // The cast relies on the test above: without it, the edit would show through in snapshots
    // already handed out.
    return const_cast<PacketList::Storage&>(packets_.packets());
}

void PacketData::append(PacketPointer packet) {
    // The lambda moves the packet into the list, so the edit must run it no more than once.
    editPackets([&](PacketList::Storage& list) { list.push_back(std::move(packet)); });
}

Support::SerialQueue& PacketData::queue() const {
    // Creates the queue on first use; call_once makes simultaneous first callers wait and then
    // share the same queue.
    std::call_once(queueOnce_, [this] { queue_ = std::make_unique<Support::SerialQueue>("PacketSyncQueue"); });
    return *queue_;
}

std::vector<PacketPointer> PacketData::packets(std::span<const Support::UUID> ids) const {
    std::vector<PacketPointer> found;
    if (ids.empty()) return found;
    const PacketList snapshot = packets_;
    // Walks the list rather than the ids, so the result is in list order, a repeated id adds
    // nothing and an unknown id is passed over. The cost grows with packets times ids.
    for (const auto& packet : snapshot)
        if (std::find(ids.begin(), ids.end(), packet->uuid()) != ids.end()) found.push_back(packet);
    return found;
}

template <typename Keep>
std::vector<PacketPointer> PacketData::view(Keep keep) const {
    // Held for the length of the walk, which makes it a further holder: an edit meanwhile has to
    // copy the list and leaves these iterators valid.
    const PacketList snapshot = packets_;
    std::vector<PacketPointer> kept;
    for (const auto& packet : snapshot)
        if (keep(*packet)) kept.push_back(packet);
    return kept;
}

template <typename Keep>
size_t PacketData::count(Keep keep) const {
    const PacketList snapshot = packets_;
    return size_t(std::count_if(snapshot.begin(), snapshot.end(), [&](const PacketPointer& p) { return keep(*p); }));
}

namespace {
bool science(const Shardmill::Packet& p) { return p.isScience(); }
bool status(const Shardmill::Packet& p) { return p.isHousekeeping(); }
bool memory(const Shardmill::Packet& p) { return p.isMemory(); }
bool log(const Shardmill::Packet& p) { return p.isLog(); }

void sortBySequenceCount(std::vector<PacketPointer>& packets) {
    // Packets with equal sequence counts keep their list order.
    std::stable_sort(packets.begin(), packets.end(), [](const PacketPointer& a, const PacketPointer& b) {
        return a->sequenceCount() < b->sequenceCount();
    });
}

// Whether the record kind is one whose header the event assembly needs loaded.
bool loadsHeader(const Shardmill::Packet& packet) {
    const auto& type = typeid(packet);
    // Compares exact types, so a class derived from one of these would not have its header loaded.
    return type == typeid(Shardmill::TavoSciDataPacket) || type == typeid(Shardmill::TavoSciFetchPacket) ||
           type == typeid(Shardmill::RumaSciDataPacket);
}
} // namespace

std::vector<PacketPointer> PacketData::sciencePackets() const { return view(science); }
std::vector<PacketPointer> PacketData::statusPackets() const { return view(status); }
std::vector<PacketPointer> PacketData::memoryPackets() const { return view(memory); }
std::vector<PacketPointer> PacketData::logPackets() const { return view(log); }
size_t PacketData::numberOfSciencePackets() const { return count(science); }
size_t PacketData::numberOfStatusPackets() const { return count(status); }
size_t PacketData::numberOfMemoryPackets() const { return count(memory); }
size_t PacketData::numberOfLogPackets() const { return count(log); }

std::vector<PacketPointer> PacketData::sortedSciencePackets() const {
    // The view is a separate vector, so sorting it leaves the store's order alone.
    auto packets = sciencePackets();
    sortBySequenceCount(packets);
    return packets;
}

std::vector<PacketPointer> PacketData::sortedStatusPackets() const {
    auto packets = statusPackets();
    sortBySequenceCount(packets);
    return packets;
}

std::vector<Shardmill::InstrumentEventContentPointer> PacketData::extractScienceEvents() const {
    return extractScienceEvents(instrument_, packets_);
}

std::future<std::vector<Shardmill::InstrumentEventContentPointer>> PacketData::extractScienceEventsAsync() const {
    // Captures the instrument and the snapshot by value and not the store, so the task does not
    // depend on the store's lifetime. The future comes from std::async, so destroying it unread
    // waits for the task to finish.
    return std::async(std::launch::async, [instrument = instrument_, snapshot = packets_] {
        return extractScienceEvents(instrument, snapshot);
    });
}

std::vector<Shardmill::InstrumentEventContentPointer> PacketData::extractScienceEvents(
    Shardmill::InstrumentType instrument, const PacketList& snapshot) {
    std::vector<PacketPointer> working;
    for (const auto& packet : snapshot)
        if (packet->isScience()) working.push_back(packet);
    sortBySequenceCount(working);
    // Without science packets the result is empty and no extractor is built.
    if (working.empty()) return {};
    for (auto& packet : working) {
        if (!loadsHeader(*packet)) continue;
        // The packets are shared with the store and other snapshots, so the header is loaded on a
        // clone and the originals stay unchanged.
        PacketPointer copy = packet->clone();
        // The reference cast throws std::bad_cast on a mismatch, so a type added to loadsHeader()
        // must also derive from SciencePacketHeader.
        dynamic_cast<Shardmill::SciencePacketHeader&>(*copy).loadHeader();
        // Replaces just the pointer in the working list, at the same place, so the sequence order
        // made above still holds for the extractor.
        packet = std::move(copy);
    }
    Shardmill::EventExtractor extractor(instrument, Support::Date::now());
    return extractor.extractEvents(working);
}

} // namespace PacketHandler
