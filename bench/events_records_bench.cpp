// The spectrum object's guarded boxes under contention: two threads adding 1
// a million times each, through a spin-locked box (withLock, and a change in
// place) beside the same increments under a std::mutex, in the same run.
// Prints each form's time as a multiple of the mutex's (the goal: ≤ 1.5).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

#include "BenchReporter.hpp"
#include "events/records/Locked.hpp"

namespace {

constexpr int increments = 1'000'000;

// Both threads call the same add object at the same time, so it must do its own locking. Joining
// both before returning keeps the caller's locals, which add holds by reference, alive for as long
// as they are used.
template <typename Add> void twoThreads(Add add) {
    std::thread a([&] {
        for (int i = 0; i < increments; ++i)
            add();
    });
    std::thread b([&] {
        for (int i = 0; i < increments; ++i)
            add();
    });
    a.join();
    b.join();
}

void BM_MutexIncrements(benchmark::State& state) {
    for (auto _ : state) {
        std::mutex mutex;
        int64_t value = 0;
        twoThreads([&] {
            std::lock_guard lock(mutex);
            ++value;
        });
        // The joins make this read without the lock valid. A total below 2,000,000 means two
        // increments overlapped, and the timing would then be worthless.
        if (value != 2 * increments) state.SkipWithError("lost increments");
        benchmark::DoNotOptimize(value);
    }
}

void BM_LockedWithLockIncrements(benchmark::State& state) {
    for (auto _ : state) {
        Events::Locked<int64_t> box{0};
        twoThreads([&] { box.withLock([](int64_t& n) { ++n; }); });
        if (box.read() != 2 * increments) state.SkipWithError("lost increments");
    }
}

void BM_LockedModifyIncrements(benchmark::State& state) {
    for (auto _ : state) {
        Events::Locked<int64_t> box{0};
        twoThreads([&] { box.modify([](int64_t& n) { n += 1; }); });
        if (box.read() != 2 * increments) state.SkipWithError("lost increments");
    }
}

void reportRatios(const Bench::BenchReporter& reporter) {
    const auto baseline = reporter.seconds("BM_MutexIncrements");
    // A filter on the command line can leave the mutex run out; without a baseline above zero
    // there is nothing to divide by.
    if (!baseline || *baseline <= 0) return;
    for (const char* name : {"BM_LockedWithLockIncrements", "BM_LockedModifyIncrements"})
        if (const auto seconds = reporter.seconds(name))
            std::printf("%s takes %.3f of std::mutex's time for the same increments (%.3g vs %.3g s)\n", name,
                        *seconds / *baseline, *seconds, *baseline);
}

} // namespace

// The increments run on two threads started inside the loop, so the calling thread's CPU time,
// which the library uses by default, would miss nearly all the work. Wall time covers it, thread
// start and join included, in the same way for the three forms.
BENCHMARK(BM_MutexIncrements)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LockedWithLockIncrements)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LockedModifyIncrements)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reportRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
