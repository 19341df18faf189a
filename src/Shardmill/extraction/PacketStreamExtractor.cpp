#include "Shardmill/extraction/PacketStreamExtractor.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/framing/SFDUError.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/profile/InstrumentProfile.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace Shardmill {

namespace {

constexpr std::string_view plainName = "PacketStreamExtractor";
constexpr std::string_view runtimeName = "Shardmill.PacketStreamExtractor";
constexpr std::string_view readSignature = "read(from:numberOfBytesToSkip:startPosition:)";
constexpr std::string_view handleSignature = "stream(_:handle:)";

void logError(std::string_view type, std::string_view signature, int line, const std::string& text) {
    const auto& logger = ShardmillLogger::logger();
    if (logger->should_log(spdlog::level::err))
        logger->error("{}{}", ShardmillLogger::prefix(type, signature, line), text);
}

void logInfo(std::string_view type, std::string_view signature, int line, const std::string& text) {
    const auto& logger = ShardmillLogger::logger();
    if (logger->should_log(spdlog::level::info))
        logger->info("{}{}", ShardmillLogger::prefix(type, signature, line), text);
}

std::string text(const std::vector<PacketType>& types) {
    std::string result = "[";
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) result += ", ";
        result += types[i].description();
    }
    return result + "]";
}

// The BDS emulator's packets are found by the Tavo start words, whatever
// instrument the stream carries.
const StartWordTable& emulatorStartWords() {
    static const StartWordTable table(TavoPacketTypes::startWords());
    return table;
}

std::string errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

std::shared_ptr<PacketStreamExtractor> PacketStreamExtractor::make(InstrumentType instrument, bool isSFDU, bool hasUMS,
                                                                   bool isBDSEmulator, ReportHandler reportHandler,
                                                                   int workers) {
    return std::shared_ptr<PacketStreamExtractor>(
        new PacketStreamExtractor(instrument, isSFDU, hasUMS, isBDSEmulator, std::move(reportHandler), workers));
}

PacketStreamExtractor::PacketStreamExtractor(InstrumentType instrument, bool isSFDU, bool hasUMS, bool isBDSEmulator,
                                             ReportHandler reportHandler, int workers)
    : instrument_(instrument), isSFDU_(isSFDU), isBDSEmulator_(isBDSEmulator), hasUMS_(hasUMS),
      reportHandler_(std::move(reportHandler)), workers_(std::max(allWorkers, workers)) {
    if (const auto maker = instrumentProfile(instrument).recordMaker)
        for (size_t apid = 0; apid < makers_.size(); ++apid) makers_[apid] = maker(static_cast<int64_t>(apid));
}

