// Saving a catalog into a directory of 100 archives of 1,000 entries each
// (the catalog kind of the tests, entries in the formula notation):
// the save writes one archive and sweeps the whole directory (every archive
// read and decoded). Beside it, the plain read of the same files.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchReporter.hpp"
#include "../tests/Chemistry/TestCatalog.hpp"

namespace {

namespace fs = std::filesystem;

using BenchCatalog = TestCatalog;
using Ops = BenchCatalog::Operations;

const fs::path directory = fs::temp_directory_path() / ("catalog-bench-" + std::to_string(::getpid()));

std::shared_ptr<BenchCatalog> filled(int number) {
    auto catalog = std::make_shared<BenchCatalog>();
    catalog->setName("Library " + std::to_string(number));
    std::vector<std::string> items;
    for (int i = 0; i < 1000; ++i)
        items.push_back("C!L" + std::to_string(i % 40 + 1) + "!NH!L" + std::to_string(i % 80 + 2) + "!N!U" +
                                 std::to_string(i % 3 + 16) + "!NO");
    catalog->setItems(std::move(items));
    return catalog;
}

void saveWithSweep(benchmark::State& state) {
    auto catalog = filled(0);
    for (auto _ : state) Ops::save(*catalog, "bench", true);
    state.counters["archives"] = double(BenchCatalog::state().archivesByName.read().size());
}

void plainRead(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& entry : fs::directory_iterator(directory)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += content.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

int main(int argc, char** argv) {
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    fs::create_directories(directory);
    BenchCatalog::state().directory.write(directory);
    for (int n = 1; n < 100; ++n) Ops::save(*filled(n), "setup", true);
    benchmark::RegisterBenchmark("TypeCatalog.save+sweep/100x1000", saveWithSweep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainRead/100", plainRead)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ours = reporter.seconds("TypeCatalog.save+sweep"), baseline = reporter.seconds("PlainRead");
        ours && baseline)
        std::printf("TypeCatalog.save+sweep / PlainRead = %.2f\n", *ours / *baseline);
    benchmark::Shutdown();
    fs::remove_all(directory);
    return 0;
}
