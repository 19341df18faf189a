// Project document speed: a project of 100,000 packets and 10,000 spectra
// saved (property list, keyed archive) and opened again, beside libplist
// writing and parsing the same trees and bytes in the same run (aim: at most
// 2 times libplist); the peak memory of a save beside the memory in use
// before it, to a file as the application saves (aim: at most 1.2); and the spectra of 10,000 events built on
// all cores beside one core (aim: a speed-up of at least 0.7 times the cores).
// The cache set-up of a document of 100,000 housekeeping, event-message and
// other packets (commands, housekeeping channels, command history) on all
// cores beside one core (aim: a speed-up of at least 0.6 times the cores);
// --cache-setup-only runs it alone.
// --events=N and --packets=N choose other sizes: the full size holds some
// 3 GB of spectra, and a save needs as much again.

#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tbb/global_control.h>

#include "BenchReporter.hpp"
#include "Extraction/ExtractionFixtures.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "LibplistTree.hpp"
#include "PacketHandler/import/TelemetryReading.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "ProjectFixtures.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/documents/BinaryPropertyListWriter.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/project/ProjectFile.hpp"
#include "app/project/Resources.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"

namespace {

using Bench::plistOf;

size_t packetCount = 100'000, eventCount = 10'000;

std::vector<Shardmill::PacketPointer> packets() { return Bench::tavoPackets(packetCount); }

std::shared_ptr<Instruments::Spectrometer> spectrometer() { return Bench::tavoSpectrometer(); }

const std::vector<Shardmill::InstrumentEventContentPointer>& events() {
    static const auto made = Bench::sampleEvents(eventCount);
    return made;
}

const std::shared_ptr<Corvale::Project>& project() {
    static const auto made = [] {
        auto p = std::make_shared<Corvale::Project>();
        auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
        store->setPackets(packets());
        p->packetData.write(store);
        p->spectra.write(Corvale::makeSpectra(events(), *spectrometer(), Support::Date()));
        return p;
    }();
    return made;
}

const std::vector<uint8_t>& document() {
    static const auto bytes = Corvale::ProjectFile::data(*project());
    return bytes;
}

void BM_ProjectSave(benchmark::State& state) {
    const auto& p = project();
    for (auto _ : state) {
        auto bytes = Corvale::ProjectFile::data(*p);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// How long `work` takes in a child process, or nothing when it has not
// finished within `limit` seconds (the child is then stopped).
template <typename Work> std::optional<double> timedInChild(double limit, Work work) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (void)!::write(fds[1], &seconds, sizeof seconds);
        ::_exit(0);
    }
    ::close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    std::optional<double> result;
    double seconds = 0;
    if (pid > 0 && ::poll(&ready, 1, int(limit * 1000)) == 1 &&
        ::read(fds[0], &seconds, sizeof seconds) == sizeof seconds)
        result = seconds;
    if (pid > 0) {
        if (!result) ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(fds[0]);
    return result;
}

// libplist's writing of the project's record (its tree built beforehand) in
// a child process, stopped after `libplistLimit` seconds: its de-duplication
// grows with the square of the objects, so that a large document may not
// finish. The archive around the record adds one data object.
double libplistLimit = 120;
bool libplistFinished = true, libplistGrowth = false;

void BM_LibplistWrite(benchmark::State& state) {
    plist_t record = plistOf(Support::encodeToValue(*project(), Support::PropertyListEncoder().codingOptions()));
    for (auto _ : state) {
        const auto seconds = timedInChild(libplistLimit, [&] {
            char* bytes = nullptr;
            uint32_t length = 0;
            plist_to_bin(record, &bytes, &length);
            benchmark::DoNotOptimize(bytes);
            plist_to_bin_free(bytes);
        });
        libplistFinished = libplistFinished && seconds.has_value();
        state.SetIterationTime(seconds.value_or(libplistLimit));
    }
    plist_free(record);
}

// libplist's writing of the records of the first `packets` packets beside our
// streamed writing of the same records: where libplist finishes, how the two
// grow with the packets.
void reportLibplistGrowth() {
    const auto store = project()->packetData.read();
    if (!store) return;
    const auto options = Support::PropertyListEncoder().codingOptions();
    for (size_t packets = 12'500; packets <= std::min<size_t>(50'000, store->numberOfPackets()); packets *= 2) {
        PacketHandler::PacketData part(store->instrument());
        part.setPackets(std::vector<Shardmill::PacketPointer>(store->packets().begin(),
                                                              store->packets().begin() + std::ptrdiff_t(packets)));
        const auto tree = Support::encodeToValue(part, options);
        plist_t record = plistOf(tree);
        const auto theirs = timedInChild(libplistLimit, [&] {
            char* bytes = nullptr;
            uint32_t length = 0;
            plist_to_bin(record, &bytes, &length);
            plist_to_bin_free(bytes);
        });
        plist_free(record);
        const auto start = std::chrono::steady_clock::now();
        const auto ours = Support::BinaryPropertyListWriter(tree).data();
        const double oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(ours.data());
        if (theirs)
            std::printf("libplist writes the records of %zu packets in %.3f s (our writer %.3f s of the same tree)\n",
                        packets, *theirs, oursSeconds);
        else
            std::printf("libplist does not write the records of %zu packets within %.0f s\n", packets, libplistLimit);
    }
}

void BM_ProjectOpen(benchmark::State& state) {
    const auto& bytes = document();
    for (auto _ : state) {
        auto read = Corvale::ProjectFile::project(bytes);
        if (read->spectra.read().size() != eventCount) state.SkipWithError("spectra lost");
        benchmark::DoNotOptimize(read.get());
    }
}

// libplist parsing the archive and the record inside it.
void BM_LibplistParse(benchmark::State& state) {
    const auto& bytes = document();
    const auto inner = Support::KeyedUnarchiver::unarchivedData(bytes);
    for (auto _ : state) {
        plist_t tree = nullptr;
        plist_from_bin(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &tree);
        plist_free(tree);
        plist_from_bin(reinterpret_cast<const char*>(inner.data()), uint32_t(inner.size()), &tree);
        benchmark::DoNotOptimize(tree);
        plist_free(tree);
    }
}

void BM_Spectra(benchmark::State& state) {
    const auto& contents = events();
    const auto definition = spectrometer();
    const tbb::global_control cores(tbb::global_control::max_allowed_parallelism, size_t(state.range(0)));
    // The spectra are let go as a project lets go of its own; the build and
    // the release are also timed apart.
    double building = 0, releasing = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto spectra = Corvale::makeSpectra(contents, *definition, Support::Date());
        benchmark::DoNotOptimize(spectra.data());
        const auto built = std::chrono::steady_clock::now();
        Corvale::releaseSpectra(spectra);
        building += std::chrono::duration<double, std::milli>(built - start).count();
        releasing += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
    }
    state.counters["events_per_s"] =
        benchmark::Counter(double(eventCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["build_ms"] = building / double(state.iterations());
    state.counters["release_ms"] = releasing / double(state.iterations());
}

// The peak resident memory of one save to a file beside what was resident
// before it; `returnFreeMemory` first hands the heap's unused memory (what
// building the other document left) back to the system, so that the save
// cannot reuse it unseen.
void reportSaveMemory(bool returnFreeMemory) {
    (void)project();
    (void)document();
    if (returnFreeMemory) ::malloc_trim(0);
    std::string directory = (std::filesystem::temp_directory_path() / "project-bench-XXXXXX").string();
    if (!::mkdtemp(directory.data())) return;
    const auto file = std::filesystem::path(directory) / "project.corvale";
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
    const long before = Bench::statusKilobytes("VmRSS");
    Corvale::ProjectFile::write(*project(), file);
    const long peak = Bench::statusKilobytes("VmHWM");
    const auto size = std::filesystem::file_size(file);
    std::filesystem::remove_all(directory);
    std::printf("saving%s: peak memory %.3f times the memory before (%ld kB vs %ld kB, a file of %ju kB; aim: at "
                "most 1.2)\n",
                returnFreeMemory ? " (free heap returned first)" : "", double(peak) / double(before), peak, before,
                uintmax_t(size / 1024));
}

// A Tavo document of `packetCount` packets: status packets whose command
// slots move on every eighth packet, executed-command messages and others,
// with its resources loaded from the sample definitions.
struct CacheDocument {
    std::shared_ptr<Corvale::Project> project = std::make_shared<Corvale::Project>();
    std::shared_ptr<Corvale::Resources> resources;

    CacheDocument() {
        static const ExtractionFixtures::StatusDefinitions status;
        Corvale::Resources::Loaders loaders;
        loaders.types = [](auto, auto) { return status.types; };
        loaders.states = [](auto, auto) { return ExtractionFixtures::tavo().states; };
        loaders.converters = [](auto, auto) { return ExtractionFixtures::tavo().converters; };
        loaders.commands = [](auto, auto) { return ExtractionFixtures::tavo().commands; };
        loaders.content = [](auto, auto, const auto&) { return status.content; };
        loaders.cacheCommands = [](auto, auto) { return ExtractionFixtures::tavo().commands; };
        resources = std::make_shared<Corvale::Resources>(loaders);
        project->instrumentClockEpoch.write(Support::Date(0.0));
        std::vector<Shardmill::PacketPointer> list;
        list.reserve(packetCount);
        auto other = packets();
        // The status packets are the ones written above.
        std::erase_if(other, [](const auto& p) { return dynamic_cast<const Shardmill::TavoStatusPacket*>(p.get()); });
        for (size_t i = 0; i < packetCount; ++i) {
            const uint32_t seconds = uint32_t(1'000'000 + i);
            if (i % 2 == 0) {
                ExtractionFixtures::Status s;
                s.seconds = seconds;
                s.sequenceCount = uint16_t(i % 16384);
                const auto step = uint16_t(i / 8);
                s.sequences = {uint16_t(step + 2), uint16_t(step + 1), step};
                list.push_back(ExtractionFixtures::statusPacket(s));
            } else if (i % 4 == 1) {
                ExtractionFixtures::EventMessage m;
                m.seconds = seconds;
                list.push_back(ExtractionFixtures::eventMessagePacket(m));
            } else {
                list.push_back(other[i % other.size()]);
            }
        }
        auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
        store->setPackets(std::move(list));
        project->packetData.write(store);
        resources->loadPacketDescriptions(project);
    }
};

CacheDocument& cacheDocument() {
    static CacheDocument document;
    return document;
}

void BM_CacheSetUp(benchmark::State& state) {
    auto& document = cacheDocument();
    tbb::global_control cores(tbb::global_control::max_allowed_parallelism, size_t(state.range(0)));
    for (auto _ : state) {
        document.resources->setUpCaches(document.project);
        benchmark::DoNotOptimize(document.project->commandHistory->history().size());
    }
    state.counters["history"] = double(document.project->commandHistory->history().size());
}

} // namespace

BENCHMARK(BM_CacheSetUp)
    ->Arg(1)
    ->Arg(int64_t(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibplistWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibplistParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Spectra)
    ->Arg(1)
    ->Arg(int64_t(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--events=", 0) == 0) eventCount = std::stoul(argument.substr(9));
        if (argument.rfind("--packets=", 0) == 0) packetCount = std::stoul(argument.substr(10));
        if (argument.rfind("--libplist-limit=", 0) == 0) libplistLimit = std::stod(argument.substr(17));
        libplistGrowth = libplistGrowth || argument == "--libplist-growth";
    }
    bool cacheSetUpOnly = false;
    for (int i = 1; i < argc; ++i)
        cacheSetUpOnly = cacheSetUpOnly || std::string(argv[i]) == "--cache-setup-only";
    if (cacheSetUpOnly) benchmark::SetBenchmarkFilter("BM_CacheSetUp");
    std::printf("%zu packets, %zu events\n", packetCount, eventCount);
    if (!cacheSetUpOnly) {
        reportSaveMemory(false);
        reportSaveMemory(true);
    }
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto save = reporter.seconds("BM_ProjectSave"), write = reporter.seconds("BM_LibplistWrite");
    if (save && write && libplistFinished)
        std::printf("saving takes %.3f times libplist's writing of the same trees (%.3f s vs %.3f s; aim: at most 2)\n",
                    *save / *write, *save, *write);
    else if (save && write)
        std::printf("saving takes at most %.3f times libplist's writing of the same trees (%.3f s; libplist did not "
                    "finish within %.0f s; aim: at most 2)\n",
                    *save / libplistLimit, *save, libplistLimit);
    if (libplistGrowth) reportLibplistGrowth();
    const auto open = reporter.seconds("BM_ProjectOpen"), parse = reporter.seconds("BM_LibplistParse");
    if (open && parse)
        std::printf(
            "opening takes %.3f times libplist's parsing of the same bytes (%.3f s vs %.3f s; aim: at most 2)\n",
            *open / *parse, *open, *parse);
    const unsigned cores = std::thread::hardware_concurrency();
    const auto one = reporter.seconds("BM_Spectra/1/"),
               all = reporter.seconds("BM_Spectra/" + std::to_string(cores) + "/");
    if (one && all)
        std::printf("spectra on %u cores: %.2f times as fast as on one (aim: at least %.1f)\n", cores, *one / *all,
                    0.7 * cores);
    const auto cachesOne = reporter.seconds("BM_CacheSetUp/1/"),
               cachesAll = reporter.seconds("BM_CacheSetUp/" + std::to_string(cores) + "/");
    if (cachesOne && cachesAll)
        std::printf("cache set-up of %zu packets on %u cores: %.2f times as fast as on one (aim: at least %.1f)\n",
                    packetCount, cores, *cachesOne / *cachesAll, 0.6 * cores);
    benchmark::Shutdown();
    return 0;
}