PacketStreamExtractor::~PacketStreamExtractor() {
    // The worker holds the extractor while it runs, so the last owner can be
    // the worker itself, which must not wait for its own end.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

int64_t PacketStreamExtractor::startPosition(const std::optional<std::filesystem::path>& url,
                                             int64_t numberOfBytesToSkip, const std::vector<PacketType>& firstPacket) {
    std::vector<uint16_t> words;
    for (const auto& type : firstPacket) words.push_back(type.startWord());

    // The first start word at or after `from` (an even offset), counted from the head's end.
    // Without start words of the caller's a stream is searched for the
    // instrument's own, or not searched at all.
    const auto defaultWords = instrumentProfile(instrument_).startWords;
    if (words.empty() && !defaultWords) return 0;
    auto search = [&](int64_t from) -> std::optional<int64_t> {
        if (defaultWords) {
            const auto& list = !words.empty() ? words : defaultWords();
            auto found = CCSDS::searchForPacket(list, url, numberOfBytesToSkip + from);
            return found ? std::optional(*found + from) : std::nullopt;
        }
        for (uint16_t word : words)
            if (auto found = CCSDS::searchForPacket(word, url, numberOfBytesToSkip + from)) return *found + from;
        return std::nullopt;
    };

    auto found = search(0);
    if (found && isSFDU_ && url) {
        // Step back over the label and CHDO headers of the record that carries
        // the packet; a start word not inside a record is passed over.
        constexpr int attempts = 256;
        for (int attempt = 0; found && attempt < attempts; ++attempt) {
            if (auto record = SFDU::searchForRecordStart(*url, std::max<int64_t>(0, numberOfBytesToSkip), *found))
                return *record;
            found = search(*found + 2);
        }
        found.reset();
    }
    if (!found) throw ShardmillError::didNotFoundStartPackage(text(firstPacket));
    return *found;
}

void PacketStreamExtractor::setProgressHandler(std::function<void(double)> handler) {
    std::scoped_lock lock(mutex_);
    progressHandler_ = std::move(handler);
}

void PacketStreamExtractor::setProgress(std::shared_ptr<Support::Progress> progress) {
    std::scoped_lock lock(mutex_);
    progress_ = std::move(progress);
}

std::shared_ptr<Support::Progress> PacketStreamExtractor::progress() const {
    std::scoped_lock lock(mutex_);
    return progress_;
}

bool PacketStreamExtractor::isRunning() const {
    std::scoped_lock lock(mutex_);
    return running_;
}

void PacketStreamExtractor::join() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !running_; });
    }
    // Released: the worker is at its very end, or was never started.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void PacketStreamExtractor::requestStop() {
    std::scoped_lock lock(mutex_);
    if (running_) thread_.request_stop();
}

void PacketStreamExtractor::setStreamOpener(StreamOpener opener) {
    std::scoped_lock lock(mutex_);
    openStream_ = std::move(opener);
}

std::vector<std::string> PacketStreamExtractor::warnings() const {
    std::scoped_lock lock(mutex_);
    return warnings_;
}

std::vector<std::string> PacketStreamExtractor::notices() const {
    std::scoped_lock lock(mutex_);
    return notices_;
}

std::optional<PacketPosition> PacketStreamExtractor::failurePosition() const {
    std::scoped_lock lock(mutex_);
    return failurePosition_;
}

Support::Cancellable PacketStreamExtractor::read(PacketSubscriber observer,
                                                 const std::optional<std::filesystem::path>& url,
                                                 int64_t numberOfBytesToSkip, int64_t startPosition) {
    StreamOpener openStream;
    {
        std::scoped_lock lock(mutex_);
        openStream = openStream_;
    }
    auto open = [&]() -> Opening {
        auto stream = !url ? nullptr : openStream ? openStream(*url) : Support::InputStream::file(*url);
        if (!stream) return {nullptr, std::nullopt, std::make_exception_ptr(ShardmillError::invalidURL())};
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(*url, sizeError);
        if (sizeError)
            return {nullptr, std::nullopt,
                    std::make_exception_ptr(ShardmillError::urlResourceError(sizeError.message()))};
        stream->open();
        if (stream->streamError()) {
            logError(plainName, readSignature, __LINE__, fmt::format(" {}", stream->streamErrorText()));
            return {nullptr, std::nullopt,
                    std::make_exception_ptr(std::system_error(*stream->streamError(), url->string()))};
        }
        return {std::move(stream), static_cast<int64_t>(size), nullptr};
    };
    return start(std::move(observer), open, numberOfBytesToSkip, startPosition);
}

Support::Cancellable PacketStreamExtractor::read(PacketSubscriber observer,
                                                 std::unique_ptr<Support::InputStream> stream,
                                                 int64_t numberOfBytesToSkip) {
    auto open = [&]() -> Opening {
        if (!stream) return {nullptr, std::nullopt, std::make_exception_ptr(ShardmillError::invalidStream())};
        return {std::move(stream), std::nullopt, nullptr};
    };
    return start(std::move(observer), open, numberOfBytesToSkip, 0);
}

