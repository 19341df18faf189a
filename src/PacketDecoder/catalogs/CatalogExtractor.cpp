/*
 * Collects catalog chunks from a stream or list of packets, builds each catalog once its chunks
 * are complete and publishes the result. Both extract() forms feed a Pipeline, where a packet
 * passes from receive() through accumulate() to makeCatalogContent(), and the outcome waits in an
 * outbox until deliver() sends it. The first finish or failure ends the pipeline, and later input
 * is ignored. The two forms share the extractor's subjects, so a completion sent by one also ends
 * publication for the other.
 */
#include "PacketDecoder/catalogs/CatalogExtractor.hpp"

#include <map>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/catalogs/TavoCatalog.hpp"
#include "PacketDecoder/catalogs/TavoCatalogContent.hpp"
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"

namespace PacketDecoder {

namespace {

// What tells one chunk of a catalog from another: its chunk number and, for
// Tavo chunks, its block number and the index of its first item.
using ChunkKey = std::tuple<int64_t, int64_t, int64_t>;

// Tavo chunks with the same chunk number stay distinct if block or first item differ: (1, 2, 0)
// and (1, 2, 20) are two chunks. For other packets the chunk number alone decides, since the other
// two places are zero.
ChunkKey chunkKey(const Shardmill::CatalogPacket& packet) {
    if (const auto* chunk = dynamic_cast<const Shardmill::TavoSciCatalogPacket*>(&packet))
        return {chunk->chunkNumber(), chunk->blockNumber(), chunk->firstItemIndex()};
    return {packet.chunkNumber(), 0, 0};
}

} // namespace

// For example, AID 7 with 30 of 50 items in two chunks and no header gives "Incomplete catalog 7:
// 30 of 50 items in 2 chunks, no header chunk".
std::string IncompleteCatalog::description() const {
    return fmt::format("Incomplete catalog {}: {} of {} items in {} chunk{}{}", aid, itemsReceived, itemsExpected,
                       chunks, chunks == 1 ? "" : "s", hasHeaderChunk ? "" : ", no header chunk");
}

// One extraction: selection, accumulation, building and publication, fed one
// packet at a time. Its state begins and ends with it. What it publishes goes
// into an outbox under the lock and is sent after the lock is released, by one
// thread at a time in outbox order, so that subscribers never run under the
// lock and may call back (send packets, cancel) without waiting on it.
class CatalogExtractor::Pipeline {
  public:
    // headerFrame_ is compiled from items_, types_ and states_, so those members must stay
    // declared before it: members are initialised in declaration order, not in the order written
    // here.
    Pipeline(PacketItems items, PacketItemTypes types, PacketItemStates states,
             std::shared_ptr<Support::Subject<CatalogContentPointer>> catalogs,
             std::weak_ptr<Support::Subject<std::string>> reports)
        : items_(std::move(items)), types_(std::move(types)), states_(std::move(states)),
          headerFrame_(TavoCatalogHeader::frame(items_, types_, states_)), catalogs_(std::move(catalogs)),
          reports_(std::move(reports)) {}

    // The inner scope must close before deliver(), which takes the same non-recursive mutex and
    // would otherwise deadlock. finish() and fail() follow the same pattern.
    void receive(const Shardmill::PacketPointer& packet) {
        {
            std::lock_guard lock(mutex_);
            receiveLocked(packet);
        }
        deliver();
    }

    void finish() {
        {
            std::lock_guard lock(mutex_);
            finishLocked();
        }
        deliver();
    }

    void fail(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            failLocked(std::move(error));
        }
        deliver();
    }

    // Read once the extraction has ended.
    const std::vector<CatalogContentPointer>& built() const { return built_; }
    const std::vector<IncompleteCatalog>& incomplete() const { return incomplete_; }
    const std::optional<PacketDecoderError>& error() const { return error_; }

  private:
    void receiveLocked(const Shardmill::PacketPointer& packet) {
        // Null packets, packets that are not catalog chunks and packets arriving after the end are
        // passed over without an error.
        if (ended_ || !packet) return;
        auto chunk = std::dynamic_pointer_cast<const Shardmill::CatalogPacket>(packet);
        if (!chunk) return;
        auto group = accumulate(std::move(chunk));
        if (!group) return;
        CatalogContentPointer content;
        try {
            // Report lines raised during building enter the outbox first, so subscribers get them
            // before the content, or before the failure if building throws.
            content = makeCatalogContent(*group, headerFrame_, reportHandler());
        } catch (...) {
            failLocked(std::current_exception());
            return;
        }
        built_.push_back(content);
        // The entry holds its own references to the subject and the content, not to the pipeline.
        outbox_.push_back([catalogs = catalogs_, content] { catalogs->send(content); });
    }

