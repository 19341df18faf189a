// The main menu's exports: the packet export of 1,000,000 packets streamed
// into its save file, beside the whole export text made by packetsJSON and
// written in one write (aim: at most 1.1 times its time, with memory that
// does not grow with the number of packets); and the big-endian copy of a
// 1 GB file beside a plain copy in blocks of the same size (aim: at least
// 0.8 of its throughput), and beside the same block copy through a save
// file, which shows what the safe write costs apart from the byte swap.
// Files live in a temporary folder removed at the end; the copies run seven
// times each and their medians are compared, the page cache's write-back
// making single runs far apart. --packets=N and --megabytes=N choose other
// sizes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>

#include <QFile>
#include <QSaveFile>

#include "BenchReporter.hpp"
#include "PacketHandler/exports/PacketExport.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "ProjectFixtures.hpp"
#include "app/project/Project.hpp"
#include "app/ui/menu/BigEndianCopy.hpp"
#include "app/ui/menu/ProjectExport.hpp"

namespace {

size_t packetCount = 1'000'000;
size_t megabytes = 1024;
std::filesystem::path directory;

std::shared_ptr<Corvale::Project> projectOf(size_t count) {
    auto project = std::make_shared<Corvale::Project>();
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    store->setPackets(Bench::tavoPackets(count));
    project->packetData.write(store);
    return project;
}

std::shared_ptr<Corvale::Project> project;

QString path(const char* name) { return QString::fromStdString((directory / name).string()); }

void menuExport() {
    const auto written = Corvale::ProjectExport::exportPackets(*project, path("menu.json"));
    if (written.packets != int64_t(project->packetData.read()->numberOfPackets())) std::abort();
}

void oneWrite() {
    const auto text = PacketHandler::packetsJSON(project->packetData.read()->packets().packets());
    std::FILE* file = std::fopen((directory / "plain.json").c_str(), "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size()) std::abort();
    std::fclose(file);
}

void BM_MenuPacketExport(benchmark::State& state) {
    for (auto _ : state)
        menuExport();
}

void BM_PacketsJSONOneWrite(benchmark::State& state) {
    for (auto _ : state)
        oneWrite();
}

// The copy's input, written once.
void writeInput() {
    std::vector<char> block(size_t(1) << 20);
    std::mt19937 random(5);
    for (auto& byte : block)
        byte = char(random());
    std::ofstream out(directory / "input.bin", std::ios::binary);
    for (size_t i = 0; i < megabytes; ++i)
        out.write(block.data(), std::streamsize(block.size()));
}

void BM_BigEndianCopy(benchmark::State& state) {
    for (auto _ : state)
        Corvale::BigEndianCopy::convert(path("input.bin"), path("swapped.bin"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(megabytes << 20));
}

// The same reads and writes without touching the bytes.
void BM_PlainBlockCopy(benchmark::State& state) {
    std::vector<char> block(size_t(1) << 20);
    for (auto _ : state) {
        std::FILE* in = std::fopen((directory / "input.bin").c_str(), "rb");
        std::FILE* out = std::fopen((directory / "copy.bin").c_str(), "wb");
        size_t read;
        while ((read = std::fread(block.data(), 1, block.size(), in)) > 0)
            std::fwrite(block.data(), 1, read, out);
        std::fclose(in);
        std::fclose(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(megabytes << 20));
}

// The same blocks through the save file the copy writes (a new file beside
// the target, synced and renamed over it), without touching the bytes: what
// writing nothing on failure costs.
void BM_SaveFileBlockCopy(benchmark::State& state) {
    std::vector<char> block(size_t(1) << 20);
    for (auto _ : state) {
        QFile in(path("input.bin"));
        QSaveFile out(path("saved.bin"));
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            std::abort();
        qint64 read;
        while ((read = in.read(block.data(), qint64(block.size()))) > 0)
            out.write(block.data(), read);
        if (!out.commit()) std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(megabytes << 20));
}

// The resident peak one run adds to what was resident before it.
long peakKilobytes(const std::function<void()>& run) {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = Bench::statusKilobytes("VmRSS");
    run();
    const long peak = Bench::statusKilobytes("VmHWM");
    ::malloc_trim(0);
    return peak - before;
}

} // namespace

BENCHMARK(BM_PacketsJSONOneWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MenuPacketExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainBlockCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_SaveFileBlockCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_BigEndianCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--packets=", 0) == 0) packetCount = std::stoul(argument.substr(10));
        if (argument.rfind("--megabytes=", 0) == 0) megabytes = std::stoul(argument.substr(12));
    }
    std::string folder = (std::filesystem::temp_directory_path() / "export-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    directory = folder;

    // Memory against the number of packets: the menu's export at a quarter
    // of the packets and at all of them, and the one-write baseline.
    project = projectOf(packetCount / 4);
    const long menuQuarter = peakKilobytes(menuExport);
    project = projectOf(packetCount);
    const long menuAll = peakKilobytes(menuExport);
    const long plainAll = peakKilobytes(oneWrite);
    writeInput();

    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto menu = reporter.seconds("BM_MenuPacketExport"), plain = reporter.seconds("BM_PacketsJSONOneWrite");
    if (menu && plain)
        std::printf("the menu's packet export of %zu packets takes %.3f times packetsJSON and one write (%.3f s vs "
                    "%.3f s; aim: at most 1.1)\n",
                    packetCount, *menu / *plain, *menu, *plain);
    std::printf("its peak memory above the start: %ld kB for %zu packets, %ld kB for %zu (packetsJSON and one write: "
                "%ld kB)\n",
                menuQuarter, packetCount / 4, menuAll, packetCount, plainAll);
    const auto swapped = reporter.seconds("BM_BigEndianCopy"), copied = reporter.seconds("BM_PlainBlockCopy");
    if (swapped && copied)
        std::printf("the big-endian copy of %zu MB reaches %.3f of a plain block copy's throughput (%.0f MB/s vs %.0f "
                    "MB/s; aim: at least 0.8)\n",
                    megabytes, *copied / *swapped, double(megabytes) / *swapped, double(megabytes) / *copied);
    if (const auto saved = reporter.seconds("BM_SaveFileBlockCopy"); swapped && saved)
        std::printf("and %.3f of the same block copy through a save file (%.0f MB/s)\n", *saved / *swapped,
                    double(megabytes) / *saved);
    project.reset();
    std::filesystem::remove_all(directory);
    return 0;
}