Support::Cancellable PacketStreamExtractor::start(PacketSubscriber observer, const std::function<Opening()>& open,
                                                  int64_t numberOfBytesToSkip, int64_t startPosition) {
    auto failNow = [&observer](std::exception_ptr error) {
        observer.send(Support::Completion::failure(error));
        return Support::Cancellable();
    };
    std::function<void(double)> progressHandler;
    std::shared_ptr<Support::Progress> progress;
    {
        std::scoped_lock lock(mutex_);
        if (running_) {
            logError(plainName, readSignature, __LINE__, " Method is already running!");
            return failNow(std::make_exception_ptr(ShardmillError::isAlreadyRunning()));
        }
        running_ = true;
        progressHandler = progressHandler_;
        progress = progress_;
    }
    // Until the worker has started, every way out of here (a failure, an
    // exception) releases the running state.
    struct Release {
        PacketStreamExtractor* owner;
        ~Release() {
            if (!owner) return;
            {
                std::scoped_lock lock(owner->mutex_);
                owner->running_ = false;
            }
            owner->idle_.notify_all();
        }
    } release{this};
    // The previous worker has released the running state; it is at its very end.
    if (thread_.joinable()) thread_.join();

    Opening opened = open();
    if (opened.failure) return failNow(opened.failure);
    const bool live = !opened.size;
    const int64_t size = opened.size.value_or(0);
    totalUnitCount_ = size;
    if (progress) progress->setTotalUnitCount(live ? -1 : size);

    stream_ = std::move(opened.stream);
    {
        std::scoped_lock lock(mutex_);
        subscriber_ = std::move(observer);
        ended_ = false;
    }
    auto token = std::make_shared<ReadToken>();
    token_ = token;
    readProgressHandler_ = std::move(progressHandler);
    readProgress_ = std::move(progress);
    live_ = live;
    numberOfBytesToSkip_ = numberOfBytesToSkip;
    bytesUntilStart_ = live ? 0 : startPosition - (hasUMS_ ? 4 : 0) - (isBDSEmulator_ ? 4 : 0);
    numberOfSkippedBytes_ = 0;
    numberOfImportedBytes_ = 0;
    passedOverBytes_ = 0;
    publishedBytes_ = 0;
    // A live stream's progress object hears of every 64 KiB.
    publishingStep_ = live ? int64_t{64 * 1024} : std::max<int64_t>(1, size / 1000);
    fileSize_ = static_cast<double>(size);
    packetCounter_ = 0;
    reachedStart_ = false;
    // A live stream is read unit by unit: the pipeline reads ahead by position.
    pipelined_ = live;

    {
        std::scoped_lock lock(mutex_);
        thread_ = std::jthread([self = shared_from_this()](std::stop_token stop) mutable {
            self->run(stop);
            // Released here, on the worker thread; the destructor then detaches.
            self.reset();
        });
    }
    release.owner = nullptr; // the worker releases it now
    // The Cancellable holds its own read's token, not the extractor: it cannot
    // reach a later read. Taking the delivery lock waits for a callback that
    // is running on another thread.
    return Support::Cancellable([token] {
        token->cancelling = true;
        std::scoped_lock lock(token->delivery);
    });
}

Support::Publisher<PacketPointer> PacketStreamExtractor::packets(const std::optional<std::filesystem::path>& url,
                                                         int64_t numberOfBytesToSkip, int64_t startPosition) {
    setProgress(Support::Progress::make());
    return [self = shared_from_this(), url, numberOfBytesToSkip, startPosition](PacketSubscriber observer) {
        return self->read(std::move(observer), url, numberOfBytesToSkip, startPosition);
    };
}

// The thread boundary: whatever a callback throws ends the read with that
// error, and the running state is released on every way out.
void PacketStreamExtractor::run(std::stop_token stop) {
    try {
        main(stop);
    } catch (...) {
        auto error = std::current_exception();
        logError(runtimeName, "main()", __LINE__, fmt::format(" {}", errorText(error)));
        try {
            sendError(error);
        } catch (...) {
            logError(runtimeName, "main()", __LINE__,
                     fmt::format(" The error handler failed: {}", errorText(std::current_exception())));
        }
    }
    releaseDelivery();
    if (stream_) {
        stream_->close();
        stream_.reset();
    }
    readProgressHandler_ = nullptr;
    readProgress_.reset();
    PacketSubscriber released;
    {
        std::scoped_lock lock(mutex_);
        released = std::move(subscriber_);
        subscriber_ = {};
        running_ = false;
    }
    idle_.notify_all();
}

