/*
 * Runs one read as a shared packet stream with two subscribers, a packet collector and the event
 * stage, and gathers what both deliver into a single future. The public forms differ only in how
 * they open the stream; the private one wires it up. A shared call object holds the collections
 * and the promise, and its atomic flag lets the first end or failure settle the call. A normal end
 * arrives through the event stage, a failure through the opening or either subscriber. Handlers
 * and keep flags are copied when a call starts, so changing them affects later calls only.
 */
#include "Shardmill/extraction/Extractor.hpp"

#include <atomic>
#include <mutex>

#include "Shardmill/extraction/EventStreamExtractor.hpp"
#include "Shardmill/extraction/ExtractionFailure.hpp"
#include "Shardmill/extraction/SharedPacketStream.hpp"

namespace Shardmill {

namespace {

// One call's collections and its promise, fulfilled exactly once.
struct ExtractionCall {
    std::promise<ExtractionResult> promise;
    // Weak, so the call does not keep the reader alive; it stays empty when opening the stream
    // failed.
    std::weak_ptr<PacketStreamExtractor> extractor;
    ExtractionResult collected;
    std::atomic<bool> delivered{false};
    // The call's two subscriptions, held until the call ends (dropping them
    // would end the read) and released then, which breaks the call's cycle
    // through the stream's consumer list.
    std::mutex mutex;
    std::vector<Support::Cancellable> subscriptions;

    // The result handed over once: the collections move into it rather than
    // being copied packet by packet.
    ExtractionResult snapshot() {
        ExtractionResult result = std::move(collected);
        collected = {};
        // Without a reader, the warnings, notices and failure position keep their empty defaults.
        if (auto reader = extractor.lock()) {
            result.warnings = reader->warnings();
            result.notices = reader->notices();
            result.failedAt = reader->failurePosition();
        }
        return result;
    }
    void finish() {
        // The exchange lets one caller through. A read failure can reach both subscribers: the
        // first one sets the promise, and the second finds true and returns, where setting the
        // promise again would throw.
        if (delivered.exchange(true)) return;
        promise.set_value(snapshot());
        release();
    }
    void fail(std::exception_ptr error) {
        if (delivered.exchange(true)) return;
        // The partial result is taken here, so the exception carries the packets and contents
        // collected up to this point.
        promise.set_exception(std::make_exception_ptr(ExtractionFailure(ShardmillError::from(error), snapshot())));
        release();
    }
    void hold(Support::Cancellable subscription) {
        std::scoped_lock lock(mutex);
        subscriptions.push_back(std::move(subscription));
    }
    void release() {
        // The subscriptions are swapped out under the lock but destroyed after it is released, so
        // a cancellation that leads back into this call does not meet a held mutex.
        std::vector<Support::Cancellable> ended;
        {
            std::scoped_lock lock(mutex);
            ended.swap(subscriptions);
        }
    }
};

} // namespace

std::future<ExtractionResult> Extractor::extract(const std::optional<std::filesystem::path>& from,
                                                 int64_t numberOfBytesToSkip,
                                                 const std::vector<PacketType>& firstPacket, bool isSFDU,
                                                 bool hasUMS, bool isBDSEmulator, ReportHandler reportHandler) {
    // Capturing by reference is fine because the private form calls the opener before it returns,
    // while these arguments still exist.
    return extract(
        [&](ReportHandler report) {
            return SharedPacketStream::open(instrument, from, numberOfBytesToSkip, firstPacket, isSFDU, hasUMS,
                                            isBDSEmulator, std::move(report), fractionCompletedSubject,
                                            progressObserver_);
        },
        std::move(reportHandler));
}

std::future<ExtractionResult> Extractor::extract(std::unique_ptr<Support::InputStream> stream,
                                                 int64_t numberOfBytesToSkip, bool isSFDU, bool hasUMS,
                                                 bool isBDSEmulator, ReportHandler reportHandler) {
    return extract(
        [&](ReportHandler report) {
            // The stream is moved out, so this opener can run only once. The reference capture
            // also keeps the lambda copyable, which std::function requires and a captured
            // unique_ptr would prevent.
            return SharedPacketStream::openLive(instrument, std::move(stream), numberOfBytesToSkip, isSFDU, hasUMS,
                                                isBDSEmulator, std::move(report), fractionCompletedSubject,
                                                progressObserver_);
        },
        std::move(reportHandler));
}

std::future<ExtractionResult> Extractor::extract(const Open& open, ReportHandler reportHandler) {
    auto call = std::make_shared<ExtractionCall>();
    auto future = call->promise.get_future();
    std::shared_ptr<SharedPacketStream> stream;
    // The event stage reports to the same handler (skipped events, sample counts).
    EventStreamExtractor stage(reportHandler);
    // Without this handler the stage keeps its default assembly, which reports skipped events to
    // the report handler alone.
    if (skippedEventHandler)
        stage.setAssembly([skipped = skippedEventHandler](const std::vector<PacketPointer>& packets, int64_t count,
                                                          const EventReportHandler& report, bool rawFlashData) {
            return EventStreamExtractor::assemble(packets, count, report, rawFlashData, skipped);
        });
    try {
        // The handler may be moved now because the stage above already has its own copy.
        stream = open(std::move(reportHandler));
    } catch (...) {
        // The caller gets a future that has already failed, not an exception from this function.
        // `reading_` is not touched, so it still refers to the reader of an earlier call, if there
        // was one.
        call->fail(std::current_exception());
        return future;
    }
    call->extractor = stream->extractor();
    reading_ = stream->extractor();

    // The packet collector attaches first, so that the packet list is whole
    // when the end reaches the event stage.
    call->hold(stream->publisher()(Support::Subscriber<PacketPointer>{
        [call, onPacket = packetHandler, keep = keepsPackets](const PacketPointer& packet) {
            if (onPacket) onPacket(packet);
            if (keep) call->collected.packets.push_back(packet);
        },
        [call](const Support::Completion& completion) {
            // A normal end is ignored here, since the event stage may still have to emit
            // incomplete events.
            if (completion.isFailure()) call->fail(completion.error());
        },
    }));
    call->hold(stage.eventStream(stream->publisher(), false)(Support::Subscriber<InstrumentEventContentPointer>{
        [call, onEvent = eventHandler, keep = keepsEvents](const InstrumentEventContentPointer& content) {
            // Once the call is settled its collections have been moved into the result, so late
            // contents reach neither the handler nor the list.
            if (call->delivered) return;
            if (onEvent) onEvent(content);
            if (keep) call->collected.events.push_back(content);
        },
        [call](const Support::Completion& completion) {
            if (completion.isFailure())
                call->fail(completion.error());
            else
                call->finish();
        },
    }));
    // Comes last, when both subscribers are attached and the call and `reading_` know the reader.
    stream->connect();
    return future;
}

void Extractor::requestStop() const {
    // Locking the weak pointer keeps the reader alive for the duration of the call, and gives null
    // when it is already gone.
    if (auto reader = reading_.lock()) reader->requestStop();
}

void Extractor::join() const {
    if (auto reader = reading_.lock()) reader->join();
}

} // namespace Shardmill
