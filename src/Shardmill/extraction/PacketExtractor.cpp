#include "Shardmill/extraction/PacketExtractor.hpp"

#include <atomic>

#include "Shardmill/extraction/ExtractionFailure.hpp"
#include "Shardmill/framing/SharedPacketStream.hpp"

namespace Shardmill {

void PacketExtractor::extract(const std::optional<std::filesystem::path>& from, int64_t numberOfBytesToSkip,
                              const std::vector<PacketType>& firstPacket, bool isSFDU, bool hasUMS,
                              bool isBDSEmulator, ReportHandler reportHandler) {
    auto stream = SharedPacketStream::open(instrument, from, numberOfBytesToSkip, firstPacket, isSFDU, hasUMS,
                                           isBDSEmulator, std::move(reportHandler), fractionCompletedSubject,
                                           progressObserver_);
    latest_ = stream->extractor();
    const auto subject = packetSubject;
    Disposal subscription = stream->observable()(Observer<PacketPointer>{
        [subject](const PacketPointer& packet) { subject->send(packet); },
        [subject](std::exception_ptr error) {
            subject->send(Support::Completion::failure(ShardmillError::from(error)));
        },
        [subject] { subject->send(Support::Completion::finished()); },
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
        std::weak_ptr<PacketStreamExtractor> extractor;
        ExtractionResult collected;
        std::atomic<bool> delivered{false};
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
        call->promise.set_exception(std::make_exception_ptr(
            ExtractionFailure(ShardmillError::from(std::current_exception()), ExtractionResult{})));
        return future;
    }
    call->extractor = stream->extractor();
    stream->observable()(Observer<PacketPointer>{
        [call](const PacketPointer& packet) { call->collected.packets.push_back(packet); },
        [call](std::exception_ptr error) {
            if (call->delivered.exchange(true)) return;
            call->promise.set_exception(
                std::make_exception_ptr(ExtractionFailure(ShardmillError::from(error), call->snapshot())));
        },
        [call] {
            if (call->delivered.exchange(true)) return;
            call->promise.set_value(call->snapshot());
        },
    });
    stream->connect();
    return future;
}

std::vector<std::string> PacketExtractor::warnings() const {
    return latest_ ? latest_->warnings() : std::vector<std::string>{};
}

} // namespace Shardmill
