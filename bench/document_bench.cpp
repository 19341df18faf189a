// Opening a project document: a file of 1,000,000 packets and 10,000
// spectra opened as the desktop application opens it (the document's
// envelope check, then the loading model decoding the project on its worker
// and handing it to the document) to the loaded state, beside the plain read
// of the same file (ProjectFile::read) in the same run. Aim: at most 1.2
// times its time and 1.2 times its peak memory (the resident memory's peak
// above what was resident before, each path measured alone). The file is
// written once into a temporary folder that is removed at the end.
// --events=N and --packets=N choose other sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <malloc.h>

#include "BenchReporter.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "PacketHandler/import/TelemetryReading.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "ProjectFixtures.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/CorvaleLoadingModel.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectFile.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace {

size_t packetCount = 1'000'000, eventCount = 10'000;
std::filesystem::path file;

std::vector<Shardmill::PacketPointer> packets() { return Bench::tavoPackets(packetCount); }

std::shared_ptr<Instruments::Spectrometer> spectrometer() { return Bench::tavoSpectrometer(); }

std::vector<Shardmill::InstrumentEventContentPointer> events() { return Bench::sampleEvents(eventCount); }

// Writes the document and lets go of the project it was made from.
void writeDocument() {
    auto project = std::make_shared<Corvale::Project>();
    auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
    store->setPackets(packets());
    project->packetData.write(store);
    project->spectra.write(Corvale::makeSpectra(events(), *spectrometer(), Support::Date()));
    Corvale::ProjectFile::write(*project, file);
}

// The application's open: the envelope checked, the project decoded by the
// loading model on its worker and handed over on the owner's queue.
std::shared_ptr<Corvale::Project> openDocument() {
    auto document = Corvale::CorvaleDocument::open(file);
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    auto loading = std::make_shared<Corvale::CorvaleLoadingModel>([&](std::function<void()> work) {
        std::scoped_lock lock(mutex);
        queue.push_back(std::move(work));
    });
    Corvale::CorvaleLoadingModel::AppModel appModel;
    loading->load({document->isNew(), document->data(), document->project()}, appModel);
    loading->join();
    for (auto& work : queue)
        work();
    const auto state = loading->loadingState();
    if (state.state != Corvale::CorvaleLoadingModel::LoadingState::Case::success) return nullptr;
    document->assignExtractedProject(state.project);
    return document->project();
}

std::shared_ptr<Corvale::Project> plainRead() { return Corvale::ProjectFile::read(file); }

bool complete(const std::shared_ptr<Corvale::Project>& project) {
    return project && project->spectra.read().size() == eventCount &&
           project->packetData.read()->numberOfPackets() == packetCount;
}

void BM_DocumentOpen(benchmark::State& state) {
    for (auto _ : state) {
        auto project = openDocument();
        if (!complete(project)) state.SkipWithError("the document did not load whole");
        benchmark::DoNotOptimize(project.get());
    }
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state) {
        auto project = plainRead();
        if (!complete(project)) state.SkipWithError("the project did not read whole");
        benchmark::DoNotOptimize(project.get());
    }
}

// The resident peak one open adds to what was resident before it.
long peakKilobytes(const std::function<std::shared_ptr<Corvale::Project>()>& open) {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
    const long before = Bench::statusKilobytes("VmRSS");
    long peak = 0;
    {
        auto project = open();
        peak = Bench::statusKilobytes("VmHWM");
    }
    ::malloc_trim(0);
    return peak - before;
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--events=", 0) == 0) eventCount = std::stoul(argument.substr(9));
        if (argument.rfind("--packets=", 0) == 0) packetCount = std::stoul(argument.substr(10));
    }
    std::string directory = (std::filesystem::temp_directory_path() / "document-bench-XXXXXX").string();
    if (!::mkdtemp(directory.data())) return 1;
    file = std::filesystem::path(directory) / "document.pack";
    writeDocument();
    std::printf("%zu packets, %zu events, a file of %ju kB\n", packetCount, eventCount,
                uintmax_t(std::filesystem::file_size(file) / 1024));

    // Each path alone, the plain read on both sides so that neither profits
    // from the heap the other left; the smaller of its two peaks is the baseline.
    const long plainFirst = peakKilobytes(plainRead);
    const long opened = peakKilobytes(openDocument);
    const long plainAfter = peakKilobytes(plainRead);
    const long plain = std::min(plainFirst, plainAfter);

    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto open = reporter.seconds("BM_DocumentOpen"), read = reporter.seconds("BM_PlainRead");
    if (open && read)
        std::printf("opening a document to its loaded state takes %.3f times the plain read (%.3f s vs %.3f s; aim: at "
                    "most 1.2)\n",
                    *open / *read, *open, *read);
    std::printf("its peak memory is %.3f times the plain read's (%ld kB vs %ld kB above the memory before; aim: at "
                "most 1.2)\n",
                double(opened) / double(plain), opened, plain);
    std::filesystem::remove_all(directory);
    benchmark::Shutdown();
    return 0;
}
