// The main job end to end: `corvale import` of a telemetry file of 1 GB,
// written by the telemetry writer as a long stretch of the sample mission
// (housekeeping every second, Rice-coded dust events every three minutes),
// run as its own process beside a process that only reads the same file.
// Prints the import's rate as a fraction of the plain read and the peak
// memory of both processes, which must not grow with the file, and the same
// for an import that writes both exports; and `corvale project create` of
// the same file beside the plain import (goal: at most twice its time), with
// its peak memory (a project keeps its packets).
//
//   import_bench [--benchmark_...]     CORVALE_IMPORT_BENCH_MB overrides the size

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchReporter.hpp"
#include "Support/core/streams/InputStream.hpp"
#include "Support/core/streams/Paths.hpp"
#include "TelemetryWriter/TavoSampleMission.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

extern char** environ;

namespace {

int64_t targetBytes() {
    const char* megabytes = std::getenv("CORVALE_IMPORT_BENCH_MB");
    return (megabytes ? std::atoll(megabytes) : 1024) * 1024 * 1024;
}

struct MissionFile {
    TelemetryWriter::TemporaryDirectory directory;
    std::filesystem::path path = directory / "mission.tlm";
    int64_t bytes = 0;
    uint32_t events = 0;

    MissionFile() {
        // Written an hour at a time, so the writer's memory stays small.
        std::ofstream out(path, std::ios::binary);
        TelemetryWriter::TavoSampleMission mission;
        const int64_t target = targetBytes();
        while (bytes < target) {
            TelemetryWriter::TelemetryFile hour;
            mission.append(hour, 3600);
            out.write(reinterpret_cast<const char*>(hour.contents().data()), std::streamsize(hour.size()));
            bytes += int64_t(hour.size());
        }
        events = mission.eventsWritten();
    }
};

MissionFile& mission() {
    static MissionFile file;
    return file;
}

struct ChildRun {
    int status = -1;
    double peakMB = 0;
};

double peakMB(const rusage& usage) { return double(usage.ru_maxrss) / 1024.0; }

// Runs a program and waits for it, with its own peak memory.
ChildRun runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        rusage usage{};
        int status = 0;
        wait4(pid, &status, 0, &usage);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakMB = peakMB(usage);
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Reads the file in a child process with large reads, as the baseline.
ChildRun readInChild(const std::filesystem::path& path) {
    const pid_t pid = fork();
    if (pid == 0) {
        auto stream = Support::InputStream::file(path);
        stream->open();
        std::vector<uint8_t> buffer(1 << 20);
        while (stream->readSome(buffer.data(), int64_t(buffer.size())) > 0) {}
        _exit(0);
    }
    ChildRun run;
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMB = peakMB(usage);
    return run;
}

double readPeak = 0, importPeak = 0, exportPeak = 0, projectPeak = 0;

void BM_PlainRead(benchmark::State& state) {
    ChildRun run;
    for (auto _ : state) run = readInChild(mission().path);
    if (run.status != 0) state.SkipWithError("the read failed");
    state.SetBytesProcessed(state.iterations() * mission().bytes);
    state.counters["peakMB"] = readPeak = run.peakMB;
}

void BM_CorvaleImport(benchmark::State& state) {
    const auto corvale = (Support::Paths::executableDirectory() / "corvale").string();
    ChildRun run;
    for (auto _ : state) run = runProgram({corvale, "import", "-q", mission().path.string()});
    if (run.status != 0) state.SkipWithError("corvale import failed (is bin/corvale built?)");
    state.SetBytesProcessed(state.iterations() * mission().bytes);
    state.counters["events"] = double(mission().events);
    state.counters["peakMB"] = importPeak = run.peakMB;
}

// The same with both exports written (to /dev/null, so that the disk does not
// set the pace): the JSON texts of every packet and event.
void BM_CorvaleImportWithExports(benchmark::State& state) {
    const auto corvale = (Support::Paths::executableDirectory() / "corvale").string();
    ChildRun run;
    for (auto _ : state)
        run = runProgram({corvale, "import", "-q", mission().path.string(), "--packets-json", "/dev/null",
                          "--events-json", "/dev/null"});
    if (run.status != 0) state.SkipWithError("corvale import failed (is bin/corvale built?)");
    state.SetBytesProcessed(state.iterations() * mission().bytes);
    state.counters["peakMB"] = exportPeak = run.peakMB;
}

// The file made a project document, as the import sheet makes it: every packet
// kept, one spectrum per event, the document written beside the file.
void BM_CorvaleProjectCreate(benchmark::State& state) {
    const auto corvale = (Support::Paths::executableDirectory() / "corvale").string();
    const auto document = mission().directory / "mission.corvale";
    ChildRun run;
    for (auto _ : state) {
        run = runProgram({corvale, "project", "create", mission().path.string(), "-o", document.string()});
        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove(document, ignored);
        state.ResumeTiming();
    }
    if (run.status != 0) state.SkipWithError("corvale project create failed (is bin/corvale built?)");
    state.SetBytesProcessed(state.iterations() * mission().bytes);
    state.counters["peakMB"] = projectPeak = run.peakMB;
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CorvaleImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CorvaleImportWithExports)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CorvaleProjectCreate)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Writing the mission file ...\n");
    std::fflush(stdout);
    mission();
    // The project's reference database is installed in a folder of the run's own.
    setenv("CORVALE_HOME", (mission().directory / "home").c_str(), 1);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double readRate = reporter.counter("BM_PlainRead", "bytes_per_second");
    const double importRate = reporter.counter("BM_CorvaleImport/", "bytes_per_second");
    const double exportRate = reporter.counter("BM_CorvaleImportWithExports", "bytes_per_second");
    if (readRate > 0 && importRate > 0)
        std::printf("corvale import: %.0f MB/s, %.3f of the plain read (%.0f MB/s) on %.0f MB with %u events; "
                    "peak memory %.0f MB (plain read %.0f MB)\n",
                    importRate / 1e6, importRate / readRate, readRate / 1e6, double(mission().bytes) / 1e6,
                    mission().events, importPeak, readPeak);
    if (exportRate > 0)
        std::printf("corvale import with both exports: %.0f MB/s of telemetry, peak memory %.0f MB\n",
                    exportRate / 1e6, exportPeak);
    const double projectRate = reporter.counter("BM_CorvaleProjectCreate", "bytes_per_second");
    if (projectRate > 0 && importRate > 0)
        std::printf("corvale project create: %.0f MB/s, %.2f times the time of corvale import (goal at most 2); "
                    "peak memory %.0f MB (import %.0f MB)\n",
                    projectRate / 1e6, importRate / projectRate, projectPeak, importPeak);
    return 0;
}
