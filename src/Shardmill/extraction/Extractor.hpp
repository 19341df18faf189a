#pragma once
// The front end through which the packet import reads one telemetry file: one
// call returns every packet of the file and every event assembled from its
// science packets, read on a worker thread, with the progress published in
// `fractionCompletedSubject`. A caller that only looks at the packets and
// events on their way (counting them, writing them onward) sets the handlers
// and turns keeping off, so that a read of any size runs in bounded memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/extraction/ExtractionResult.hpp"
#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"

namespace Shardmill {

class SharedPacketStream;

class Extractor {
public:
    explicit Extractor(InstrumentType instrument) : instrument(instrument) {}

    InstrumentType instrument;
    // The read progress of the current call, 0 to 1; it starts at 0 and shows
    // the last value of an earlier call until the new read reports.
    std::shared_ptr<Support::CurrentValueSubject<double>> fractionCompletedSubject =
        std::make_shared<Support::CurrentValueSubject<double>>(0.0);

    // Called with every packet as it is read and every event content as it is
    // assembled, on the worker thread, before it goes into the result.
    std::function<void(const PacketPointer&)> packetHandler;
    std::function<void(const InstrumentEventContentPointer&)> eventHandler;
    // Whether the result (and the partial result of a failure) holds the
    // packets and the event contents; both by default.
    bool keepsPackets = true;
    bool keepsEvents = true;
    // Hears the text of every event left out ("Event #n skipped: …" with its
    // issues), also when the call has no report handler.
    ReportHandler skippedEventHandler;

    // Reads the file at `from`: skips `numberOfBytesToSkip` bytes, looks for
    // the first packet of one of the `firstPacket` types, takes off the
    // framing and returns the packets and the event contents. The future is
    // fulfilled once, on the worker thread; a failure is an ExtractionFailure
    // (a ShardmillError) carrying what was read before it.
    std::future<ExtractionResult> extract(const std::optional<std::filesystem::path>& from,
                                          int64_t numberOfBytesToSkip, const std::vector<PacketType>& firstPacket,
                                          bool isSFDU, bool hasUMS, bool isBDSEmulator,
                                          ReportHandler reportHandler = nullptr);

    // Reads a live stream (a network connection) the same way, from its
    // first byte after the head, until the server closes it; a connection
    // that cannot be made or breaks is the failure, with its error's text.
    std::future<ExtractionResult> extract(std::unique_ptr<Support::InputStream> stream, int64_t numberOfBytesToSkip,
                                          bool isSFDU, bool hasUMS, bool isBDSEmulator,
                                          ReportHandler reportHandler = nullptr);

    // Asks the read of the latest call to stop: its future then fails with
    // `cancellationError`, carrying what was read until then. Does nothing
    // once that read has ended.
    void requestStop() const;

    // Waits until the worker of the latest call has ended (at once when it
    // has, or when no call read anything); not from the call's own callbacks.
    void join() const;

private:
    using Open = std::function<std::shared_ptr<SharedPacketStream>(ReportHandler)>;
    std::future<ExtractionResult> extract(const Open& open, ReportHandler reportHandler);

    Support::Cancellable progressObserver_;
    std::weak_ptr<PacketStreamExtractor> reading_;
};

} // namespace Shardmill
