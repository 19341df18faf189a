// Decoding housekeeping packets through the definitions. Two frames: the
// shipped Tavo status frame (1000 packets, decoded to full elements as the
// viewers take them) and a status frame of 60 UINT16 items (the shipped
// UINT16 type) over 200,000 packets, compiled once and decoded into a reused
// buffer, beside a hand-written loop that reads the same packets' bytes,
// checks their CRC and byte-swaps the same items. Prints the ratios of the
// compiled frame's reused buffer and of its full elements to that loop, from
// the medians of repetitions run interleaved (see main).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchArguments.hpp"
#include "BenchReporter.hpp"
#include "PacketDecoder/decoding/DecoderPacket.hpp"
#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/CRC16.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

using namespace PacketDecoder;

namespace {

constexpr size_t uint16Items = 60;
constexpr size_t statusPackets = 200000;
// In the packet's bytes, the data field's time code comes before the items;
// a status record's data are the items alone.
constexpr size_t timeBytes = 6;
constexpr size_t primaryHeaderBytes = 6;

struct Definitions {
    Definitions() {
        if (!std::getenv("CORVALE_RESOURCES")) setenv("CORVALE_RESOURCES", CORVALE_SOURCE_DIR "/resources", 1);
        const auto instrument = Shardmill::InstrumentType::tavo;
        dictionary = PacketStore::contentDictionary(instrument);
        types = PacketStore::typesDictionary(instrument);
        states = PacketStore::statesDictionary(instrument);
        converters = PacketStore::converterDictionary(instrument);
        items = *dictionary.find(Shardmill::TavoPacketType::status);
        for (uint16_t i = 0; i < 1000; ++i) {
            std::vector<uint8_t> payload(size_t(items.back().bitPosition / 8 + 4));
            // Nibbles only, so every converted value stays within its converter's range.
            for (size_t k = 0; k < payload.size(); ++k) payload[k] = uint8_t((k * 7 + i) & 0x0F);
            auto spec = TelemetryWriter::tavoPacketSpec(0x580, std::move(payload));
            spec.sequenceCount = i;
            packets.emplace_back(*Shardmill::CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec)));
        }

        // The UINT16 frame and its packets, kept also as the bytes read from the file.
        for (size_t i = 0; i < uint16Items; ++i) {
            PacketItem item;
            item.instrument = instrument;
            item.name = "HKWORD" + std::to_string(i);
            item.type = "UINT16";
            item.itemDescription = "housekeeping word " + std::to_string(i);
            item.bitPosition = int64_t(16 * i);
            item.size = 16;
            uint16Frame.push_back(item);
        }
        // Room for the records is reserved, so that each record's data stay
        // where they were made, beside its packet's bytes: a record moved
        // when a vector grows copies its data field to wherever the heap has
        // room then, which scattered the records' data over memory while the
        // hand loop's bytes stayed in packet order.
        uint16Packets.reserve(statusPackets);
        rawPackets.reserve(statusPackets);
        for (size_t i = 0; i < statusPackets; ++i) {
            std::vector<uint8_t> payload(2 * uint16Items);
            for (size_t k = 0; k < payload.size(); ++k) payload[k] = uint8_t(k * 13 + i);
            auto spec = TelemetryWriter::tavoPacketSpec(0x580, std::move(payload));
            spec.sequenceCount = uint16_t(i & 0x3FFF);
            auto bytes = TelemetryWriter::tavoPacket(spec);
            uint16Packets.emplace_back(*Shardmill::CCSDS::fromBytes(bytes));
            rawPackets.push_back(std::move(bytes));
        }
    }
    ContentDictionary dictionary;
    PacketItemTypes types;
    PacketItemStates states;
    PacketItemConverters converters;
    PacketItems items;
    std::vector<Shardmill::TavoStatusPacket> packets;
    PacketItems uint16Frame;
    std::vector<Shardmill::TavoStatusPacket> uint16Packets;
    std::vector<std::vector<uint8_t>> rawPackets;
};

const Definitions& definitions() {
    static const Definitions shared;
    return shared;
}

