// Packet store coding speed: stores of mixed packets (Tavo, Ruma and Qor
// housekeeping, log, memory and science records) written as the document's
// binary property list and read back, beside libplist writing and reading the
// same tree, built once beforehand, in the same run; 1,000,000 packets and
// smaller stores. libplist's writer grows faster than linearly with the
// tree, so it runs only up to `libplistLimit` packets unless the program is
// given --libplist-limit=N. Prints the ratios of every size both ran; the aim
// for writing is at most 2.

#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReporter.hpp"
#include "LibplistTree.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/qor/QorRecordKinds.hpp"
#include "Shardmill/ruma/RumaRecordKinds.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "TelemetryWriter/QorPacketWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

namespace {

using Bench::PlistTree;
using Bench::plistOf;

// sized() registers one run per entry and report() looks up the same entries, so a size added here
// appears in both.
const std::vector<int64_t> sizes{10'000, 30'000, 100'000, 1'000'000};
// Set by main before the benchmarks run. The limit itself is still included: by default libplist
// writes 100,000 packets and skips 1,000,000.
int64_t libplistLimit = 100'000;

// The parse result is dereferenced directly, so callers must pass the bytes of a valid packet.
Shardmill::CCSDS ccsds(const std::vector<uint8_t>& bytes) { return *Shardmill::CCSDS::fromBytes(bytes); }

// One record of each kind the mix draws from.
std::vector<Shardmill::PacketPointer> templates() {
    using T = Shardmill::TavoPacketType;
    using R = Shardmill::RumaPacketType;
    using Q = Shardmill::QORPacketType;
    std::vector<Shardmill::PacketPointer> kinds;
    const std::vector<uint8_t> payload(24, 0x5A);
    // Each type value doubles as the packet's identifier and as the choice of record class, so
    // that the bytes and the record made from them agree.
    for (auto type : {T::status, T::hw, T::sw, T::evtmsg, T::evtlog, T::dump}) {
        auto spec = TelemetryWriter::tavoPacketSpec(uint16_t(Support::rawValue(type)), payload);
        kinds.emplace_back(Shardmill::TavoRecordKinds::record(type, ccsds(TelemetryWriter::tavoPacket(spec))));
    }
    TelemetryWriter::TavoEventSpec event;
    // The channels are made together with the header in the same spec, and this has to come before
    // the event is turned into records.
    event.channels = TelemetryWriter::tavoTestChannels(event.header, 5);
    event.fragmentWords = 32;
    const auto science = TelemetryWriter::tavoEventRecords(event);
    // Takes the first two records of the event, which must therefore yield at least two.
    kinds.insert(kinds.end(), science.begin(), science.begin() + 2);
    for (auto type : {R::hw, R::analogHK, R::evtlog}) {
        TelemetryWriter::RumaPacketSpec spec;
        spec.apid = uint16_t(Support::rawValue(type));
        spec.body = payload;
        kinds.emplace_back(Shardmill::RumaRecordKinds::record(type, ccsds(TelemetryWriter::rumaPacket(spec))));
    }
    for (auto type : {Q::hk, Q::science, Q::mro}) {
        TelemetryWriter::QorPacketSpec spec;
        // The type value occupies the low six bits, below the fixed 27: a value of 5 would give 27
        // * 64 + 5 = 1733.
        spec.apid = uint16_t((27 << 6) | Support::rawValue(type));
        spec.data = payload;
        kinds.emplace_back(Shardmill::QorRecordKinds::record(type, ccsds(TelemetryWriter::qorPacket(spec))));
    }
    return kinds;
}

std::shared_ptr<PacketHandler::PacketData> makeStore(size_t packetCount) {
        const auto kinds = templates();
        std::vector<Shardmill::PacketPointer> packets;
        packets.reserve(packetCount);
        for (size_t i = 0; i < packetCount; ++i) {
            Shardmill::PacketPointer packet = kinds[(i * 7) % kinds.size()]->clone();
            // The setters work on a clone, so the templates keep their own values. The count wraps
            // at 16384, the range of the 14-bit CCSDS sequence count.
            packet->setSequenceCount(int64_t(i % 16384));
            // Four consecutive packets share one second: packets 0 to 3 get 1,000,000 and packet 4
            // gets 1,000,001.
            packet->setPacketGenerationTimeSeconds(uint32_t(1'000'000 + i / 4));
            // Steps of 37 modulo 1000 run through all thousand values before repeating, as 37 and
            // 1000 have no common factor. Packet 27 gets 999 and packet 28 gets 36.
            packet->setPacketGenerationTimeSubSeconds(uint16_t((i * 37) % 1000));
            packets.push_back(std::move(packet));
        }
        auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
        store->setPackets(std::move(packets));
        return store;
}

// One store per size, made on first use.
const std::shared_ptr<PacketHandler::PacketData>& store(size_t packetCount) {
    static std::map<size_t, std::shared_ptr<PacketHandler::PacketData>> stores;
    // The index operator inserts an empty pointer for a new size, which the next line fills.
    // References into a std::map survive later insertions, so a returned store stays valid when
    // other sizes are added.
    auto& made = stores[packetCount];
    if (!made) made = makeStore(packetCount);
    return made;
}

const PlistTree& libplistTree(size_t packetCount) {
    static std::map<size_t, std::unique_ptr<PlistTree>> trees;
    auto& tree = trees[packetCount];
    if (!tree) {
        tree = std::make_unique<PlistTree>();
        // The tree comes from the same store and the same coding options as the encoder in
        // BM_StoreWrite, so both writers are given equal content. It is built on first use and
        // kept, outside the timed loops.
        tree->root = plistOf(Support::encodeToValue(store(packetCount), Support::PropertyListEncoder().codingOptions()));
    }
    return *tree;
}

void BM_StoreWrite(benchmark::State& state) {
    const size_t packetCount = size_t(state.range(0));
    // Fetched before the loop, so building the store is not measured. What is timed starts from
    // the packet objects, while BM_LibplistWrite starts from a finished tree.
    const auto& packets = store(packetCount);
    for (auto _ : state) {
        auto bytes = Support::PropertyListEncoder().encode(packets);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["packets_per_s"] = benchmark::Counter(double(packetCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LibplistWrite(benchmark::State& state) {
    const size_t packetCount = size_t(state.range(0));
    // The check comes before libplistTree() is called, so a size above the limit does not cost the
    // building of its tree either. The run is marked as skipped, and its loop body is not entered.
    if (state.range(0) > libplistLimit) {
        state.SkipWithError("above the libplist limit");
        for (auto _ : state) {}
        return;
    }
    const auto& tree = libplistTree(packetCount);
    for (auto _ : state) {
        char* bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(tree.root, &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        // plist_to_bin allocates the output buffer and leaves it to the caller, so it is released
        // in each iteration; the release is part of the measured time.
        plist_to_bin_free(bytes);
    }
    state.counters["packets_per_s"] = benchmark::Counter(double(packetCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StoreRead(benchmark::State& state) {
    const size_t packetCount = size_t(state.range(0));
    // Encoded once before the loop, so only decoding is timed.
    const auto bytes = Support::PropertyListEncoder().encode(store(packetCount));
    for (auto _ : state) {
        auto read = Support::PropertyListDecoder().decode<std::shared_ptr<PacketHandler::PacketData>>(bytes);
        // A decoded store with another number of packets turns the run into an error, so a reader
        // that drops packets does not count as a fast one.
        if (read->numberOfPackets() != packetCount) state.SkipWithError("packets lost");
        benchmark::DoNotOptimize(read.get());
    }
    state.counters["packets_per_s"] = benchmark::Counter(double(packetCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LibplistRead(benchmark::State& state) {
    const size_t packetCount = size_t(state.range(0));
    const auto document = Support::PropertyListEncoder().encode(store(packetCount));
    // Points into document, which has to stay alive and unchanged during the loop. libplist takes
    // the length as 32 bits, so the document must be smaller than 4 GiB.
    const char* bytes = reinterpret_cast<const char*>(document.data());
    const auto length = uint32_t(document.size());
    for (auto _ : state) {
        plist_t tree = nullptr;
        // Builds a complete tree from the same bytes BM_StoreRead decodes. The tree belongs to the
        // caller, and freeing it is timed as well. The libplist limit is not applied to reading.
        plist_from_bin(bytes, length, &tree);
        benchmark::DoNotOptimize(tree);
        plist_free(tree);
    }
    state.counters["packets_per_s"] = benchmark::Counter(double(packetCount), benchmark::Counter::kIsIterationInvariantRate);
}

void report(const Bench::BenchReporter& reporter) {
    for (const auto size : sizes) {
        // A run with a fixed iteration count is named like "BM_StoreWrite/10000/iterations:1". The
        // slash after the size matters: "/10000" alone is also the start of "/100000".
        const std::string arg = "/" + std::to_string(size) + "/";
        // The values are times, so a ratio above 1 means libplist was faster. If only our own
        // writing ran, its plain time is printed instead.
        const auto ours = reporter.seconds("BM_StoreWrite" + arg), baseline = reporter.seconds("BM_LibplistWrite" + arg);
        if (ours && baseline)
            std::printf("%lld packets: writing takes %.3f times libplist's writing of the same tree (%.3f s vs %.3f s; "
                        "aim: at most 2)\n",
                        (long long)size, *ours / *baseline, *ours, *baseline);
        else if (ours)
            std::printf("%lld packets: writing takes %.3f s (libplist not run at this size)\n", (long long)size, *ours);
        const auto read = reporter.seconds("BM_StoreRead" + arg), parse = reporter.seconds("BM_LibplistRead" + arg);
        // Reading has no fallback line: it is printed only when both times are there.
        if (read && parse)
            std::printf("%lld packets: reading takes %.3f times libplist's reading of the same bytes (%.3f s vs %.3f s)\n",
                        (long long)size, *read / *parse, *read, *parse);
    }
}

} // namespace

void sized(benchmark::internal::Benchmark* benchmark) {
    for (const auto size : sizes) benchmark->Arg(size);
    // A single iteration per size keeps the million-packet runs bearable; the reported time is
    // then that of one pass, not an average.
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_StoreWrite)->Apply(sized);
BENCHMARK(BM_LibplistWrite)->Apply(sized);
BENCHMARK(BM_StoreRead)->Apply(sized);
BENCHMARK(BM_LibplistRead)->Apply(sized);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Runs after Initialize has taken the library's own flags out of argv, and before the
    // benchmarks read the limit. The prefix is 17 characters long, hence the offset. Text that is
    // not a number gives 0, which skips all of libplist's writing.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--libplist-limit=", 0) == 0) libplistLimit = std::atoll(argv[i] + 17);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}
