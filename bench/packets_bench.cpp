// Ruma packet speed: the CRC-16 (folded where the processor can, and the
// sliced table alone) beside the bitwise register the instrument describes
// and beside a plain pass over the same bytes, in whole megabytes and in
// packet-sized runs, and whole science packets built from CCSDS packets
// (metadata, trailer checks, payload copy) beside a plain copy of their bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "BenchReporter.hpp"
#include "Shardmill/framing/CRC16.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

namespace {

// One megabyte (2^20 bytes) made on first use. The fixed seed and the standard's definition of
// mt19937 give the same bytes on each run, so the CRC variants and the plain pass work on equal
// input.
const std::vector<uint8_t>& buffer() {
    static const std::vector<uint8_t> bytes = [] {
        std::mt19937 random(7);
        std::vector<uint8_t> b(1 << 20);
        for (auto& byte : b) byte = static_cast<uint8_t>(random());
        return b;
    }();
    return bytes;
}

// The register folded one byte at a time with shifts and XORs.
uint16_t bitwiseCRC(const std::vector<uint8_t>& bytes) {
    // The register starts with all bits set. Without that, leading zero bytes would leave it at 0
    // and go unnoticed.
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : bytes) {
        // x combines the high byte of the register with the input, and folding in its own upper
        // half stands in for eight single-bit steps. For a first byte of 0x00, x is 0xFF, then
        // 0xF0, and the register goes from 0xFFFF to 0xE1F0. The casts drop what the shifts push
        // above 16 bits.
        uint8_t x = static_cast<uint8_t>((crc >> 8) ^ byte);
        x ^= x >> 4;
        crc = static_cast<uint16_t>((crc << 8) ^ (x << 12) ^ (x << 5) ^ x);
    }
    return crc;
}

// The figures compared are rates, so a larger ratio means faster, the reverse of a ratio of times.
// The checks against zero skip a line whose rates are not available, for example after a filter,
// and avoid dividing by zero.
void report(const Bench::BenchReporter& reporter) {
    const double tableRate = reporter.counter("BM_TableCRC", "bytes_per_s");
    const double bitwiseRate = reporter.counter("BM_BitwiseCRC", "bytes_per_s");
    const double packetRate = reporter.counter("BM_SciencePacketRecords", "packets_per_s");
    const double copyRate = reporter.counter("BM_PlainCopyOfPackets", "packets_per_s");
    const double passRate = reporter.counter("BM_PlainPass", "bytes_per_s");
    const double crcRate = reporter.counter("BM_CRC/0", "bytes_per_s");
    const double packetCrcRate = reporter.counter("BM_CRC/200", "bytes_per_s");
    if (crcRate > 0 && passRate > 0)
        std::printf("CRC runs at %.2f of a plain pass over the same bytes (%.3g vs %.3g bytes/s); "
                    "in 200-byte runs at %.2f (%.3g bytes/s)\n",
                    crcRate / passRate, crcRate, passRate, packetCrcRate / passRate, packetCrcRate);
    if (tableRate > 0 && bitwiseRate > 0)
        std::printf("table CRC runs at %.2f times the bitwise register (%.3g vs %.3g bytes/s)\n",
                    tableRate / bitwiseRate, tableRate, bitwiseRate);
    if (packetRate > 0 && copyRate > 0)
        std::printf("science packet records are built at %.4f of the plain copy rate (%.3g vs %.3g packets/s)\n",
                    packetRate / copyRate, packetRate, copyRate);
}