void PacketStreamExtractor::main(std::stop_token stop) {
    stop_ = stop;
    // A stop also ends a live stream's wait for its server.
    std::stop_callback interrupting(stop, [stream = stream_.get()] { stream->interrupt(); });
    if (live_) {
        stream_->open();
        if (stream_->streamError()) {
            if (stop.stop_requested()) {
                sendError(std::make_exception_ptr(ShardmillError::cancellationError()));
                return;
            }
            const auto text = fmt::format("{}: {}", stream_->name(), stream_->streamErrorText());
            logError(runtimeName, "main()", __LINE__, fmt::format(" {}", text));
            sendError(std::make_exception_ptr(ShardmillError::urlResourceError(text)));
            return;
        }
    }
    handle(StreamEvent::openCompleted);
    while (!stop.stop_requested() && !disposed() && !ended_) {
        if (stream_->hasBytesAvailable())
            handle(StreamEvent::hasBytesAvailable);
        else if (stream_->streamError())
            handle(StreamEvent::errorOccurred);
        else
            handle(StreamEvent::endEncountered);
    }
    if (stop.stop_requested()) {
        releaseDelivery();
        sendError(std::make_exception_ptr(ShardmillError::cancellationError()));
    }
    logInfo(runtimeName, "main()", __LINE__, " Finished run loop");
}

void PacketStreamExtractor::handle(StreamEvent event) {
    if (disposed() || ended_) return;
    switch (event) {
    case StreamEvent::openCompleted:
        logInfo(runtimeName, handleSignature, __LINE__, " Opened stream successfully.");
        return;
    case StreamEvent::hasBytesAvailable:
        readPackets();
        releaseDelivery();
        return;
    case StreamEvent::errorOccurred:
        // A stop interrupted the live stream: the run loop ends it as cancelled.
        if (live_ && stopping()) return;
        logError(runtimeName, handleSignature, __LINE__, " A stream error occured");
        finishProgress();
        // A connection that breaks says what broke it.
        if (live_)
            sendError(std::make_exception_ptr(
                ShardmillError::urlResourceError(fmt::format("{}: {}", stream_->name(), stream_->streamErrorText()))));
        else
            sendError(std::make_exception_ptr(ShardmillError::streamError()));
        return;
    case StreamEvent::endEncountered:
        logInfo(runtimeName, handleSignature, __LINE__, " Reached end of file");
        finishProgress();
        sendCompleted();
        return;
    case StreamEvent::hasSpaceAvailable: break;
    }
    logError(runtimeName, handleSignature, __LINE__,
             fmt::format(" Received undefined stream event {}", static_cast<int>(event)));
    finishProgress();
    sendError(std::make_exception_ptr(ShardmillError::streamError()));
}

void PacketStreamExtractor::readPackets() {
    Support::InputStream& stream = *stream_;
    while (!disposed() && !ended_ && !stopping() && stream.hasBytesAvailable()) {
        // The head of the file, once; a later event resumes where this one stopped.
        if (numberOfSkippedBytes_ < numberOfBytesToSkip_) {
            std::array<uint8_t, 64 * 1024> scratch;
            const int64_t wanted =
                std::min<int64_t>(numberOfBytesToSkip_ - numberOfSkippedBytes_, static_cast<int64_t>(scratch.size()));
            const int64_t count = stream.read(scratch.data(), wanted);
            if (count > 0) numberOfSkippedBytes_ += count;
            if (numberOfSkippedBytes_ == numberOfBytesToSkip_)
                notice(fmt::format("Skipped the first {} bytes", numberOfSkippedBytes_));
            continue;
        }
        // The way to the first framed packet, in steps of at most two bytes.
        if (!reachedStart_ && numberOfImportedBytes_ < bytesUntilStart_) {
            uint8_t step[2];
            const int64_t count = stream.read(step, std::min<int64_t>(2, bytesUntilStart_ - numberOfImportedBytes_));
            if (count > 0) numberOfImportedBytes_ += count;
            if (numberOfImportedBytes_ == bytesUntilStart_) {
                reachedStart_ = true;
                notice(fmt::format("Moved to packet start at #{}", bytesUntilStart_));
            }
            continue;
        }
        reachedStart_ = true;
        if (!isBDSEmulator_ && !pipelined_) {
            pipelined_ = true;
            if (!readPipelined()) return;
            continue;
        }
        if (!readOnePacket()) return;
    }
}

