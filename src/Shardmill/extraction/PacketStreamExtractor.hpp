#pragma once
// Reads one telemetry file on a worker thread of its own and turns it into a
// sequence of numbered typed packets: it skips an optional head of the file,
// moves to the first packet start, takes off the framing around each packet
// (an SFDU record with its CHDOs, a 4-byte UMS prefix, or the BDS emulator's
// form), reads the CCSDS packets, has each one made into the typed packet of
// its instrument, and hands them in file order to its one subscriber, with
// progress and report lines. One extractor serves one reading call at a
// time; the extractor front ends make one per call.
//
// Plain, UMS and SFDU framing are read through a framing pipeline: the worker
// thread delivers while other threads read ahead and make the packets.
//
// Callbacks: the subscriber, the progress handler and the report handler run on
// the worker thread, outside the extractor's lock. Cancelling a read (or
// dropping its Cancellable) ends that read only: once cancel() returns, the
// subscriber is not running and is not called again (cancelled from inside
// the subscriber's own callback, that callback finishes first), and a
// Cancellable kept after its read ended does nothing to a later read. An
// exception thrown by a callback ends the read: the subscriber receives it as
// the failure, unless the read had already ended.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/extraction/FramedUnit.hpp"
#include "Shardmill/extraction/FramingPipeline.hpp"
#include "Shardmill/extraction/PacketPosition.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Shardmill/profile/InstrumentProfile.hpp"
#include "Support/core/concurrency/Progress.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/streams/InputStream.hpp"

namespace Shardmill {

class Packet;

using ReportHandler = std::function<void(const std::string&)>;

// Opens the stream a read takes its bytes from, for the file it was given.
using StreamOpener = std::function<std::unique_ptr<Support::InputStream>(const std::filesystem::path&)>;

// The subscriber of a packet sequence: values, then one completion (failed
// or finished). After it, it is sent nothing more.
using PacketSubscriber = Support::Subscriber<std::shared_ptr<Packet>>;

class PacketStreamExtractor : public std::enable_shared_from_this<PacketStreamExtractor> {
public:
    // The events a stream delivers to the reading loop, in this order:
    // openCompleted, hasBytesAvailable (as long as unread bytes remain), then
    // endEncountered or errorOccurred.
    enum class StreamEvent { openCompleted = 1, hasBytesAvailable = 2, hasSpaceAvailable = 4, errorOccurred = 8,
                             endEncountered = 16 };


    // The number of pipeline workers that stands for as many as the machine
    // has cores beside the delivering thread (at most 12).
    static constexpr int allWorkers = 0;

    // `workers` threads make the packets of plain, UMS and SFDU framing
    // (never more than the file has chunks), `allWorkers` or fewer than one
    // standing for as many as the machine has cores to spare.
    static std::shared_ptr<PacketStreamExtractor> make(InstrumentType instrument, bool isSFDU, bool hasUMS,
                                                       bool isBDSEmulator, ReportHandler reportHandler = nullptr,
                                                       int workers = allWorkers);
    ~PacketStreamExtractor();

    PacketStreamExtractor(const PacketStreamExtractor&) = delete;
    PacketStreamExtractor& operator=(const PacketStreamExtractor&) = delete;

    // The offset, counted from the first byte after the head, at which reading
    // starts: the first packet start of one of `firstPacket`'s types (the
    // instrument's start words when the list is empty; 0 for Qor and unknown
    // instruments with an empty list). With SFDU framing it is the start of
    // the record that carries that packet. Throws `didNotFoundStartPackage`.
    int64_t startPosition(const std::optional<std::filesystem::path>& url, int64_t numberOfBytesToSkip,
                          const std::vector<PacketType>& firstPacket);

    // Starts reading on the worker thread and returns at once. The failures
    // found before reading starts (already running, no stream, no file size,
    // a stream error on opening) reach the subscriber on the calling thread;
    // the Cancellable is then empty. Hold the Cancellable while the read runs:
    // dropping it ends the read.
    [[nodiscard]] Support::Cancellable read(PacketSubscriber subscriber,
                                            const std::optional<std::filesystem::path>& url,
                                            int64_t numberOfBytesToSkip, int64_t startPosition);

    // Reads a live stream (a network connection), which the worker opens:
    // after the first `numberOfBytesToSkip` bytes it is read from its first
    // byte on, unit by unit as the bytes arrive, until the server closes it,
    // it fails (its failure and its error's text reach the subscriber) or the
    // read is stopped (`requestStop` also ends a wait for the server). Its
    // size is not known: the progress counts the bytes read, the fraction
    // stays 0 until the end, and the progress object is indeterminate.
    [[nodiscard]] Support::Cancellable read(PacketSubscriber subscriber, std::unique_ptr<Support::InputStream> stream,
                                            int64_t numberOfBytesToSkip);