void BM_BitwiseCRC(benchmark::State& state) {
    const auto& bytes = buffer();
    for (auto _ : state) benchmark::DoNotOptimize(bitwiseCRC(bytes));
    // SetBytesProcessed feeds the library's own throughput column; the counter set next is the one
    // report() looks up by name.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    // The counter holds the bytes of one iteration. The flag makes the library multiply it by the
    // iteration count and divide by the elapsed time.
    state.counters["bytes_per_s"] = benchmark::Counter(double(bytes.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TableCRC(benchmark::State& state) {
    const auto& bytes = buffer();
    // Starts from 0xFFFF over the same buffer as bitwiseCRC, so the ratio of the two compares
    // equal amounts of work.
    for (auto _ : state) benchmark::DoNotOptimize(Shardmill::CRC16::tableUpdate(0xFFFF, bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["bytes_per_s"] = benchmark::Counter(double(bytes.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The CRC as packets use it: whole megabytes (range 0) or runs of 200 bytes,
// a housekeeping packet's size (range 200).
void BM_CRC(benchmark::State& state) {
    const auto& bytes = buffer();
    // An argument of 0 stands for the whole buffer as one run; otherwise the argument is the run
    // length in bytes.
    const size_t run = state.range(0) ? size_t(state.range(0)) : bytes.size();
    for (auto _ : state)
        for (size_t at = 0; at + run <= bytes.size(); at += run)
            benchmark::DoNotOptimize(Shardmill::CRC16::checksum({bytes.data() + at, run}));
    // A tail shorter than one run is left out by the loop and therefore here too. With runs of 200
    // there are 5242 of them, 1,048,400 bytes, and the last 176 bytes are not counted.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size() / run * run));
    state.counters["bytes_per_s"] =
        benchmark::Counter(double(bytes.size() / run * run), benchmark::Counter::kIsIterationInvariantRate);
}

// Baseline: reading every byte once, summed as 64-bit words.
void BM_PlainPass(benchmark::State& state) {
    const auto& bytes = buffer();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
            uint64_t word;
            // memcpy reads the word without any demand on alignment or aliasing, and compilers
            // turn it into a single load. The buffer length is a multiple of 8, so no bytes remain
            // at the end.
            std::memcpy(&word, bytes.data() + at, 8);
            sum += word;
        }
        // Without this use of the sum the compiler could drop the whole loop. The sum may wrap,
        // which is harmless as its value is not examined.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["bytes_per_s"] = benchmark::Counter(double(bytes.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// Builds 256 packets with 1000 payload bytes each, once, so that both packet benchmarks walk the
// same list and writing the packets is not timed.
const std::vector<Shardmill::CCSDS>& sciencePackets() {
    static const std::vector<Shardmill::CCSDS> packets = [] {
        std::vector<Shardmill::CCSDS> list;
        TelemetryWriter::RumaMetadataSpec meta;
        meta.dataType = 0x02;
        meta.isPacked = true;
        const std::vector<uint8_t> payload(1000, 0x5A);
        for (uint16_t i = 0; i < 256; ++i) {
            TelemetryWriter::RumaPacketSpec spec;
            spec.sequenceCount = i;
            // The other metadata stays the same from packet to packet. The largest offset, 255 *
            // 250 = 63750, still fits 16 bits; from i = 263 on it would wrap.
            meta.fragmentOffset = static_cast<uint16_t>(i * 250);
            list.push_back(*Shardmill::CCSDS::fromBytes(TelemetryWriter::rumaSciencePacket(spec, meta, payload)));
        }
        return list;
    }();
    return packets;
}

void BM_SciencePacketRecords(benchmark::State& state) {
    const auto& packets = sciencePackets();
    for (auto _ : state)
        for (const auto& ccsds : packets) {
            // The record is constructed from an already parsed CCSDS packet and destroyed within
            // the iteration, so framing is outside the measurement and clean-up is inside.
            Shardmill::RumaSciDataPacket packet(ccsds);
            benchmark::DoNotOptimize(packet.dataLength());
        }
    // One iteration handles the full list, so the rate is 256 packets times iterations over time.
    state.counters["packets_per_s"] =
        benchmark::Counter(double(packets.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainCopyOfPackets(benchmark::State& state) {
    const auto& packets = sciencePackets();
    for (auto _ : state)
        for (const auto& ccsds : packets) {
            // Allocates a new vector for each packet, so the baseline includes one allocation and
            // one copy of the packet's bytes.
            std::vector<uint8_t> copy(ccsds.data().begin(), ccsds.data().end());
            benchmark::DoNotOptimize(copy.data());
        }
    state.counters["packets_per_s"] =
        benchmark::Counter(double(packets.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_BitwiseCRC);
BENCHMARK(BM_TableCRC);
// Registers two runs, named BM_CRC/0 and BM_CRC/200, the names report() asks for.
BENCHMARK(BM_CRC)->Arg(0)->Arg(200);
BENCHMARK(BM_PlainPass);
BENCHMARK(BM_PlainCopyOfPackets);
BENCHMARK(BM_SciencePacketRecords);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The reporter gathers the results while the benchmarks run, so report() can read from it only
    // after RunSpecifiedBenchmarks has returned.
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}
