// Extraction from a project's packets on all cores beside the same work on
// one core, in the same run: the housekeeping values of 50 channels over
// 100,000 health and status packets, and the command cache loading 100,000
// event messages. Prints the speed-up of each and the goal of 0.7 × cores,
// beside the speed-up of writing the extraction's result alone (what the
// machine's memory allows).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "BenchReporter.hpp"
#include "Extraction/ExtractionFixtures.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/housekeeping/HkValue.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"

namespace {

using Shardmill::InstrumentType;
constexpr size_t packetCount = 100'000;
constexpr size_t channelCount = 50;

// Built once, on the first call, and shared by the one-core and all-core runs, so both extract
// from identical packets and the construction stays outside the timed loops.
const std::vector<Shardmill::PacketPointer>& statusPackets() {
    static const auto packets = [] {
        std::vector<Shardmill::PacketPointer> list;
        list.reserve(packetCount);
        for (size_t n = 0; n < packetCount; ++n) {
            ExtractionFixtures::Status s;
            // The count is kept to 14 bits: packet 16,383 has the highest value and packet 16,384
            // starts again at 0. The seconds below keep rising, so packets with equal counts still
            // differ in time.
            s.sequenceCount = uint16_t(n & 0x3FFF);
            s.seconds = uint32_t(700'000'000 + n);
            for (size_t c = 0; c < s.adc.size(); ++c)
                s.adc[c] = uint16_t((1200 + 60 * c + n % 97) & 0x0FFF);
            list.push_back(ExtractionFixtures::statusPacket(s));
        }
        return list;
    }();
    return packets;
}

// Made once like the status packets. The five opcodes take turns, so each occurs 20,000 times in
// the 100,000 messages.
const std::vector<Shardmill::PacketPointer>& eventMessages() {
    static const auto packets = [] {
        static const uint16_t opcodes[] = {0x0110, 0x0200, 0x0201, 0x0202, 0x0300};
        std::vector<Shardmill::PacketPointer> list;
        list.reserve(packetCount);
        for (size_t n = 0; n < packetCount; ++n) {
            ExtractionFixtures::EventMessage m;
            m.seconds = uint32_t(700'000'000 + n);
            // The opcode travels as two bytes, high byte first: 0x0201 becomes parameter3 = 2 and
            // parameter4 = 1.
            m.parameter3 = opcodes[n % 5] >> 8;
            m.parameter4 = opcodes[n % 5] & 0xFF;
            list.push_back(ExtractionFixtures::eventMessagePacket(m));
        }
        return list;
    }();
    return packets;
}

// The status packet's channels, repeated up to 50.
std::vector<Corvale::HKChannel> channels() {
    const auto& d = ExtractionFixtures::tavo();
    // The lookup is dereferenced unchecked, so the content must describe the status packet. It
    // must also yield at least one channel, because the loop below takes n modulo their number.
    const auto all = Corvale::HKChannel::channels(
        InstrumentType::tavo, *d.content.find(Shardmill::TavoPacketType::status), d.types, d.converters);
    std::vector<Corvale::HKChannel> result;
    for (size_t n = 0; n < channelCount; ++n)
        result.push_back(all[n % all.size()]);
    return result;
}

// Turns the benchmark's argument into the concurrency of its arena.
int threads(benchmark::State& state) { return state.range(0) == 0 ? tbb::info::default_concurrency() : 1; }

// Times the extraction alone: packets, channels and time setup are ready before the loop. The
// arena caps how many threads the parallel work inside execute may use, which is what separates
// the two arguments.
void BM_Housekeeping(benchmark::State& state) {
    const auto& d = ExtractionFixtures::tavo();
    const auto& packets = statusPackets();
    const auto list = channels();
    auto project = std::make_shared<Corvale::Project>();
    project->instrumentClockEpoch.write(Support::Date(0.0));
    const Corvale::TimeSetup timeSetup(project);
    tbb::task_arena arena(threads(state));
    size_t values = 0;
    for (auto _ : state) {
        arena.execute([&] {
            const auto result = Corvale::HkValue::extract(list, packets, InstrumentType::tavo, &timeSetup, d.content,
                                                          d.types, d.states, d.converters);
            // Taken from the first channel's list; front() relies on the channel list not being
            // empty. The size outlives the loop for the check after it.
            values = result.front().size();
            benchmark::DoNotOptimize(result.data());
        });
    }
    // A run that lost values would look fast, so it is marked as an error. The check covers the
    // first channel in the last iteration.
    if (values != packets.size()) state.SkipWithError("not every packet gave a value");
    // The count is per iteration; the library multiplies it by the iterations and divides by the
    // time. 100,000 packets in 50 ms give 2,000,000 packets/s.
    state.counters["packets/s"] =
        benchmark::Counter(double(packets.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CommandCache(benchmark::State& state) {
    const auto& d = ExtractionFixtures::tavo();
    const auto& packets = eventMessages();
    Corvale::CommandCache cache;
    tbb::task_arena arena(threads(state));
    int64_t events = 0;
    for (auto _ : state) {
        // The cache outlives the iterations and is configured anew before each load. The clock
        // stands still meanwhile, so the figure covers load alone.
        state.PauseTiming();
        cache.configure(InstrumentType::tavo, d.commands, d.content, d.types, d.states);
        state.ResumeTiming();
        arena.execute([&] {
            const auto loaded = cache.load(packets);
            // load returns a variant. Anything but a count becomes -1, which can never equal the
            // number of packets, so the check after the loop reports it.
            events = std::holds_alternative<int64_t>(loaded) ? std::get<int64_t>(loaded) : -1;
        });
    }
    if (events != int64_t(packets.size())) state.SkipWithError("not every event message gave a command event");
    state.counters["packets/s"] =
        benchmark::Counter(double(packets.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The memory the extraction's result fills, written alone: 50 lists of
// 100,000 values, each list by one thread, as the extraction writes them.
// What the machine's memory allows all cores beside one core bounds the
// extraction's own speed-up.
void BM_WriteValues(benchmark::State& state) {
    tbb::task_arena arena(threads(state));
    for (auto _ : state) {
        arena.execute([&] {
            // Created inside the timed loop, so allocating, filling and freeing the 5,000,000
            // values all count.
            std::vector<std::vector<Corvale::HkValue>> lists(channelCount);
            // Each index touches its own list and nothing else, so no lock is needed. Reserving
            // first keeps push_back from moving values to a larger block, which would add memory
            // traffic to the measurement.
            tbb::parallel_for(size_t(0), channelCount, [&](size_t c) {
                auto& list = lists[c];
                list.reserve(packetCount);
                for (size_t n = 0; n < packetCount; ++n)
                    list.push_back(Corvale::HkValue{Support::UUID::nil(), double(n), double(n + c),
                                                    Support::Date(double(n)), std::nullopt, double(c)});
            });
            benchmark::DoNotOptimize(lists.data());
        });
    }
}

// Argument 0: all cores; 1: one core. The medians of five runs stand for
// them: the machine's memory is shared with whatever else runs.
void allCoresBesideOne(benchmark::internal::Benchmark* b) {
    // The arguments end up in the benchmark names as /0 and /1, which reportRatio looks up. Real
    // time is needed because the work is spread over several threads, and the CPU time of the
    // calling thread would miss the others' share.
    b->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_Housekeeping)->Apply(allCoresBesideOne);
BENCHMARK(BM_CommandCache)->Apply(allCoresBesideOne);
BENCHMARK(BM_WriteValues)->Apply(allCoresBesideOne);

// Compares the two runs of each benchmark: 400 ms on one core and 100 ms on all give a speed-up of
// 4.
void reportRatio(const Bench::BenchReporter& reporter) {
    const int cores = tbb::info::default_concurrency();
    for (const char* name : {"BM_Housekeeping", "BM_CommandCache", "BM_WriteValues"}) {
        const auto all = reporter.seconds(std::string(name) + "/0"), one = reporter.seconds(std::string(name) + "/1");
        // Skips a benchmark without both times, for instance after a filter, and keeps the
        // division below from meeting a zero.
        if (!all || !one || *all <= 0) continue;
        const double speedUp = *one / *all;
        // The string_view makes this a comparison of text; two const char pointers would be
        // compared by address. This benchmark is the yardstick for memory, so it has no goal.
        if (std::string_view(name) == "BM_WriteValues") {
            std::printf("%s: all cores %.1f ms, one core %.1f ms, speed-up %.2f on %d cores (what the memory allows "
                        "the extraction)\n",
                        name, *all * 1e3, *one * 1e3, speedUp, cores);
            continue;
        }
        // On 8 cores the goal is 5.6, so a speed-up of 4 prints "not met". The comparison uses the
        // unrounded values, not the printed ones.
        std::printf(
            "%s: all cores %.1f ms, one core %.1f ms, speed-up %.2f on %d cores (goal %.1f = 0.7 x cores): %s\n", name,
            *all * 1e3, *one * 1e3, speedUp, cores, 0.7 * cores, speedUp >= 0.7 * cores ? "met" : "not met");
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, since the reporter has no times to compare before it.
    reportRatio(reporter);
    benchmark::Shutdown();
    return 0;
}