    // The packets of the file as a publisher: a new progress object is set,
    // and each subscription runs `read` with its subscriber.
    Support::Publisher<std::shared_ptr<Packet>> packets(const std::optional<std::filesystem::path>& url,
                                                        int64_t numberOfBytesToSkip, int64_t startPosition);

    // The typed packet of the extractor's instrument for one CCSDS packet, or
    // none for packets that are dropped without a word; throws ShardmillError.
    std::shared_ptr<Packet> extractPacket(const CCSDS& ccsds) const;

    InstrumentType instrument() const noexcept { return instrument_; }
    // Whether a read is running (from its start until its worker has closed the stream).
    bool isRunning() const;
    // Waits until no read runs: the worker of the last read has closed its
    // stream, ended its subscriber and is gone. Returns at once when no read
    // was started. Called from the thread that starts the reads, never from a
    // callback of the read it waits for.
    void join();
    // Asks the running read to stop: its worker leaves the file after the
    // packet at hand and ends the sequence with `cancellationError`. Does
    // nothing when no read runs.
    void requestStop();
    // Whether the running read's cancellation has begun; asked from the
    // read's own callbacks, it tells a subscriber that the read ends after
    // the callback returns.
    bool isCancelling() const noexcept { return disposed(); }
    // Where the next read takes its bytes from: the file's stream by default.
    // The file's size is still the progress total.
    void setStreamOpener(StreamOpener opener);

    // Fraction of the file accounted for, 0 to 1, set after every packet
    // before the packet is handed on: a subscriber reads its own packet's
    // progress here and in `completedUnitCount`. The progress handler and the
    // progress object hear of it in steps of a thousandth of the file, and of
    // the end (1.0 once the file size is known) whatever the step: telling
    // them of every packet would cost a lock and a call per packet. Both are
    // called on the worker thread; the handler and the progress object a read
    // uses are those set when it starts.
    double fractionCompleted() const noexcept { return fractionCompleted_.load(std::memory_order_relaxed); }
    void setProgressHandler(std::function<void(double)> handler);
    // The progress object of the next read: its total becomes the file size
    // when the read starts, its completed count the bytes accounted for.
    void setProgress(std::shared_ptr<Support::Progress> progress);
    std::shared_ptr<Support::Progress> progress() const;
    // Bytes of the file and bytes accounted for, after every packet.
    int64_t totalUnitCount() const noexcept { return totalUnitCount_.load(); }
    int64_t completedUnitCount() const noexcept { return completedUnitCount_.load(std::memory_order_relaxed); }

    // What was noticed but not failed on: a packet cut off at the end of the
    // file, a UMS prefix not read whole, an SFDU record that does not hold one
    // packet. Each is also a report line. Read once the sequence has ended.
    std::vector<std::string> warnings() const;
    // The lines of the way to the first packet ("Skipped the first 10 bytes",
    // "Moved to packet start at #6"), and the packet a failed read stopped at.
    // Read once the sequence has ended.
    std::vector<std::string> notices() const;
    std::optional<PacketPosition> failurePosition() const;

private:
    PacketStreamExtractor(InstrumentType instrument, bool isSFDU, bool hasUMS, bool isBDSEmulator,
                          ReportHandler reportHandler, int workers);

    // One read's cancellation: it returns once no subscriber callback of
    // that read runs.
    struct ReadToken {
        std::recursive_mutex delivery;
        // Set by a cancellation before it waits for the delivery lock: the
        // worker then lets the lock go after the packet it is delivering and
        // delivers nothing more (taking the lock again at once would keep the
        // cancellation waiting while packets go on arriving).
        std::atomic<bool> cancelling{false};
    };

    // What a read starts from: the stream (a file's opened here, a live one
    // unopened) and its size (none for a live stream), or the failure.
    struct Opening {
        std::unique_ptr<Support::InputStream> stream;
        std::optional<int64_t> size;
        std::exception_ptr failure;
    };
    Support::Cancellable start(PacketSubscriber observer, const std::function<Opening()>& open,
                               int64_t numberOfBytesToSkip, int64_t startPosition);
    // The end of what is read, in the warnings: "file", or "stream" for a live one.
    const char* sourceEnd() const noexcept { return live_ ? "stream" : "file"; }