void DecodeStatusPackets(benchmark::State& state) {
    const auto& d = definitions();
    size_t items = 0;
    for (auto _ : state) {
        for (const auto& packet : d.packets) {
            auto elements = DecoderPacket::decode(packet, d.items, d.types, d.states, d.converters);
            items += elements.size();
            benchmark::DoNotOptimize(elements);
        }
    }
    state.counters["items/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeStatusPackets)->Unit(benchmark::kMillisecond);

void DecodeOnePacket(benchmark::State& state) {
    const auto& d = definitions();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecoderPacket::decode(d.packets.front(), d.items, d.types, d.states, d.converters));
}
BENCHMARK(DecodeOnePacket);

// The shipped status frame compiled once, decoded to full elements.
void DecodeStatusPacketsFrame(benchmark::State& state) {
    const auto& d = definitions();
    const FrameDecoder frame(d.items, d.types, d.states, d.converters);
    size_t items = 0;
    for (auto _ : state) {
        for (const auto& packet : d.packets) {
            auto elements = DecoderPacket::decode(packet, frame);
            items += elements.size();
            benchmark::DoNotOptimize(elements);
        }
    }
    state.counters["items/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeStatusPacketsFrame)->Unit(benchmark::kMillisecond);

// The shipped status frame compiled once, decoded into a reused buffer.
void DecodeStatusPacketsCompiled(benchmark::State& state) {
    const auto& d = definitions();
    const FrameDecoder frame(d.items, d.types, d.states, d.converters);
    std::vector<DecodedItem> decoded;
    size_t items = 0;
    for (auto _ : state) {
        for (const auto& packet : d.packets) {
            frame.decode(packet.data(), decoded);
            items += decoded.size();
            benchmark::DoNotOptimize(decoded.data());
        }
    }
    state.counters["items/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeStatusPacketsCompiled)->Unit(benchmark::kMillisecond);

// The 60 UINT16 items of 200,000 packets through the compiled frame.
void DecodeUInt16Frame(benchmark::State& state) {
    const auto& d = definitions();
    const FrameDecoder frame(d.uint16Frame, d.types, d.states, d.converters);
    std::vector<DecodedItem> decoded;
    size_t items = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        for (const auto& packet : d.uint16Packets) {
            frame.decode(packet.data(), decoded);
            items += decoded.size();
            sum += decoded.back().rawValue;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["items/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeUInt16Frame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same through the frame's decoding of a sequence of packets, which asks
// for the data of later packets while it decodes one.
void DecodeUInt16FrameEach(benchmark::State& state) {
    const auto& d = definitions();
    const FrameDecoder frame(d.uint16Frame, d.types, d.states, d.converters);
    std::vector<DecodedItem> decoded;
    size_t items = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        frame.decodeEach(d.uint16Packets, decoded, [&](const auto&, const std::vector<DecodedItem>& values) {
            items += values.size();
            sum += values.back().rawValue;
        });
    }
    benchmark::DoNotOptimize(sum);
    state.counters["items/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeUInt16FrameEach)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The 60 UINT16 items of the same packets decoded to full elements through
// the compiled frame, as callers take them.
void DecodeUInt16FrameElements(benchmark::State& state) {
    const auto& d = definitions();
    const FrameDecoder frame(d.uint16Frame, d.types, d.states, d.converters);
    size_t items = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        for (const auto& packet : d.uint16Packets) {
            const auto elements = DecoderPacket::decode(packet, frame);
            items += elements.size();
            sum += elements.back().rawValue;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["items/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeUInt16FrameElements)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Baseline: the same packets' bytes, each CRC checked and its 60 words
// byte-swapped into an array by a loop written for this one layout.
void HandWrittenUInt16Loop(benchmark::State& state) {
    const auto& d = definitions();
    uint16_t words[uint16Items];
    size_t items = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        for (const auto& bytes : d.rawPackets) {
            const size_t n = bytes.size();
            const uint16_t crc = Shardmill::CRC16::checksum({bytes.data(), n - 2});
            if (crc != uint16_t(bytes[n - 2] << 8 | bytes[n - 1])) continue;
            const uint8_t* first = bytes.data() + primaryHeaderBytes + timeBytes;
            for (size_t i = 0; i < uint16Items; ++i) {
                uint16_t word;
                std::memcpy(&word, first + 2 * i, 2);
                words[i] = __builtin_bswap16(word);
            }
            benchmark::DoNotOptimize(words);
            items += uint16Items;
            sum += words[uint16Items - 1];
        }
    }
    benchmark::DoNotOptimize(sum);
    if (items != state.iterations() * statusPackets * uint16Items) state.SkipWithError("a CRC did not match");
    state.counters["items/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
BENCHMARK(HandWrittenUInt16Loop)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Baseline: copying the same data bytes.
void CopyPacketData(benchmark::State& state) {
    const auto& d = definitions();
    std::vector<uint8_t> buffer(4096);
    for (auto _ : state)
        for (const auto& packet : d.packets) {
            std::memcpy(buffer.data(), packet.data().data(), packet.data().size());
            benchmark::ClobberMemory();
        }
}
BENCHMARK(CopyPacketData)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Five repetitions of each, interleaved (see BenchArguments.hpp).
    Bench::BenchArguments arguments(argc, argv);
    benchmark::Initialize(&arguments.count, arguments.values.data());
    definitions();
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double compiled = reporter.counter("DecodeUInt16Frame", "items/s");
    const double handWritten = reporter.counter("HandWrittenUInt16Loop", "items/s");
    if (compiled > 0 && handWritten > 0)
        std::printf("60 UINT16 items of %zu status packets decode at %.3f of the hand-written loop "
                    "(%.3g vs %.3g items/s)\n",
                    statusPackets, compiled / handWritten, compiled, handWritten);
    const double each = reporter.counter("DecodeUInt16FrameEach", "items/s");
    if (each > 0 && handWritten > 0)
        std::printf("the same packets as a sequence through the compiled frame decode at %.3f of the hand-written loop "
                    "(%.3g vs %.3g items/s)\n",
                    each / handWritten, each, handWritten);
    const double full = reporter.counter("DecodeUInt16FrameElements", "items/s");
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average: %.2f, %.2f, %.2f\n", load[0], load[1], load[2]);
    if (full > 0 && handWritten > 0)
        std::printf("the same as full elements through DecoderPacket::decode decode at %.3f of the hand-written loop "
                    "(%.3g vs %.3g items/s)\n",
                    full / handWritten, full, handWritten);
    const double elements = reporter.counter("DecodeStatusPackets", "items/s");
    const double shipped = reporter.counter("DecodeStatusPacketsCompiled", "items/s");
    const double frameElements = reporter.counter("DecodeStatusPacketsFrame", "items/s");
    if (elements > 0 && shipped > 0)
        std::printf("shipped status frame: %.3g items/s compiled, %.3g items/s as full elements through the "
                    "compiled frame, %.3g items/s as full elements from the definitions\n",
                    shipped, frameElements, elements);
    benchmark::Shutdown();
    return 0;
}
