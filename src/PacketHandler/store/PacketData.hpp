#pragma once
// The packet store of one project document: the typed packets of one import
// or download in one published list, their classified views (science,
// status, memory, log), counts, a lookup by identifier, and the assembly of
// their science events. Its stored form keeps one array per packet record
// type (PacketData+Coding.cpp).
//
// Threads: the store takes no lock. Every accessor runs on the caller's
// thread and the published fields call their subscribers on the thread that
// writes them; callers serialise access (the project keeps its store in a
// guarded box). A subscriber of `packets` or `isImporting` receives the
// current value at once and then every written value, once per write and
// once per in-place edit.
//
//   auto store = std::make_shared<PacketHandler::PacketData>(InstrumentType::tavo);
//   auto watch = store->sinkPackets([](const PacketList& list) { ... });
//   store->append(packet);                        // publishes once
//   store->editPackets([](auto& list) { ... });   // in place when unshared
//   auto events = store->extractScienceEvents();

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "PacketHandler/store/PacketList.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/coding/Decoder.hpp"
#include "Support/core/coding/Encoder.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/SerialQueue.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/UUID.hpp"

namespace PacketHandler {

class PacketData {
public:
    explicit PacketData(Shardmill::InstrumentType instrument);
    // Cancels the subscriptions held in `subscriptions()` before anything else goes.
    ~PacketData();
    PacketData(const PacketData&) = delete;
    PacketData& operator=(const PacketData&) = delete;

    Shardmill::InstrumentType instrument() const { return instrument_; }

    // The import flag; a subscriber receives the current value first and then
    // each change (equal consecutive values are dropped).
    bool isImporting() const { return isImporting_.value(); }
    void setImporting(bool importing) { isImporting_.send(importing); }
    Support::Cancellable sinkIsImporting(std::function<void(bool)> receive);

    // The published list. Reading shares the snapshot; `setPackets` replaces
    // the list and `editPackets` changes it in place (without a copy when no
    // snapshot of it is held elsewhere), each publishing once.
    const PacketList& packets() const { return packets_; }
    void setPackets(PacketList packets);
    void setPackets(std::vector<Shardmill::PacketPointer> packets) { setPackets(PacketList(std::move(packets))); }
    template <typename Edit>
    void editPackets(Edit&& edit) {
        edit(mutablePackets());
        packetsSubject_.send(packets_);
    }
    Support::Cancellable sinkPackets(std::function<void(const PacketList&)> receive);
    // Appends one packet at the end, as one in-place edit.
    void append(Shardmill::PacketPointer packet);

    // Plain fields, held for the store's users; writing them has no further effect.
    const Shardmill::PacketPointer& selectedPacket() const { return selectedPacket_; }
    void setSelectedPacket(Shardmill::PacketPointer packet) { selectedPacket_ = std::move(packet); }
    const std::shared_ptr<Support::Subject<Shardmill::PacketPointer>>& newPacketPublisher() const {
        return newPacketPublisher_;
    }
    void setNewPacketPublisher(std::shared_ptr<Support::Subject<Shardmill::PacketPointer>> publisher) {
        newPacketPublisher_ = std::move(publisher);
    }
    double fractionCompleted() const { return fractionCompleted_; }
    void setFractionCompleted(double fraction) { fractionCompleted_ = fraction; }
    // The store's serial queue "PacketSyncQueue"; nothing of the store runs on
    // it. Made on first use, so that a store costs no thread until then.
    Support::SerialQueue& queue() const;
    std::optional<Support::Cancellable>& progressObserver() { return progressObserver_; }
    std::vector<Support::Cancellable>& subscriptions() { return subscriptions_; }

    // Queries; each works on one snapshot of the list.
    size_t numberOfPackets() const { return packets_.size(); }
    bool isEmpty() const { return packets_.empty(); }
    // The packets whose identifier is among `ids`, in list order, each once.
    std::vector<Shardmill::PacketPointer> packets(std::span<const Support::UUID> ids) const;
    std::vector<Shardmill::PacketPointer> sciencePackets() const;
    std::vector<Shardmill::PacketPointer> statusPackets() const;
    std::vector<Shardmill::PacketPointer> memoryPackets() const;
    std::vector<Shardmill::PacketPointer> logPackets() const;
    size_t numberOfSciencePackets() const;
    size_t numberOfStatusPackets() const;
    size_t numberOfMemoryPackets() const;
    size_t numberOfLogPackets() const;
    // The science and status views stably sorted by ascending sequence count.
    std::vector<Shardmill::PacketPointer> sortedSciencePackets() const;
    std::vector<Shardmill::PacketPointer> sortedStatusPackets() const;

    // The events the event extractor assembles from the science packets,
    // sorted by sequence count, with the headers of Tavo science data and
    // fetch and of Ruma science records loaded on copies (the store's packets
    // stay as they are). No science packet gives no events and no extractor.
    // The first packet whose header cannot be loaded fails the call with its
    // ShardmillError; a failure of the extractor passes through. The list is
    // read once at the start: later changes do not reach a running call.
    std::vector<Shardmill::InstrumentEventContentPointer> extractScienceEvents() const;
    // The same on a thread of its own; the snapshot is taken before it returns.
    std::future<std::vector<Shardmill::InstrumentEventContentPointer>> extractScienceEventsAsync() const;
    // The work of both on a snapshot taken by the caller.
    static std::vector<Shardmill::InstrumentEventContentPointer> extractScienceEvents(
        Shardmill::InstrumentType instrument, const PacketList& snapshot);

    // The stored form: "instrument" and one array per packet record type
    // (PacketData+Coding.cpp). Reading gives a new store ordered by
    // generation time; it throws the decoder's errors and those of the
    // packet records, and then no store is made.
    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<PacketData> decode(const Support::Decoder& decoder);
    // The stored form in parts, for a writer that encodes one packet at a
    // time: encodeOutline writes "instrument" and every array empty, and
    // gives each array's key with the packets that fill it, in order.
    struct StoredArray {
        std::string_view key;
        std::vector<Shardmill::PacketPointer> packets;
    };
    std::vector<StoredArray> encodeOutline(Support::Encoder& encoder) const;

  private:
    PacketList::Storage& mutablePackets();
    template <typename Keep>
    std::vector<Shardmill::PacketPointer> view(Keep keep) const;
    template <typename Keep>
    size_t count(Keep keep) const;

    Shardmill::InstrumentType instrument_;
    Support::CurrentValueSubject<bool> isImporting_{false};
    PacketList packets_;
    Support::CurrentValueSubject<PacketList> packetsSubject_{packets_};
    Shardmill::PacketPointer selectedPacket_;
    std::shared_ptr<Support::Subject<Shardmill::PacketPointer>> newPacketPublisher_;
    double fractionCompleted_ = 0;
    mutable std::once_flag queueOnce_;
    mutable std::unique_ptr<Support::SerialQueue> queue_;
    std::optional<Support::Cancellable> progressObserver_;
    std::vector<Support::Cancellable> subscriptions_;
};

} // namespace PacketHandler

namespace Support {
// A store in a keyed record (the project's "packetData").
template <>
struct Coding<std::shared_ptr<PacketHandler::PacketData>> {
    static void encode(Encoder& encoder, const std::shared_ptr<PacketHandler::PacketData>& store) {
        store->encode(encoder);
    }
    static std::shared_ptr<PacketHandler::PacketData> decode(const Decoder& decoder) {
        return PacketHandler::PacketData::decode(decoder);
    }
};
} // namespace Support
