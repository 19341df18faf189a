/*
 * Sets up one extractor read and fans its packets and its end out to a list of consumers. The
 * factories build the extractor and wrap it; subscribing then adds consumers, and connecting
 * closes the list and starts the read. The connected flag, the consumer list and the handle of the
 * running read share one mutex, while each consumer carries an atomic flag that the delivering
 * thread checks without it. Leaving consumers clear their flag first, and whoever then finds no
 * flag set cancels the read.
 */
#include "Shardmill/extraction/SharedPacketStream.hpp"

#include "Shardmill/base/ShardmillError.hpp"

namespace Shardmill {

std::shared_ptr<SharedPacketStream> SharedPacketStream::make(std::shared_ptr<PacketStreamExtractor> extractor,
                                                             std::filesystem::path url, int64_t numberOfBytesToSkip,
                                                             int64_t startPosition) {
    // The constructor is private, so std::make_shared cannot reach it. The shared_ptr must exist
    // before publisher or connect runs, because both call shared_from_this.
    return std::shared_ptr<SharedPacketStream>(
        new SharedPacketStream(std::move(extractor), std::move(url), numberOfBytesToSkip, startPosition));
}

SharedPacketStream::SharedPacketStream(std::shared_ptr<PacketStreamExtractor> extractor, std::filesystem::path url,
                                       int64_t numberOfBytesToSkip, int64_t startPosition)
    : extractor_(std::move(extractor)), url_(std::move(url)), numberOfBytesToSkip_(numberOfBytesToSkip),
      startPosition_(startPosition) {}

std::shared_ptr<SharedPacketStream> SharedPacketStream::open(
    InstrumentType instrument, const std::optional<std::filesystem::path>& from, int64_t numberOfBytesToSkip,
    const std::vector<PacketType>& firstPacket, bool isSFDU, bool hasUMS, bool isBDSEmulator,
    ReportHandler reportHandler, std::shared_ptr<Support::CurrentValueSubject<double>> progress,
    Support::Cancellable& progressObserver) {
    if (!from) throw ShardmillError::invalidURL();
    auto extractor = makeExtractor(instrument, isSFDU, hasUMS, isBDSEmulator, std::move(reportHandler),
                                   std::move(progress), progressObserver);
    // The search must run before the extractor is moved into the new object. The progress object
    // set below is therefore not yet in place while the search runs.
    const int64_t start = extractor->startPosition(*from, numberOfBytesToSkip, firstPacket);
    extractor->setProgress(Support::Progress::make());
    return make(std::move(extractor), *from, numberOfBytesToSkip, start);
}

std::shared_ptr<SharedPacketStream> SharedPacketStream::openLive(
    InstrumentType instrument, std::unique_ptr<Support::InputStream> stream, int64_t numberOfBytesToSkip, bool isSFDU,
    bool hasUMS, bool isBDSEmulator, ReportHandler reportHandler,
    std::shared_ptr<Support::CurrentValueSubject<double>> progress, Support::Cancellable& progressObserver) {
    if (!stream) throw ShardmillError::invalidStream();
    auto extractor = makeExtractor(instrument, isSFDU, hasUMS, isBDSEmulator, std::move(reportHandler),
                                   std::move(progress), progressObserver);
    extractor->setProgress(Support::Progress::make());
    // The empty path and start position 0 are placeholders: connect picks its branch by testing
    // live_, and the live branch uses neither.
    auto shared = make(std::move(extractor), {}, numberOfBytesToSkip, 0);
    shared->live_ = std::move(stream);
    return shared;
}

std::shared_ptr<PacketStreamExtractor> SharedPacketStream::makeExtractor(
    InstrumentType instrument, bool isSFDU, bool hasUMS, bool isBDSEmulator, ReportHandler reportHandler,
    std::shared_ptr<Support::CurrentValueSubject<double>> progress, Support::Cancellable& progressObserver) {
    auto extractor = PacketStreamExtractor::make(instrument, isSFDU, hasUMS, isBDSEmulator, std::move(reportHandler));
    // The flag is shared by the handler and the Cancellable, so cancelling mutes the relay without
    // touching the extractor, which keeps its handler. It is atomic because the two may run on
    // different threads. A send already past the test can still finish after cancellation.
    auto observing = std::make_shared<std::atomic<bool>>(true);
    extractor->setProgressHandler([progress, observing](double fraction) {
        if (*observing) progress->send(fraction);
    });
    progressObserver = Support::Cancellable([observing] { *observing = false; });
    return extractor;
}

Support::Publisher<PacketPointer> SharedPacketStream::publisher() {
    return [self = shared_from_this()](Support::Subscriber<PacketPointer> subscriber) {
        return self->attach(std::move(subscriber));
    };
}

Support::Cancellable SharedPacketStream::attach(Support::Subscriber<PacketPointer> subscriber) {
    auto consumer = std::make_shared<Consumer>();
    consumer->subscriber = std::move(subscriber);
    {
        // Testing connected_ and adding the consumer under one lock means a consumer is either in
        // the list before connect sets the flag or not in it at all. The unlocked reads of the
        // list during delivery depend on this.
        std::scoped_lock lock(mutex_);
        if (connected_) return Support::Cancellable(); // a consumer attached later receives nothing
        consumers_.push_back(consumer);
    }
    // The Cancellable holds the stream only weakly, so a consumer that keeps it does not keep the
    // stream alive; once the stream is gone, cancelling does nothing.
    std::weak_ptr<SharedPacketStream> weak = weak_from_this();
    return Support::Cancellable([weak, consumer] {
        if (auto self = weak.lock()) self->detach(consumer);
    });
}

void SharedPacketStream::detach(const std::shared_ptr<Consumer>& consumer) {
    // The exchange lets one caller through. A second cancel, or a cancel after the completion was
    // delivered, stops here and leaves the read alone.
    if (!consumer->attached.exchange(false)) return;
    Support::Cancellable read;
    {
        std::scoped_lock lock(mutex_);
        for (const auto& other : consumers_)
            if (other->attached) return;
        // This is still empty if the read has not been stored yet; connect then sees that no
        // consumer is attached and cancels the read itself.
        read = std::move(reading_);
    }
    read.cancel(); // the last consumer has left
}

void SharedPacketStream::connect() {
    {
        std::scoped_lock lock(mutex_);
        if (connected_) return;
        connected_ = true;
    }
    // The consumer list no longer changes, so the worker reads it without a lock.
    auto self = shared_from_this();
    // Both callbacks capture self strongly, so the stream and its consumer list live as long as
    // the read holds them.
    Support::Subscriber<PacketPointer> fanOut{
        [self](const PacketPointer& packet) {
            for (const auto& consumer : self->consumers_)
                if (consumer->attached) consumer->subscriber.send(packet);
        },
        [self](const Support::Completion& completion) {
            for (const auto& consumer : self->consumers_)
                if (consumer->attached.exchange(false)) consumer->subscriber.send(completion);
        },
    };
    // The read starts without the mutex held, so a consumer may detach meanwhile, even from within
    // a delivery.
    Support::Cancellable read = live_ ? extractor_->read(std::move(fanOut), std::move(live_), numberOfBytesToSkip_)
                                      : extractor_->read(std::move(fanOut), url_, numberOfBytesToSkip_, startPosition_);
    std::unique_lock lock(mutex_);
    // Every consumer may have left while the read started.
    for (const auto& consumer : consumers_)
        if (consumer->attached) {
            reading_ = std::move(read);
            return;
        }
    // Reached when no consumer is attached, whether they left or the read has already completed.
    // The lock is released first so that nothing triggered by the cancel runs while mutex_ is
    // held.
    lock.unlock();
    read.cancel();
}

} // namespace Shardmill