// One framed packet, read here; false when the sequence has ended with an error.
bool PacketStreamExtractor::readOnePacket() {
    // A live stream may wait for its server: no cancellation waits with it.
    if (live_) releaseDelivery();
    const int64_t at = filePosition();
    if (!isBDSEmulator_) {
        FramedUnit unit = frameUnit(*stream_, sfduRecord_);
        return deliver(unit, at);
    }
    FramedUnit unit;
    try {
        bool foundStart = false;
        int64_t passed = 0;
        const auto ccsds = CCSDS::searchForPacketStart(*stream_, emulatorStartWords(), &foundStart, &passed, true);
        passedOverBytes_ += passed;
        if (!ccsds) {
            if (!foundStart) return true;
            unit.kind = FramedUnit::Kind::incompletePacket;
        } else {
            unit.packet = extractPacket(*ccsds);
            unit.readBytes = ccsds->readBytes();
        }
    } catch (...) {
        unit.kind = FramedUnit::Kind::failed;
        unit.error = std::current_exception();
    }
    return deliver(unit, at);
}

FramedUnit PacketStreamExtractor::frameUnit(Support::InputStream& stream, SFDU& record) const {
    // Each packet is read in place: its record copies the bytes once, straight
    // from the stream's block, before the stream is read again.
    FramedUnit unit;
    try {
        std::optional<CCSDS> ccsds;
        if (isSFDU_) {
            ccsds = record.readInPlace(stream);
            if (!ccsds) {
                unit.kind = FramedUnit::Kind::notOnePacket;
                unit.readBytes = record.readBytes;
                unit.quaternaryLength = record.quaternary.length;
                return unit;
            }
        } else {
            int64_t preceding = 0;
            if (hasUMS_) {
                uint8_t prefix[4];
                if (stream.read(prefix, 4) != 4) {
                    unit.kind = FramedUnit::Kind::incompletePrefix;
                    return unit;
                }
                preceding = 4;
            }
            ccsds = CCSDS::readInPlace(stream, preceding);
            if (!ccsds) {
                unit.kind = FramedUnit::Kind::incompletePacket;
                return unit;
            }
        }
        unit.packet = extractPacket(*ccsds);
        unit.readBytes = ccsds->readBytes();
    } catch (...) {
        unit.kind = FramedUnit::Kind::failed;
        unit.error = std::current_exception();
    }
    return unit;
}

