#pragma once
// One read of a telemetry file shared among the consumers attached before it
// starts: every consumer receives the same packets and the same end, in the
// order they attached, on the stream extractor's worker thread. The read runs
// until the file ends or fails, or until the last consumer leaves. The
// extractor front ends feed their packet collector, event stage and relay
// from it.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"

namespace Shardmill {

class SharedPacketStream : public std::enable_shared_from_this<SharedPacketStream> {
public:
    static std::shared_ptr<SharedPacketStream> make(std::shared_ptr<PacketStreamExtractor> extractor,
                                                    std::filesystem::path url, int64_t numberOfBytesToSkip,
                                                    int64_t startPosition);

    // The set-up the front ends share: a stream extractor for the call with a
    // new progress object, its progress relayed to `progress` for as long as
    // `progressObserver` holds the observation, and the start position. Throws ShardmillError
    // (`invalidURL` before anything else happens, or the start search's error).
    static std::shared_ptr<SharedPacketStream> open(InstrumentType instrument,
                                                    const std::optional<std::filesystem::path>& from,
                                                    int64_t numberOfBytesToSkip,
                                                    const std::vector<PacketType>& firstPacket, bool isSFDU,
                                                    bool hasUMS, bool isBDSEmulator, ReportHandler reportHandler,
                                                    std::shared_ptr<Support::CurrentValueSubject<double>> progress,
                                                    Support::Cancellable& progressObserver);

    // The same for a live stream (a network connection), read from its first
    // byte after the head: no start search, which needs the whole file.
    static std::shared_ptr<SharedPacketStream> openLive(InstrumentType instrument,
                                                        std::unique_ptr<Support::InputStream> stream,
                                                        int64_t numberOfBytesToSkip, bool isSFDU, bool hasUMS,
                                                        bool isBDSEmulator, ReportHandler reportHandler,
                                                        std::shared_ptr<Support::CurrentValueSubject<double>> progress,
                                                        Support::Cancellable& progressObserver);

    // The stream as a publisher: subscribing attaches a consumer (before
    // `connect`; a later one receives nothing); cancelling its Cancellable
    // detaches it, and when the last consumer has left the read is cancelled.
    Support::Publisher<PacketPointer> publisher();

    // Starts the read, once.
    void connect();

    const std::shared_ptr<PacketStreamExtractor>& extractor() const { return extractor_; }

private:
    struct Consumer {
        Support::Subscriber<PacketPointer> subscriber;
        std::atomic<bool> attached{true};
    };

    SharedPacketStream(std::shared_ptr<PacketStreamExtractor> extractor, std::filesystem::path url,
                       int64_t numberOfBytesToSkip, int64_t startPosition);
    // The stream extractor of a call, its progress relayed as `open` says.
    static std::shared_ptr<PacketStreamExtractor>
    makeExtractor(InstrumentType instrument, bool isSFDU, bool hasUMS, bool isBDSEmulator, ReportHandler reportHandler,
                  std::shared_ptr<Support::CurrentValueSubject<double>> progress,
                  Support::Cancellable& progressObserver);
    Support::Cancellable attach(Support::Subscriber<PacketPointer> subscriber);
    void detach(const std::shared_ptr<Consumer>& consumer);

    std::shared_ptr<PacketStreamExtractor> extractor_;
    std::filesystem::path url_;
    int64_t numberOfBytesToSkip_;
    int64_t startPosition_;
    // The live stream read instead of the file, until the read takes it.
    std::unique_ptr<Support::InputStream> live_;
    std::mutex mutex_;
    // Fixed once the read starts; consumers that leave are only marked.
    std::vector<std::shared_ptr<Consumer>> consumers_;
    bool connected_ = false;
    Support::Cancellable reading_;
};

} // namespace Shardmill
