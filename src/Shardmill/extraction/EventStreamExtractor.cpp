#include "Shardmill/extraction/EventStreamExtractor.hpp"

#include <memory>
#include <unordered_map>

#include "Shardmill/packet/EventPacket+Completeness.hpp"
#include "Shardmill/packet/EventPacket.hpp"
#include "Shardmill/packet/ShardmillError.hpp"

namespace Shardmill {

namespace {

// The gathering of one subscription: open groups per event key, in the order
// in which they opened; a group's key stays taken once it has emitted.
class Gathering {
public:
    Gathering(Observer<InstrumentEventContentPointer> downstream, std::shared_ptr<int64_t> counter,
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
        auto [entry, opened] = groups_.try_emplace(key);
        Group& group = entry->second;
        if (group.emitted) return;
        if (opened) order_.push_back(key);
        group.packets.push_back(packet);
        group.fragments.push_back(fragment);
        if (isCompleteEvent(group.fragments)) {
            group.emitted = true;
            std::vector<PacketPointer> packets = std::move(group.packets);
            group.packets = {};
            group.fragments = {};
            emit(packets);
        }
    }

    void completed() {
        if (ended_) return;
        for (uint64_t key : order_) {
            Group& group = groups_[key];
            if (group.emitted || group.packets.empty()) continue;
            group.emitted = true;
            emit(std::move(group.packets));
            if (ended_) return;
        }
        ended_ = true;
        if (downstream_.completed) downstream_.completed();
    }

    void error(std::exception_ptr failure) {
        if (ended_) return;
        ended_ = true;
        if (downstream_.error) downstream_.error(failure);
    }

private:
    struct Group {
        std::vector<PacketPointer> packets;
        std::vector<const EventPacket*> fragments;
        bool emitted = false;
    };

    void emit(const std::vector<PacketPointer>& packets) {
        const int64_t count = ++*counter_;
        try {
            if (packets.empty()) throw ShardmillError::unknownInstrument();
            auto content = assembly_(packets, count, report_, rawFlashData_);
            if (content && downstream_.next) downstream_.next(content);
        } catch (...) {
            error(std::current_exception());
        }
    }

    Observer<InstrumentEventContentPointer> downstream_;
    std::shared_ptr<int64_t> counter_;
    EventStreamExtractor::Assembly assembly_;
    EventReportHandler report_;
    bool rawFlashData_;
    bool byEventNumber_;
    bool ended_ = false;
    std::unordered_map<uint64_t, Group> groups_;
    std::vector<uint64_t> order_;
};

} // namespace

EventStreamExtractor::EventStreamExtractor(EventReportHandler reportHandler)
    : reportHandler(std::move(reportHandler)),
      assembly_([](const std::vector<PacketPointer>& packets, int64_t count, const EventReportHandler& report,
                   bool rawFlashData) { return assemble(packets, count, report, rawFlashData); }) {}

Observable<InstrumentEventContentPointer> EventStreamExtractor::eventStream(Observable<PacketPointer> source,
                                                                            bool rawFlashData) const {
    return stream(std::move(source), rawFlashData, false);
}

Observable<InstrumentEventContentPointer> EventStreamExtractor::eventStream(std::vector<PacketPointer> packets,
                                                                            bool rawFlashData) const {
    return stream(observableOf(std::move(packets)), rawFlashData, false);
}

Observable<InstrumentEventContentPointer> EventStreamExtractor::eventStreamFromRelay(Observable<PacketPointer> relay,
                                                                                     bool rawFlashData) const {
    return stream(std::move(relay), rawFlashData, true);
}

Observable<InstrumentEventContentPointer> EventStreamExtractor::stream(Observable<PacketPointer> source,
                                                                       bool rawFlashData, bool byEventNumber) const {
    auto counter = std::make_shared<int64_t>(0);
    return [source = std::move(source), counter, assembly = assembly_, report = reportHandler, rawFlashData,
            byEventNumber](Observer<InstrumentEventContentPointer> downstream) -> Disposal {
        auto gathering =
            std::make_shared<Gathering>(std::move(downstream), counter, assembly, report, rawFlashData, byEventNumber);
        return source(Observer<PacketPointer>{
            [gathering](const PacketPointer& packet) { gathering->next(packet); },
            [gathering](std::exception_ptr failure) { gathering->error(failure); },
            [gathering] { gathering->completed(); },
        });
    };
}

} // namespace Shardmill
