#include "Shardmill/extraction/EventStreamExtractor.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/packet/EventPacket+Completeness.hpp"
#include "Shardmill/packet/EventPacket.hpp"

namespace Shardmill {

namespace {

// The gathering of one subscription: open groups per event key, and the keys
// of the groups that have emitted. A file's stream keeps every emitted key to
// its end; the relay form, which groups by a 16-bit event number that wraps
// and may run for ever, keeps only the most recent ones and lets an open
// group that has gone stale out when its number comes back, so that it holds
// bounded memory and takes a reused number for a new event.
class Gathering {
public:
    // How many emitted event numbers the relay form remembers.
    static constexpr std::size_t relayClosedKeys = 4096;

    Gathering(Support::Subscriber<InstrumentEventContentPointer> downstream, std::shared_ptr<std::atomic<int64_t>> counter,
              EventStreamExtractor::Assembly assembly, EventReportHandler report, bool rawFlashData,
              bool byEventNumber)
        : downstream_(std::move(downstream)), counter_(std::move(counter)), assembly_(std::move(assembly)),
          report_(std::move(report)), rawFlashData_(rawFlashData), byEventNumber_(byEventNumber) {}

    void next(const PacketPointer& packet) {
        if (ended_ || !packet) return;
        const auto* fragment = dynamic_cast<const EventPacket*>(packet.get());
        if (!fragment) return;
        const uint64_t key = byEventNumber_ ? static_cast<uint64_t>(fragment->eventNumber())
                                            : fragment->eventIdentifier();
        if (closed_.contains(key)) return;
        if (byEventNumber_) {
            // The relay's numbers wrap: a group left open while more events
            // opened after it than the relay remembers is an event that never
            // completed, and its number now belongs to a new event. The old
            // one leaves as it stands, as it would at the end of the stream,
            // instead of taking the new event's fragments.
            if (auto stale = open_.find(key);
                stale != open_.end() && openings_ - stale->second.opening > relayClosedKeys) {
                std::vector<PacketPointer> packets = std::move(stale->second.packets);
                open_.erase(stale);
                emit(packets);
                if (ended_) return;
            }
        }
        auto [entry, opened] = open_.try_emplace(key);
        Group& group = entry->second;
        if (opened) group.opening = openings_++;
        group.packets.push_back(packet);
        group.fragments.push_back(fragment);
        if (isCompleteEvent(group.fragments)) {
            std::vector<PacketPointer> packets = std::move(group.packets);
            open_.erase(entry);
            close(key);
            emit(packets);
        }
    }

    void completed() {
        if (ended_) return;
        // The leftovers, in the order their groups opened.
        std::vector<std::pair<uint64_t, std::vector<PacketPointer>>> leftovers;
        for (auto& [key, group] : open_) leftovers.emplace_back(group.opening, std::move(group.packets));
        open_.clear();
        std::sort(leftovers.begin(), leftovers.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [opening, packets] : leftovers) {
            if (packets.empty()) continue;
            emit(packets);
            if (ended_) return;
        }
        ended_ = true;
        downstream_.send(Support::Completion::finished());
    }

    void error(std::exception_ptr failure) {
        if (ended_) return;
        ended_ = true;
        downstream_.send(Support::Completion::failure(failure));
    }

private:
    struct Group {
        uint64_t opening = 0;
        std::vector<PacketPointer> packets;
        std::vector<const EventPacket*> fragments;
    };

    void close(uint64_t key) {
        closed_.insert(key);
        if (!byEventNumber_) return;
        closedOrder_.push_back(key);
        if (closedOrder_.size() > relayClosedKeys) {
            closed_.erase(closedOrder_.front());
            closedOrder_.pop_front();
        }
    }

    void emit(const std::vector<PacketPointer>& packets) {
        // The counter is the call's, shared by its subscriptions, which may run on several threads.
        const int64_t count = counter_->fetch_add(1) + 1;
        try {
            if (packets.empty()) throw ShardmillError::unknownInstrument();
            auto content = assembly_(packets, count, report_, rawFlashData_);
            if (content) downstream_.send(content);
        } catch (...) {
            error(std::current_exception());
        }
    }

    Support::Subscriber<InstrumentEventContentPointer> downstream_;
    std::shared_ptr<std::atomic<int64_t>> counter_;
    EventStreamExtractor::Assembly assembly_;
    EventReportHandler report_;
    bool rawFlashData_;
    bool byEventNumber_;
    bool ended_ = false;
    std::unordered_map<uint64_t, Group> open_;
    uint64_t openings_ = 0;
    std::unordered_set<uint64_t> closed_;
    std::deque<uint64_t> closedOrder_;
};

} // namespace

EventStreamExtractor::EventStreamExtractor(EventReportHandler reportHandler)
    : reportHandler(std::move(reportHandler)),
      assembly_([](const std::vector<PacketPointer>& packets, int64_t count, const EventReportHandler& report,
                   bool rawFlashData) { return assemble(packets, count, report, rawFlashData); }) {}

Support::Publisher<InstrumentEventContentPointer> EventStreamExtractor::eventStream(Support::Publisher<PacketPointer> source,
                                                                            bool rawFlashData) const {
    return stream(std::move(source), rawFlashData, false);
}

Support::Publisher<InstrumentEventContentPointer> EventStreamExtractor::eventStream(std::vector<PacketPointer> packets,
                                                                            bool rawFlashData) const {
    return stream(Support::publisherOf(std::move(packets)), rawFlashData, false);
}

Support::Publisher<InstrumentEventContentPointer> EventStreamExtractor::eventStreamFromRelay(Support::Publisher<PacketPointer> relay,
                                                                                     bool rawFlashData) const {
    return stream(std::move(relay), rawFlashData, true);
}

Support::Publisher<InstrumentEventContentPointer> EventStreamExtractor::stream(Support::Publisher<PacketPointer> source,
                                                                       bool rawFlashData, bool byEventNumber) const {
    auto counter = std::make_shared<std::atomic<int64_t>>(0);
    return [source = std::move(source), counter, assembly = assembly_, report = reportHandler, rawFlashData,
            byEventNumber](Support::Subscriber<InstrumentEventContentPointer> downstream) -> Support::Cancellable {
        auto gathering =
            std::make_shared<Gathering>(std::move(downstream), counter, assembly, report, rawFlashData, byEventNumber);
        return source(Support::Subscriber<PacketPointer>{
            [gathering](const PacketPointer& packet) { gathering->next(packet); },
            [gathering](const Support::Completion& completion) {
                if (completion.isFailure())
                    gathering->error(completion.error());
                else
                    gathering->completed();
            },
        });
    };
}

} // namespace Shardmill