    void finishLocked() {
        if (ended_) return;
        ended_ = true;
        std::vector<const Buffer*> left;
        // The map is ordered by AID, so the buffers are sorted again by arrival of their first
        // chunk. The pointers lead into buffers_, which may therefore be cleared only after the
        // loop below.
        for (const auto& [aid, buffer] : buffers_)
            left.push_back(&buffer);
        std::ranges::sort(left, {}, &Buffer::order);
        for (const auto* buffer : left) {
            // front() exists, because accumulate() opens a buffer only for a chunk that it then
            // stores.
            const auto& first = *buffer->packets.front();
            incomplete_.push_back({first.catalogAID(), buffer->items, first.numberOfCatalogItems(),
                                   int64_t(buffer->packets.size()), buffer->hasHeader});
        }
        buffers_.clear();
        // Reports are queued ahead of the completion, so a subscriber that sees the extraction
        // finish has already been sent them.
        for (const auto& catalog : incomplete_) outbox_.push_back(reportSender(catalog.description()));
        outbox_.push_back([catalogs = catalogs_] { catalogs->send(Support::Completion::finished()); });
    }

    // Drops the unfinished buffers without listing them as incomplete. The outbox is kept, so
    // contents built earlier still go out before the failure.
    void failLocked(std::exception_ptr error) {
        if (ended_) return;
        ended_ = true;
        buffers_.clear();
        error_ = PacketDecoderError::from(error);
        outbox_.push_back(
            [catalogs = catalogs_, failure = *error_] { catalogs->send(Support::Completion::failure(failure)); });
    }

    // Sends what the outbox holds unless another thread is already sending;
    // that thread then sends this too, in order.
    void deliver() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            // Also taken when a subscriber calls back into the pipeline on the sending thread: the
            // nested call returns at once and the outer loop sends its results.
            if (delivering_) return;
            delivering_ = true;
        }
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                batch.clear();
                batch.swap(outbox_);
                // The empty check and the reset of delivering_ must share one lock. Between two
                // locks, another thread could queue an entry, see delivering_ still set and leave,
                // and the entry would stay unsent.
                if (batch.empty()) {
                    delivering_ = false;
                    return;
                }
            }
            for (auto& send : batch) send();
        }
    }

    // The report subject is held weakly, so a text is dropped once that subject is gone; the
    // catalog subject is kept alive by its outbox entries.
    std::function<void()> reportSender(std::string text) const {
        return [reports = reports_, text = std::move(text)] {
            if (auto subject = reports.lock()) subject->send(text);
        };
    }

    // The chunks gathered so far for one AID. packets and chunks grow together, one key for each
    // stored packet, and order is the rank of the buffer's first chunk among all buffers opened.
    struct Buffer {
        CatalogGroup packets;
        std::set<ChunkKey> chunks;
        int64_t items = 0;
        // Stays set once the item sum has overflowed. The wrapped sum could match the expected
        // count by chance, so such a buffer is never taken as complete.
        bool itemsOverflow = false;
        bool hasHeader = false;
        uint64_t order = 0;
    };

    // Adds the chunk to its catalog's buffer and hands back the buffer's
    // chunks, in arrival order, once they make a complete catalog.
    std::optional<CatalogGroup> accumulate(std::shared_ptr<const Shardmill::CatalogPacket> chunk) {
        const int64_t aid = chunk->catalogAID();
        const ChunkKey key = chunkKey(*chunk);
        auto found = buffers_.find(aid);
        if (found == buffers_.end()) {
            // A chunk of a catalog already built is a repeat, not a new catalog.
            const auto done = completed_.find(aid);
            // Only a key already used in the completed catalog is turned away; a new key opens a
            // fresh buffer under the same AID.
            if (done != completed_.end() && done->second.contains(key)) return std::nullopt;
            found = buffers_.try_emplace(aid).first;
            found->second.order = nextOrder_++;
        }
        Buffer& buffer = found->second;
        // A repeated chunk leaves before its items are added, so it cannot push the sum towards
        // completion.
        if (!buffer.chunks.insert(key).second) return std::nullopt;
        if (__builtin_add_overflow(buffer.items, chunk->numberOfPacketItems(), &buffer.items))
            buffer.itemsOverflow = true;
        buffer.hasHeader = buffer.hasHeader || chunk->chunkNumber() == 0;
        // The move empties the local pointer, so everything needed from the chunk is read above
        // this line.
        buffer.packets.push_back(std::move(chunk));

        const auto& first = *buffer.packets.front();
        // The count expected is the one stated by the chunk that arrived first. With 50 expected,
        // chunks of 20, 20 and 10 items complete the catalog on the third, provided one of them is
        // chunk 0; otherwise it waits for the header.
        if (!buffer.hasHeader || buffer.itemsOverflow || buffer.items != first.numberOfCatalogItems())
            return std::nullopt;
        // Packets and keys are moved out before erase() destroys the buffer, after which the
        // reference is no longer valid.
        CatalogGroup group = std::move(buffer.packets);
        completed_[aid] = std::move(buffer.chunks);
        buffers_.erase(found);
        return group;
    }

    // The catalogs' report lines, called while building (under the lock): they join the outbox.
    std::function<void(const std::string&)> reportHandler() {
        // Must not lock mutex_, because it is called while receiveLocked() runs under it.
        return [this](const std::string& text) { outbox_.push_back(reportSender(text)); };
    }

    std::mutex mutex_;
    bool ended_ = false;
    bool delivering_ = false;
    std::vector<std::function<void()>> outbox_;
    PacketItems items_;
    PacketItemTypes types_;
    PacketItemStates states_;
    FrameDecoder headerFrame_; // compiled once for the extraction
    std::shared_ptr<Support::Subject<CatalogContentPointer>> catalogs_;
    std::weak_ptr<Support::Subject<std::string>> reports_;
    std::map<int64_t, Buffer> buffers_;
    // The chunk keys of built catalogs by AID, kept until the extraction ends so that late repeats
    // are recognised.
    std::map<int64_t, std::set<ChunkKey>> completed_;
    uint64_t nextOrder_ = 0;
    std::vector<CatalogContentPointer> built_;
    std::vector<IncompleteCatalog> incomplete_;
    std::optional<PacketDecoderError> error_;
};