bool PacketStreamExtractor::makeUnits(Support::InputStream& units, int64_t numberedBefore,
                                      std::vector<FramedUnit>& outcomes, std::size_t most) const {
    const UnitFraming framing = unitFraming();
    for (std::size_t made = 0; made < most; ++made) {
        if (!units.hasBytesAvailable()) return false;
        // A whole unit, as the pipeline cut it; its packet is read where it lies.
        const uint8_t* bytes = units.peek(units.bytesInBlock());
        const auto extent = FramingPipeline::unitExtent(framing, {bytes, units.bytesInBlock()});
        FramedUnit& unit = outcomes.emplace_back();
        unit.readBytes = static_cast<int64_t>(extent.size);
        try {
            if (extent.size == 0) throw std::logic_error("A framed unit is not whole where the pipeline cut it");
            units.skip(extent.size);
            const std::span<const uint8_t> packet(bytes + extent.framing, extent.size - extent.framing);
            if (const auto ccsds = CCSDS::inPlace(packet, unit.readBytes)) {
                unit.packet = extractPacket(*ccsds);
            } else {
                // An SFDU record whose quaternary data is not one packet.
                unit.kind = FramedUnit::Kind::notOnePacket;
                unit.quaternaryLength = static_cast<int64_t>(packet.size());
            }
        } catch (...) {
            unit.kind = FramedUnit::Kind::failed;
            unit.error = std::current_exception();
            return false;
        }
        // Numbered here, where the record is at hand, on the guess that
        // every unit before gave a packet; delivery mends what does not hold.
        if (unit.packet) {
            unit.number = numberedBefore + static_cast<int64_t>(outcomes.size());
            unit.packet->setPacketCount(unit.number);
        }
    }
    return units.hasBytesAvailable();
}

bool PacketStreamExtractor::readPipelined() {
    // One worker per chunk of the file that is left, up to the workers asked
    // for or else the cores there are beside the delivering thread.
    constexpr int64_t mostWorkers = 12;
    const int64_t cores = std::max<int64_t>(1, static_cast<int64_t>(std::thread::hardware_concurrency()) - 1);
    const int64_t wanted = workers_ != allWorkers ? int64_t{workers_} : std::min(cores, mostWorkers);
    const int64_t left = totalUnitCount_.load(std::memory_order_relaxed) - stream_->position();
    const auto chunks = left / static_cast<int64_t>(FramingPipeline::chunkSize) + 1;
    const auto workers = static_cast<int>(std::min(chunks, wanted));
    const int64_t counted = packetCounter_;
    int64_t consumed = 0;
    {
        FramingPipeline pipeline(
            *stream_, unitFraming(), workers,
            [this, counted](Support::InputStream& units, int64_t unitsBefore, std::vector<FramedUnit>& outcomes,
                            std::size_t most) { return makeUnits(units, counted + unitsBefore, outcomes, most); });
        while (std::vector<FramedUnit>* outcomes = pipeline.next()) {
            for (FramedUnit& unit : *outcomes)
                if (disposed() || ended_ || stopping() || !deliver(unit, filePosition())) return false;
            // A cancellation waits at most for one chunk, not for the next one to be made.
            releaseDelivery();
        }
        consumed = pipeline.consumed();
    }
    // What the pipeline left (a cut-off end, a record to read field by field)
    // is read one unit at a time from here.
    stream_->discard(consumed);
    return true;
}

bool PacketStreamExtractor::deliver(FramedUnit& unit, int64_t at) {
    try {
        switch (unit.kind) {
        case FramedUnit::Kind::failed: std::rethrow_exception(unit.error);
        // A read that failed inside a unit is no end of the file and says
        // nothing of the unit: the stream's error follows, and it alone is told.
        case FramedUnit::Kind::notOnePacket:
            numberOfImportedBytes_ += unit.readBytes;
            if (atStreamEnd())
                warn(fmt::format("SFDU record after #{} does not hold exactly one packet ({} bytes, at byte {})",
                             packetCounter_, unit.quaternaryLength, at));
            return true;
        case FramedUnit::Kind::incompletePrefix:
            if (atStreamEnd())
                warn(fmt::format("Incomplete UMS prefix after #{} at the end of the {} (byte {})", packetCounter_,
                                 sourceEnd(), at));
            return true;
        case FramedUnit::Kind::incompletePacket:
            if (atStreamEnd())
                warn(fmt::format("Incomplete packet after #{} at the end of the {} (byte {})", packetCounter_,
                                 sourceEnd(), at));
            return true;
        case FramedUnit::Kind::packet: break;
        }
        numberOfImportedBytes_ += unit.readBytes;
        if (!unit.packet) return true;

        publishProgress();

        if (unit.number != ++packetCounter_) unit.packet->setPacketCount(packetCounter_);
        if (reportHandler_) {
            // One line's storage serves every packet's line.
            reportLine_.clear();
            fmt::format_to(std::back_inserter(reportLine_), "Extracted #{}: ", packetCounter_);
            unit.packet->appendDescription(reportLine_);
            report(reportLine_);
        }
        sendPacket(unit.packet);
        return true;
    } catch (...) {
        auto error = std::current_exception();
        {
            std::scoped_lock lock(mutex_);
            failurePosition_ = PacketPosition{packetCounter_ + 1, at};
        }
        logError(runtimeName, handleSignature, __LINE__, fmt::format(" {}", errorText(error)));
        finishProgress();
        sendError(error);
        return false;
    }
}

