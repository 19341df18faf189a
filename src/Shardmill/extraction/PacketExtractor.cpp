/*
 * Turns one read of a telemetry file into either a feed of packets or a future. Both ways open a
 * shared stream, attach a subscriber to its publisher, store the subscription and then connect. A
 * plain call forwards to the subject, while an async call gathers packets in state of its own
 * until the completion settles its promise. Both note the reader weakly for joining, but only the
 * plain call keeps it for later warnings.
 */
#include "Shardmill/extraction/PacketExtractor.hpp"

#include <atomic>

#include "Shardmill/extraction/ExtractionFailure.hpp"
#include "Shardmill/extraction/SharedPacketStream.hpp"

namespace Shardmill {

void PacketExtractor::extract(const std::optional<std::filesystem::path>& from, int64_t numberOfBytesToSkip,
                              const std::vector<PacketType>& firstPacket, bool isSFDU, bool hasUMS,
                              bool isBDSEmulator, ReportHandler reportHandler) {
    // When this throws, `latest_`, `reading_` and `disposeBag` still belong to the call before.
    auto stream = SharedPacketStream::open(instrument, from, numberOfBytesToSkip, firstPacket, isSFDU, hasUMS,
                                           isBDSEmulator, std::move(reportHandler), fractionCompletedSubject,
                                           progressObserver_);
    latest_ = stream->extractor();
    reading_ = latest_;
    // The callbacks hold the subject itself and not `this`, so they stay valid if the extractor is
    // destroyed or `packetSubject` is replaced during the read.
    const auto subject = packetSubject;
    Support::Cancellable subscription = stream->publisher()(Support::Subscriber<PacketPointer>{
        [subject](const PacketPointer& packet) { subject->send(packet); },
        [subject](const Support::Completion& completion) {
            if (completion.isFailure())
                subject->send(Support::Completion::failure(ShardmillError::from(completion.error())));
            else
                subject->send(completion);
        },
    });
    DisposeBag bag;
    bag.insert(std::move(subscription));
    disposeBag = std::move(bag);
    stream->connect();
}

std::future<ExtractionResult> PacketExtractor::extractAsync(const std::optional<std::filesystem::path>& from,
                                                            int64_t numberOfBytesToSkip,
                                                            const std::vector<PacketType>& firstPacket, bool isSFDU,
                                                            bool hasUMS, bool isBDSEmulator,
                                                            ReportHandler reportHandler) {
    struct Call {
        std::promise<ExtractionResult> promise;
        // Weak, because the stream's callbacks hold the call, which must not keep the reader alive
        // in turn.
        std::weak_ptr<PacketStreamExtractor> extractor;
        ExtractionResult collected;
        std::atomic<bool> delivered{false};
        // The call's subscription, held until the read ends (dropping it would end the read).
        Support::Cancellable subscription;
        // Moves the packets out, so it gives them once; `delivered` lets a single completion get
        // here.
        ExtractionResult snapshot() {
            if (auto reader = extractor.lock()) collected.warnings = reader->warnings();
            return std::move(collected);
        }
    };
    auto call = std::make_shared<Call>();
    auto future = call->promise.get_future();
    std::shared_ptr<SharedPacketStream> stream;
    try {
        stream = SharedPacketStream::open(instrument, from, numberOfBytesToSkip, firstPacket, isSFDU, hasUMS,
                                          isBDSEmulator, std::move(reportHandler), fractionCompletedSubject,
                                          progressObserver_);
    } catch (...) {
        // Unlike in `extract`, a failure to open travels through the future, with an empty result.
        call->promise.set_exception(std::make_exception_ptr(
            ExtractionFailure(ShardmillError::from(std::current_exception()), ExtractionResult{})));
        return future;
    }
    call->extractor = stream->extractor();
    reading_ = stream->extractor();
    call->subscription = stream->publisher()(Support::Subscriber<PacketPointer>{
        [call](const PacketPointer& packet) { call->collected.packets.push_back(packet); },
        [call](const Support::Completion& completion) {
            // Settling a promise twice would throw, so a second completion is dropped.
            if (call->delivered.exchange(true)) return;
            // The subscription ends with the read; releasing it here breaks the
            // call's cycle through the stream's consumer list.
            auto ended = std::move(call->subscription);
            if (completion.isFailure())
                call->promise.set_exception(std::make_exception_ptr(
                    ExtractionFailure(ShardmillError::from(completion.error()), call->snapshot())));
            else
                call->promise.set_value(call->snapshot());
        },
    });
    // Connected last: a completion that came before `subscription` was assigned would find nothing
    // to release, and the cycle would stay.
    stream->connect();
    return future;
}

void PacketExtractor::join() const {
    // The locked pointer keeps the reader alive during the wait; an expired one leaves nothing to
    // wait for.
    if (auto reader = reading_.lock()) reader->join();
}

std::vector<std::string> PacketExtractor::warnings() const {
    // Empty before the first `extract`; the warnings of an `extractAsync` call come in its result
    // instead.
    return latest_ ? latest_->warnings() : std::vector<std::string>{};
}

} // namespace Shardmill