CatalogExtractor::CatalogExtractor(Shardmill::InstrumentType instrument)
    : instrument_(instrument), catalogSubject_(std::make_shared<Support::Subject<CatalogContentPointer>>()),
      reportSubject_(std::make_shared<Support::Subject<std::string>>()) {}

// The list is swapped out under the lock and cancelled without it, so that cancelling never runs
// while the extractor's mutex is held.
CatalogExtractor::~CatalogExtractor() {
    std::vector<Support::Cancellable> subscriptions;
    {
        std::lock_guard lock(mutex_);
        subscriptions.swap(cancellables_);
    }
    for (auto& subscription : subscriptions)
        subscription.cancel();
}

void CatalogExtractor::extract(Support::Subject<Shardmill::PacketPointer>& source, PacketItems items,
                               PacketItemTypes types, PacketItemStates states) {
    {
        // The catalog subject ends with the first extraction: a second one
        // would publish into an ended subject, so it is refused.
        std::lock_guard lock(mutex_);
        // The completion is tested as well because a list extraction also ends the subject,
        // without setting publisherStarted_. Test and set share one lock, so two simultaneous
        // callers cannot both pass.
        if (publisherStarted_ || catalogSubject_->isCompleted())
            throw PacketDecoderError(PacketDecoderError::Case::isAlreadyRunning);
        publisherStarted_ = true;
    }
    auto pipeline = std::make_shared<Pipeline>(std::move(items), std::move(types), std::move(states), catalogSubject_,
                                               reportSubject_);
    // Both handlers share ownership of the pipeline, which therefore outlives this call. No lock
    // is held here, so packets sent during sink() do not meet the extractor's mutex.
    auto subscription = source.sink([pipeline](const Shardmill::PacketPointer& packet) { pipeline->receive(packet); },
                                    [pipeline](const Support::Completion& completion) {
                                        if (completion.isFailure())
                                            pipeline->fail(completion.error());
                                        else
                                            pipeline->finish();
                                    });
    std::lock_guard lock(mutex_);
    cancellables_.push_back(std::move(subscription));
}

// The pipeline lives on the stack for this call only. An empty list still publishes the finished
// completion and returns two empty lists.
CatalogExtraction CatalogExtractor::extract(std::span<const Shardmill::PacketPointer> packets, const PacketItems& items,
                                            const PacketItemTypes& types, const PacketItemStates& states) {
    Pipeline pipeline(items, types, states, catalogSubject_, reportSubject_);
    for (const auto& packet : packets) {
        pipeline.receive(packet);
        // Checked after each packet, so nothing after the failing one is read. receive() has
        // already queued the failure for the subject by the time it is thrown here.
        if (pipeline.error()) throw *pipeline.error();
    }
    pipeline.finish();
    return {pipeline.built(), pipeline.incomplete()};
}

CatalogContentPointer CatalogExtractor::makeCatalogContent(const CatalogGroup& packets, const PacketItems& items,
                                                           const PacketItemTypes& types, const PacketItemStates& states,
                                                           std::function<void(const std::string&)> reportHandler) {
    // Checked before the frame is compiled, and again in the overload below, which the pipeline
    // calls directly.
    if (packets.empty() || packets.front()->instrumentType() != Shardmill::InstrumentType::tavo)
        throw PacketDecoderError(PacketDecoderError::Case::unknownInstrument);
    return makeCatalogContent(packets, TavoCatalogHeader::frame(items, types, states), std::move(reportHandler));
}

CatalogContentPointer CatalogExtractor::makeCatalogContent(const CatalogGroup& packets, const FrameDecoder& headerFrame,
                                                           std::function<void(const std::string&)> reportHandler) {
    // Only the front chunk's instrument is examined. In the pipeline a complete catalog of another
    // instrument throws here and so ends the whole extraction.
    if (packets.empty() || packets.front()->instrumentType() != Shardmill::InstrumentType::tavo)
        throw PacketDecoderError(PacketDecoderError::Case::unknownInstrument);
    const TavoCatalog catalog(packets, headerFrame, std::move(reportHandler));
    return std::make_shared<const TavoCatalogContent>(catalog);
}

} // namespace PacketDecoder