void PacketStreamExtractor::warn(const std::string& text) {
    {
        std::scoped_lock lock(mutex_);
        warnings_.push_back(text);
    }
    report(text);
}

void PacketStreamExtractor::notice(const std::string& text) {
    {
        std::scoped_lock lock(mutex_);
        notices_.push_back(text);
    }
    report(text);
}

void PacketStreamExtractor::report(const std::string& text) {
    if (!reportHandler_) return;
    releaseDelivery();
    reportHandler_(text);
}

void PacketStreamExtractor::publishProgress() {
    // Two plain stores per packet; the lock and the calls of the progress
    // object and the handler come once a thousandth of the file.
    completedUnitCount_.store(numberOfImportedBytes_, std::memory_order_relaxed);
    const double fraction =
        fileSize_ > 0 ? std::min(1.0, static_cast<double>(numberOfImportedBytes_) / fileSize_) : 0.0;
    fractionCompleted_.store(fraction, std::memory_order_relaxed);
    if (numberOfImportedBytes_ - publishedBytes_ < publishingStep_) return;
    publishedBytes_ = numberOfImportedBytes_;
    releaseDelivery();
    if (readProgress_) readProgress_->setCompletedUnitCount(numberOfImportedBytes_);
    if (fileSize_ > 0 && readProgressHandler_) readProgressHandler_(fraction);
}

void PacketStreamExtractor::setFraction(double fraction) {
    releaseDelivery();
    fractionCompleted_ = fraction;
    if (readProgressHandler_) readProgressHandler_(fraction);
}

void PacketStreamExtractor::finishProgress() {
    releaseDelivery();
    if (live_) {
        // A live stream's size is known at its end.
        totalUnitCount_ = filePosition();
        if (readProgress_) readProgress_->setTotalUnitCount(filePosition());
    }
    completedUnitCount_ = totalUnitCount_.load();
    if (readProgress_) readProgress_->setCompletedUnitCount(readProgress_->totalUnitCount());
    setFraction(totalUnitCount_.load() > 0 ? 1.0 : 0.0);
}

// The observer's callbacks run under the read's delivery lock, so that a
// cancellation on another thread waits for them; the worker alone changes
// `ended_` and the observer while the read runs.
void PacketStreamExtractor::sendPacket(const std::shared_ptr<Packet>& packet) {
    if (!delivering_.owns_lock()) delivering_ = std::unique_lock(token_->delivery);
    if (ended_ || disposed()) return;
    subscriber_.send(packet);
    if (++deliveredPackets_ == packetsPerDelivery || token_->cancelling.load(std::memory_order_relaxed))
        releaseDelivery();
}

void PacketStreamExtractor::releaseDelivery() {
    deliveredPackets_ = 0;
    if (delivering_.owns_lock()) delivering_.unlock();
}

void PacketStreamExtractor::sendError(std::exception_ptr error) {
    std::scoped_lock lock(token_->delivery);
    if (ended_ || disposed()) return;
    ended_ = true;
    subscriber_.send(Support::Completion::failure(error));
}

void PacketStreamExtractor::sendCompleted() {
    std::scoped_lock lock(token_->delivery);
    if (ended_ || disposed()) return;
    ended_ = true;
    subscriber_.send(Support::Completion::finished());
}

} // namespace Shardmill
