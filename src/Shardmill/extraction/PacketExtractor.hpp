#pragma once
// The front end that reads a telemetry file for its packets only: published
// one by one through `packetSubject` (`extract`), or collected and returned
// (`extractAsync`), with the progress in `fractionCompletedSubject`.

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/extraction/ExtractionResult.hpp"
#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/packet/DisposeBag.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"

namespace Shardmill {

class PacketExtractor {
public:
    explicit PacketExtractor(InstrumentType instrument) : instrument(instrument) {}

    InstrumentType instrument;
    // The packets of the latest `extract` call, then its end, on the worker
    // thread. Subscribe before the call: packets sent earlier are lost.
    std::shared_ptr<Support::Subject<PacketPointer>> packetSubject =
        std::make_shared<Support::Subject<PacketPointer>>();
    std::shared_ptr<Support::CurrentValueSubject<double>> fractionCompletedSubject =
        std::make_shared<Support::CurrentValueSubject<double>>(0.0);
    // Holds the latest `extract` call's subscription.
    std::optional<DisposeBag> disposeBag;

    // Starts reading and returns; throws ShardmillError when there is no URL
    // or no packet start. A read failure reaches `packetSubject` as its
    // failure, a ShardmillError.
    void extract(const std::optional<std::filesystem::path>& from, int64_t numberOfBytesToSkip,
                 const std::vector<PacketType>& firstPacket, bool isSFDU, bool hasUMS, bool isBDSEmulator,
                 ReportHandler reportHandler = nullptr);

    // Reads the whole file and returns its packets (no events). A failure is
    // an ExtractionFailure carrying the packets read before it.
    std::future<ExtractionResult> extractAsync(const std::optional<std::filesystem::path>& from,
                                               int64_t numberOfBytesToSkip,
                                               const std::vector<PacketType>& firstPacket, bool isSFDU, bool hasUMS,
                                               bool isBDSEmulator, ReportHandler reportHandler = nullptr);

    // The warnings of the latest `extract` call's read, once it has ended.
    std::vector<std::string> warnings() const;

    // Waits until the worker of the latest call has ended (at once when it
    // has, or when no call read anything); not from the call's own callbacks.
    void join() const;

private:
    Support::Cancellable progressObserver_;
    std::shared_ptr<PacketStreamExtractor> latest_;
    std::weak_ptr<PacketStreamExtractor> reading_;
};

} // namespace Shardmill
