// Saving a catalog into a directory of 100 archives of 1,000 entries each:
// the save writes one archive and sweeps the whole directory (every archive
// read and decoded). Once with the catalog kind of the tests (entries in the
// formula notation), once with line-type libraries of 1,000 line types.
// Beside each, the plain read of the same files.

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
#include "Chemistry/lines/LineTypeLibrary.hpp"

namespace {

namespace fs = std::filesystem;

using BenchCatalog = TestCatalog;
using Ops = BenchCatalog::Operations;

// The process number keeps two benchmark programs running at once out of each other's directories,
// which main deletes at its end.
const fs::path directory = fs::temp_directory_path() / ("catalog-bench-" + std::to_string(::getpid()));
const fs::path libraryDirectory = fs::temp_directory_path() / ("line-library-bench-" + std::to_string(::getpid()));

// The number goes into the name alone; the items are the same for each catalog. Entry 41, for
// example, is "C!L2!NH!L43!N!U18!NO". The three remainders repeat together after 240 entries, so
// the 1,000 items contain 240 different formulas.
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

// 1,000 line types of small molecules, each with its isotopologue abundance and mass window.
std::shared_ptr<Chemistry::LineTypeLibrary> lineLibrary() {
    auto library = std::make_shared<Chemistry::LineTypeLibrary>();
    std::vector<Chemistry::LineType> items;
    for (int i = 0; i < 1000; ++i) {
        // Entry 57 becomes "C!L18!NH!L8!NO!L2!N". The remainders of 20, 50 and 4 repeat together
        // after 100 entries, so each formula occurs ten times.
        const std::string formula = "C!L" + std::to_string(i % 20 + 1) + "!NH!L" + std::to_string(i % 50 + 1) +
                                    "!NO!L" + std::to_string(i % 4 + 1) + "!N";
        items.push_back(Chemistry::LineType::fromMolecule(Chemistry::Molecule::ofDescriptiveString(formula, 0),
                                                          Support::IonType::cation, std::nullopt, std::nullopt,
                                                          std::nullopt, 0.5));
    }
    library->setCatalogItems(std::move(items));
    return library;
}

void saveWithSweep(benchmark::State& state) {
    // Number 0 is the one main leaves out of its setup. It is filled before the loop, so that just
    // the save and its sweep are timed.
    auto catalog = filled(0);
    for (auto _ : state) Ops::save(*catalog, "bench", true);
    // The archives known by name after the last save, to be read against the 100 in the
    // benchmark's name.
    state.counters["archives"] = double(BenchCatalog::state().archivesByName.read().size());
}

void librarySaveWithSweep(benchmark::State& state, std::shared_ptr<Chemistry::LineTypeLibrary> library) {
    for (auto _ : state) library->save("bench", true);
    state.counters["archives"] = double(Chemistry::LineTypeLibrary::state().archivesByName.read().size());
}

void plainRead(benchmark::State& state, const fs::path& folder) {
    size_t bytes = 0;
    for (auto _ : state) {
        // Reset for each pass, so that the counter shows the size of the directory once and not
        // the sum over the iterations.
        bytes = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses around the first iterator keep the line from being parsed as a
            // function declaration.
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
    // The directory has to be set before the first save, since the saves below are meant to fill
    // it.
    BenchCatalog::state().directory.write(directory);
    for (int n = 1; n < 100; ++n) Ops::save(*filled(n), "setup", true);
    fs::create_directories(libraryDirectory);
    Chemistry::LineTypeLibrary::state().directory.write(libraryDirectory);
    const auto library = lineLibrary();
    // The other 99 written straight into the directory (a save would sweep it each time).
    for (int n = 1; n < 100; ++n) {
        const auto copy = Chemistry::LineTypeLibrary::copying(*library, false);
        copy->setName("Library " + std::to_string(n));
        // The identifier is the file name in the next step, so copies sharing one would overwrite
        // each other and leave fewer than 100 archives.
        copy->setIdentifier(Chemistry::CatalogFiles::newIdentifier());
        copy->archive(libraryDirectory / copy->identifier());
    }
    // The original serves as the hundredth library, and its name must differ from the copies'
    // "Library 1" to "Library 99". It reaches the directory with the first timed save.
    library->setName("Library 0");
    // Benchmarks run in the order of registration unless interleaving is asked for, so the plain
    // read comes after the save and finds the archive it wrote.
    benchmark::RegisterBenchmark("TypeCatalog.save+sweep/100x1000", saveWithSweep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainRead/100", plainRead, directory)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LineTypeLibrary.save+sweep/100x1000", librarySaveWithSweep, library)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainReadOfLibraries/100", plainRead, libraryDirectory)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Takes name prefixes and prints nothing unless both benchmarks have a time, for instance when
    // a filter selected one of them.
    const auto ratio = [&](const char* ours, const char* baseline) {
        const auto a = reporter.seconds(ours), b = reporter.seconds(baseline);
        if (a && b) std::printf("%s / %s = %.2f\n", ours, baseline, *a / *b);
    };
    // The slash keeps the prefix from matching "PlainReadOfLibraries/100" when "PlainRead/100" did
    // not run.
    ratio("TypeCatalog.save+sweep", "PlainRead/");
    ratio("LineTypeLibrary.save+sweep", "PlainReadOfLibraries");
    benchmark::Shutdown();
    // The directories go last, because the benchmarks read and write them until the run is over.
    fs::remove_all(directory);
    fs::remove_all(libraryDirectory);
    return 0;
}