    void run(std::stop_token stop);
    void main(std::stop_token stop);
    void handle(StreamEvent event);
    void readPackets();
    bool readOnePacket();
    // The packets from the start on through the framing pipeline, until the
    // stream ends or a unit must be read on its own; false when the read has ended.
    bool readPipelined();
    // Reads one unit of plain, UMS or SFDU framing and makes its packet; it
    // throws nothing: a failure is the unit's outcome.
    FramedUnit frameUnit(Support::InputStream& stream, SFDU& record) const;
    UnitFraming unitFraming() const noexcept {
        return isSFDU_ ? UnitFraming::sfdu : hasUMS_ ? UnitFraming::ums : UnitFraming::plain;
    }
    // Makes up to `most` more of the whole units in `units`, on a
    // pipeline worker, numbering their packets after `numberedBefore` plus
    // the outcomes so far; answers whether units are left.
    bool makeUnits(Support::InputStream& units, int64_t numberedBefore, std::vector<FramedUnit>& outcomes,
                   std::size_t most) const;
    // Accounts for one unit that began at `at` and hands its packet on;
    // false when the read has ended.
    bool deliver(FramedUnit& unit, int64_t at);
    int64_t filePosition() const noexcept { return numberOfSkippedBytes_ + numberOfImportedBytes_ + passedOverBytes_; }
    void warn(const std::string& text);
    void notice(const std::string& text);
    void report(const std::string& text);
    void finishProgress();
    // The progress of the packets accounted for so far; the handler and the
    // progress object hear of it after a thousandth of the file.
    void publishProgress();
    // Whether a unit that ends inside its framing is the stream's real end
    // rather than a read that failed there.
    bool atStreamEnd() const noexcept { return !stream_ || !stream_->streamError(); }
    void setFraction(double fraction);
    void sendError(std::exception_ptr error);
    void sendCompleted();
    void sendPacket(const std::shared_ptr<Packet>& packet);
    void releaseDelivery();
    bool disposed() const noexcept { return token_->cancelling.load(std::memory_order_relaxed); }
    bool stopping() const noexcept { return stop_.stop_requested(); }

    const InstrumentType instrument_;
    // The record maker of each APID (11 bits), resolved when the extractor is
    // made; an APID without one goes through the instrument's row.
    std::array<RecordMaker, 2048> makers_{};
    const bool isSFDU_;
    const bool isBDSEmulator_;
    const bool hasUMS_;
    const ReportHandler reportHandler_;
    // The pipeline workers asked for; `allWorkers` for the machine's.
    const int workers_;

    // Written after every packet by the delivering thread: on a cache line
    // of their own, away from what the pipeline workers read for every packet.
    alignas(64) std::atomic<double> fractionCompleted_{0};
    std::atomic<int64_t> totalUnitCount_{0};
    std::atomic<int64_t> completedUnitCount_{0};

    // Guards the running state, the progress settings, the subscriber and the
    // warnings against a disposal or a second read from another thread.
    alignas(64) mutable std::mutex mutex_;
    bool running_ = false;
    // Told when `running_` turns false.
    std::condition_variable idle_;
    StreamOpener openStream_;
    std::function<void(double)> progressHandler_;
    std::shared_ptr<Support::Progress> progress_;
    PacketSubscriber subscriber_;
    bool ended_ = false;
    std::vector<std::string> warnings_;
    std::vector<std::string> notices_;
    std::optional<PacketPosition> failurePosition_;
    std::jthread thread_;
    // The running read's stop token, set by its worker when it starts.
    std::stop_token stop_;

    // Worker-thread state of the running read, set before the worker starts.
    std::shared_ptr<ReadToken> token_ = std::make_shared<ReadToken>();
    std::function<void(double)> readProgressHandler_;
    std::shared_ptr<Support::Progress> readProgress_;
    std::unique_ptr<Support::InputStream> stream_;
    int64_t numberOfImportedBytes_ = 0;
    // Framing words the BDS emulator's search passed over, which no packet
    // counts: only the file positions of packets need them.
    int64_t passedOverBytes_ = 0;
    // The bytes at the last progress told to the progress object and the
    // handler: they hear of every step of a thousandth of the file.
    int64_t publishedBytes_ = 0;
    int64_t publishingStep_ = 1;
    // The file size, the progress total of the running read.
    double fileSize_ = 0;
    // The running read's delivery lock, kept from one packet to the next and
    // let go every `packetsPerDelivery` packets, before any other callback
    // and when the worker leaves the reading loop: a cancellation waits for
    // it as for one callback, without a lock taken for every packet.
    static constexpr int packetsPerDelivery = 256;
    std::unique_lock<std::recursive_mutex> delivering_;
    int deliveredPackets_ = 0;
    // The SFDU record each framed packet is read through, reused.
    SFDU sfduRecord_;
    // The report line of the packet being delivered, its storage reused.
    std::string reportLine_;
    int64_t bytesUntilStart_ = 0;
    int64_t numberOfBytesToSkip_ = 0;
    int64_t numberOfSkippedBytes_ = 0;
    int64_t packetCounter_ = 0;
    bool reachedStart_ = false;
    // Whether this read has run its pipeline: what the pipeline leaves is read unit by unit.
    bool pipelined_ = false;
    // Whether this read's stream is live: it is opened on the worker, has no
    // pipeline (which reads ahead by position) and no known size.
    bool live_ = false;
};

} // namespace Shardmill
