// Decoding housekeeping packets through the shipped definitions: items per
// second for a file's worth of Tavo status packets, and the time for one
// packet's whole frame, beside a plain copy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "PacketDecoder/DecoderPacket.hpp"
#include "PacketDecoder/PacketStore.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

using namespace PacketDecoder;

namespace {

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
    }
    ContentDictionary dictionary;
    PacketItemTypes types;
    PacketItemStates states;
    PacketItemConverters converters;
    PacketItems items;
    std::vector<Shardmill::TavoStatusPacket> packets;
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

BENCHMARK_MAIN();
