// Loading a project's kernel set through its meta kernel, beside the kernel
// reader's own furnsh of the same 150 files one by one: what the set-up adds
// (one step under the toolkit lock, the meta kernel's own text, the kernel
// counts it logs) should stay within a tenth of the load.
//
// The kernels are written once into a folder of this process: 100 small SPKs
// of discrete states and 50 text PCKs. Each iteration loads them and, outside
// the timing, clears the pool again. Repetitions of both run interleaved, and
// the median of each stands for it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tests/spice/toolkit/KernelWriter.hpp"
#include "BenchArguments.hpp"
#include "BenchReporter.hpp"
#include "spice/Spice.hpp"
#include "spice/SpiceKernelPool.hpp"
#include "spice/setup/SpiceSetup.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace {

constexpr int spkCount = 100, pckCount = 50;

struct Kernels {
    std::filesystem::path folder;
    std::vector<std::string> files;
    std::filesystem::path metaKernel;
};

const Kernels& kernels() {
    static const Kernels k = [] {
        Kernels made;
        made.folder =
            std::filesystem::temp_directory_path() / ("corvale-spicesetup-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made.folder);
        for (int i = 0; i < spkCount; ++i) {
            const auto path = (made.folder / ("body" + std::to_string(i) + ".bsp")).string();
            const SpiceTestSupport::DiscreteSegment segment{
                -1000 - i, 399, 1, 0,
                3600,      60,  7, [i](double t) {
                return std::array<double, 6>{7000.0 + i, t, 0, 0, 1, 0}; }};
            SpiceTestSupport::writeSpk(path, {segment});
            made.files.push_back(path);
        }
        for (int i = 0; i < pckCount; ++i) {
            const auto path = (made.folder / ("constants" + std::to_string(i) + ".tpc")).string();
            std::ofstream(path) << "\\begindata\nBODY" << (1000 + i) << "_RADII = ( 1 2 3 )\nBODY" << (1000 + i)
                                << "_GM = ( 4.5 )\n";
            made.files.push_back(path);
        }
        made.metaKernel = made.folder / "set.tm";
        std::ofstream meta(made.metaKernel);
        meta << "\\begindata\nKERNELS_TO_LOAD = (\n";
        for (const auto& file : made.files)
            meta << "  '" << file << "'\n";
        meta << ")\n";
        return made;
    }();
    return k;
}

void clear() {
    Spice::SpiceKernelPool::unloadMetaKernel();
    SpiceToolkit::reset();
    SpiceToolkit::kclear();
}

bool broken(benchmark::State& state, int expected) {
    if (SpiceToolkit::ktotal("ALL") >= expected) return false;
    state.SkipWithError("the kernels did not load");
    return true;
}

void setupLoad(benchmark::State& state) {
    const auto& k = kernels();
    clear();
    for (auto _ : state) {
        auto setup = Spice::SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, k.metaKernel);
        setup.load();
        state.PauseTiming();
        if (!setup.isLoaded() || broken(state, spkCount + pckCount + 1)) return;
        clear();
        state.ResumeTiming();
    }
}

void readerFurnsh(benchmark::State& state) {
    const auto& k = kernels();
    clear();
    for (auto _ : state) {
        for (const auto& file : k.files)
            SpiceToolkit::furnsh(file);
        state.PauseTiming();
        if (broken(state, spkCount + pckCount)) return;
        clear();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("SpiceSetup.load/metaKernel150", setupLoad)->Repetitions(7)->UseRealTime();
    benchmark::RegisterBenchmark("Reader.furnsh/files150", readerFurnsh)->Repetitions(7)->UseRealTime();
    Bench::BenchArguments arguments(argc, argv);
    benchmark::Initialize(&arguments.count, arguments.values.data());
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.seconds("SpiceSetup.load/metaKernel150"),
               plain = reporter.seconds("Reader.furnsh/files150");
    if (ours && plain)
        std::printf("Loading a meta kernel of 150 kernels: %.3f times the reader's own furnsh of the files "
                    "(%.2f ms against %.2f ms; goal at most 1.1)\n",
                    *ours / *plain, *ours * 1e3, *plain * 1e3);
    benchmark::Shutdown();
    std::filesystem::remove_all(kernels().folder);
    return 0;
}
