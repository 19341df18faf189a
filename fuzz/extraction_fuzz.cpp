// Feeds arbitrary bytes to the telemetry extraction under each framing: the
// CCSDS, SFDU and start-search readers over memory, the whole stream
// extractor (start search, framing, typed packets) over a file, and the event
// stage over what it read, with every log line built. The first byte chooses
// the instrument, the framing and the head length.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <spdlog/sinks/null_sink.h>
#include <unistd.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/extraction/EventStreamExtractor.hpp"
#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/framing/AccountabilityDataProduct.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/SFDU.hpp"
#include "Shardmill/framing/SFDUError.hpp"
#include "Shardmill/framing/StartWordTable.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

using namespace Shardmill;

namespace {

std::unique_ptr<Support::InputStream> openMemory(const uint8_t* data, size_t size) {
    auto stream = Support::InputStream::memory(std::vector<uint8_t>(data, data + size));
    stream->open();
    return stream;
}

const std::string& scratchFile() {
    static const std::string path = [] {
        const char* directory = std::getenv("TMPDIR");
        return std::string(directory ? directory : "/tmp") + "/corvale-fuzz-" + std::to_string(::getpid()) + ".bin";
    }();
    return path;
}

void readMemory(const uint8_t* data, size_t size) {
    {
        auto stream = openMemory(data, size);
        while (stream->hasBytesAvailable() && CCSDS::read(*stream, 0)) {
        }
    }
    {
        auto stream = openMemory(data, size);
        while (stream->hasBytesAvailable()) {
            try {
                SFDU record;
                record.read(*stream);
            } catch (const SFDUError&) {
                break;
            }
        }
    }
    {
        auto stream = openMemory(data, size);
        const StartWordTable startWords(TavoPacketTypes::startWords());
        while (stream->hasBytesAvailable() && CCSDS::searchForPacketStart(*stream, startWords)) {
        }
    }
}

void extractFile(uint8_t selector, const uint8_t* data, size_t size) {
    static constexpr InstrumentType instruments[] = {InstrumentType::tavo, InstrumentType::ruma, InstrumentType::qor,
                                                     InstrumentType::unknown};
    const InstrumentType instrument = instruments[selector & 0x03];
    const int framing = (selector >> 2) & 0x03; // plain, UMS, SFDU, BDS emulator
    const int64_t head = (selector >> 4) & 0x0F;

    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto extractor = PacketStreamExtractor::make(instrument, framing == 2, framing == 1, framing == 3);
    int64_t start = 0;
    try {
        start = extractor->startPosition(scratchFile(), head, {});
    } catch (const ShardmillError&) {
        return;
    }
    std::promise<void> ended;
    auto future = ended.get_future();
    std::vector<PacketPointer> packets;
    auto reading = extractor->read(PacketSubscriber{[&packets](const PacketPointer& packet) {
                                                        if (!packet->description().empty()) packets.push_back(packet);
                                                    },
                                                    [&ended](const Support::Completion&) { ended.set_value(); }},
                                   scratchFile(), head, start);
    future.wait();
    while (extractor->isRunning()) usleep(10);

    // The event stage over what was read, decoded and as raw flash-RAM records.
    const EventStreamExtractor stage([](const std::string&) {});
    for (const bool raw : {false, true}) {
        auto subscription = stage.eventStream(packets, raw)(Support::Subscriber<InstrumentEventContentPointer>{
            [](const InstrumentEventContentPointer&) {}, [](const Support::Completion&) {}});
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every log line is built and thrown away: the texts of damaged packets
    // are part of what is fuzzed.
    auto logger = ShardmillLogger::logger();
    logger->sinks().clear();
    logger->sinks().push_back(std::make_shared<spdlog::sinks::null_sink_mt>());
    logger->set_level(spdlog::level::trace);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    readMemory(data + 1, size - 1);
    extractFile(data[0], data + 1, size - 1);
    return 0;
}
