// Extraction throughput: a telemetry file of 256 MB, written by the
// telemetry writer into a temporary directory, read by the stream extractor
// with plain, UMS and SFDU framing, with one pipeline worker and with as many
// as the machine has, beside the time to only read the same file with large
// reads. Prints each framing's rates as fractions of the plain read and the
// peak memory, which must not grow with the file; beside them, what the
// framing and the typed packets alone cost.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include <SQLiteCpp/SQLiteCpp.h>

#include "BenchReporter.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "PacketHandler/import/PacketImportViewModel.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/SFDU.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/packet/RecordArena.hpp"
#include "Support/core/streams/InputStream.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"
#include "TelemetryWriter/SFDUWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace Shardmill;

namespace {

// A lower bound, not the exact size: the fixtures add whole rounds of 4096 packets until they
// reach 268,435,456 bytes, so a file ends on a packet boundary slightly past it.
constexpr int64_t targetBytes = 256LL * 1024 * 1024;

// The values serve as benchmark arguments, as keys of the fixture maps and as part of the run
// names that main looks up.
enum Framing { plain = 0, ums = 1, sfdu = 2 };
const char* framingName(int framing) { return framing == plain ? "plain" : framing == ums ? "UMS" : "SFDU"; }

struct TelemetryFixtures {
    TelemetryWriter::TemporaryDirectory directory;
    std::map<int, std::filesystem::path> paths;
    // The number of packets written for each framing, against which the benchmarks check what they
    // got back.
    std::map<int, int64_t> packets;

    TelemetryFixtures() {
        // Ruma hardware packets of about 200 bytes, with running sequence counts.
        std::vector<std::vector<uint8_t>> samples;
        // One round of packets, reused for the three framings. The body repeats the low byte of
        // the count, so packet 300 is filled with 44 (300 - 256).
        for (uint16_t count = 0; count < 4096; ++count) {
            TelemetryWriter::RumaPacketSpec spec;
            spec.apid = 0x585;
            spec.sequenceCount = count;
            spec.seconds = 100000 + count;
            spec.body.assign(180, static_cast<uint8_t>(count));
            samples.push_back(TelemetryWriter::rumaPacket(spec));
        }
        for (int framing : {plain, ums, sfdu}) {
            const auto path = directory / (std::string(framingName(framing)) + ".tlm");
            std::ofstream out(path, std::ios::binary);
            int64_t written = 0;
            int64_t count = 0;
            std::vector<uint8_t> chunk;
            while (written < targetBytes) {
                // A new buffer each round keeps only about 0.8 MB of packets in memory while the
                // file grows to its full size.
                TelemetryWriter::TelemetryFile file;
                for (const auto& packet : samples) {
                    if (framing == plain) file.packet(packet);
                    if (framing == ums) file.umsPacket(packet);
                    if (framing == sfdu) file.sfduPacket(packet);
                }
                out.write(reinterpret_cast<const char*>(file.contents().data()),
                          static_cast<std::streamsize>(file.size()));
                written += static_cast<int64_t>(file.size());
                count += static_cast<int64_t>(samples.size());
            }
            paths[framing] = path;
            packets[framing] = count;
        }
    }
};

// The files are written on the first call. main makes that call before the benchmarks start, so
// that the writing does not fall into a measurement.
TelemetryFixtures& fixtures() {
    static TelemetryFixtures instance;
    return instance;
}

int64_t fileSize(const std::filesystem::path& path) { return static_cast<int64_t>(std::filesystem::file_size(path)); }

double peakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence the division. It is the high-water mark of the
    // whole process and does not fall again, so a benchmark's peakMB also carries whatever ran
    // before it.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReadOnly(benchmark::State& state) {
    const auto& path = fixtures().paths[static_cast<int>(state.range(0))];
    std::vector<uint8_t> buffer(1 << 20);
    for (auto _ : state) {
        auto stream = Support::InputStream::file(path);
        stream->open();
        int64_t total = 0;
        while (true) {
            const int64_t count = stream->readSome(buffer.data(), static_cast<int64_t>(buffer.size()));
            // Zero marks the end of the file, and a negative count ends the loop in the same way.
            if (count <= 0) break;
            total += count;
        }
        benchmark::DoNotOptimize(total);
    }
    // The library turns this into bytes_per_second, the counter main compares between the
    // benchmarks.
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.SetLabel(framingName(static_cast<int>(state.range(0))));
}

// Arguments: the framing, then the pipeline workers (`allWorkers` for the machine's).
void BM_Extract(benchmark::State& state) {
    const int framing = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    const auto& path = fixtures().paths[framing];
    int64_t packets = 0;
    for (auto _ : state) {
        // A new extractor for each iteration. The SFDU and UMS flags are not both set, and plain
        // framing leaves both false.
        auto extractor =
            PacketStreamExtractor::make(InstrumentType::ruma, framing == sfdu, framing == ums, false, nullptr, workers);
        const int64_t start = extractor->startPosition(path, 0, {});
        // The callbacks hold ended and count by reference, so the iteration must not end before
        // the extractor is done with them. The future tells that the stream has completed, and the
        // loop on isRunning() then waits for the extractor itself to stop.
        std::promise<void> ended;
        int64_t count = 0;
        auto reading = extractor->read(PacketSubscriber{[&count](const PacketPointer&) { ++count; },
                                                        [&ended](const Support::Completion&) { ended.set_value(); }},
                                       path, 0, start);
        ended.get_future().wait();
        while (extractor->isRunning()) std::this_thread::yield();
        packets = count;
    }
    // A run that stopped early would look fast, so its figures count only if the last iteration
    // delivered as many packets as were written.
    if (packets != fixtures().packets[framing]) state.SkipWithError("not every packet was extracted");
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peakMB"] = peakMemoryMB();
    std::string label = framingName(framing);
    label.append(workers == 1 ? ", one worker" : ", all workers");
    state.SetLabel(label);
}

// The framing layer alone: CCSDS packets read in place through their framing,
// as the extractor reads them, without typed packets, numbering or the worker thread.
void BM_FramingOnly(benchmark::State& state) {
    const int framing = static_cast<int>(state.range(0));
    const auto& path = fixtures().paths[framing];
    int64_t packets = 0;
    for (auto _ : state) {
        auto stream = Support::InputStream::file(path);
        stream->open();
        int64_t count = 0;
        SFDU record;
        while (stream->hasBytesAvailable()) {
            std::optional<CCSDS> packet;
            if (framing == sfdu) {
                packet = record.readInPlace(*stream);
            } else {
                uint8_t prefix[4];
                // In the UMS file four bytes stand before each packet. They are taken off the
                // stream here, and their number is passed on to readInPlace; a prefix cut short
                // ends the loop.
                if (framing == ums && stream->read(prefix, 4) != 4) break;
                packet = CCSDS::readInPlace(*stream, framing == ums ? 4 : 0);
            }
            // No packet also ends the loop, whether at the end of the file or earlier; the
            // comparison of counts after the timing tells the two apart.
            if (!packet) break;
            benchmark::DoNotOptimize(packet->data().data());
            ++count;
        }
        packets = count;
    }
    if (packets != fixtures().packets[framing]) state.SkipWithError("not every packet was framed");
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(framingName(framing));
}

// Typed packets alone: the records of the plain file's packets, made from
// the file's bytes in memory on one thread in batches of a chunk's packets,
// as a pipeline worker makes and lets them go, without reading or delivery.
void BM_RecordsOnly(benchmark::State& state) {
    const auto& path = fixtures().paths[plain];
    // At most the first 32 MiB of the file, read before the timing starts. The cut can fall inside
    // a packet, which the loop below allows for.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(std::min<int64_t>(fileSize(path), 32LL << 20)));
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto extractor = PacketStreamExtractor::make(InstrumentType::ruma, false, false, false);
    std::vector<PacketPointer> batch;
    int64_t packets = 0;
    for (auto _ : state) {
        RecordArena arena;
        // Declared after the arena, so it is destroyed before it.
        const RecordArena::InUse use(arena);
        std::size_t offset = 0;
        packets = 0;
        // Six bytes are the CCSDS primary header, the least needed to read the length. offset
        // never passes the end of bytes, so the unsigned subtraction cannot wrap.
        while (bytes.size() - offset >= 6) {
            // Bytes 4 and 5 hold, high byte first, the length of the data after the header minus
            // one, so the whole packet is 6 + 1 + that value. With 0x00 and 0xC1 the field is 193
            // and the packet 200 bytes.
            const std::size_t size = 7 + (std::size_t(bytes[offset + 4]) << 8 | bytes[offset + 5]);
            // The last packet may be cut off by the 32 MiB limit; it is left out.
            if (size > bytes.size() - offset) break;
            const auto ccsds = CCSDS::inPlace({bytes.data() + offset, size}, static_cast<int64_t>(size));
            batch.push_back(extractor->extractPacket(*ccsds));
            offset += size;
            ++packets;
            // The batch is emptied before the arena restarts, so that no packet is still held when
            // its memory may be used again.
            if (batch.size() == 1300) {
                batch.clear();
                arena.restart();
            }
        }
        // The batch lives outside the timed loop and the arena inside it, so the packets left over
        // have to go before the arena does.
        batch.clear();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsIterationInvariantRate);
}

// The extractor front end alone, keeping packets and events as an import does.
void BM_ExtractorFrontEnd(benchmark::State& state) {
    const auto& path = fixtures().paths[plain];
    int64_t packets = 0;
    for (auto _ : state) {
        auto extractor = std::make_unique<Extractor>(InstrumentType::ruma);
        auto future = extractor->extract(path, 0, {}, false, false, false, [](const std::string&) {});
        auto result = future.get();
        packets = static_cast<int64_t>(result.packets.size());
        // Joined before the timing is paused, so that the extractor's winding down counts as part
        // of the read.
        extractor->join();
        // Letting the packets go is no part of the read.
        state.PauseTiming();
        result = {};
        extractor.reset();
        state.ResumeTiming();
    }
    if (packets != fixtures().packets[plain]) state.SkipWithError("not every packet was extracted");
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["peakMB"] = peakMemoryMB();
}

// The import run on the same file: the set-up checked against a stored
// definition, the extractor started by the view model, its report lines and
// progress and the result handed to the owner's thread (here, this thread).
void BM_ImportRun(benchmark::State& state) {
    const auto& path = fixtures().paths[plain];
    auto database = std::make_shared<Support::MockAppDataBase>();
    database->databaseValue = std::make_shared<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The tables must exist before the definition is stored, and the definition must be stored
    // before the import looks it up through the reference database. All of this happens once,
    // outside the timing.
    Instruments::createSpectrometerTables(*database);
    auto definition = Instruments::Spectrometer::make();
    definition->family.write("RUMA");
    definition->version.write(1);
    definition->dynodesDefinition.write(std::vector<Instruments::GainStageDefinition>(3));
    definition->auxiliaryDefinitions.write(std::vector<Instruments::WaveformDefinition>(3));
    Instruments::upsertSpectrometer(*database, definition);
    Instruments::Spectrometer::setReferenceDatabase(database);

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    // Stands in for the event loop of the owner's thread: any thread may queue a task, and the
    // loop below runs them on this one. The notification comes after the lock is released, so the
    // woken thread does not run straight into a held mutex.
    auto dispatch = [&](std::function<void()> task) {
        {
            std::scoped_lock lock(mutex);
            tasks.push_back(std::move(task));
        }
        ready.notify_one();
    };
    int64_t packets = 0;
    for (auto _ : state) {
        PacketHandler::PacketImportSetup setup;
        setup.instrument = InstrumentType::ruma;
        auto model = PacketHandler::PacketImportViewModel::make(setup, {}, {}, {}, {}, dispatch);
        model->setSourceFile(path);
        bool done = false;
        // done and packets have no lock of their own; they rely on this callback being run as one
        // of the dispatched tasks, on the thread that reads them.
        model->startImport([&](const PacketHandler::PacketImportViewModel::Result& result) {
            packets = static_cast<int64_t>(result.packets.size());
            done = true;
        });
        // Runs tasks until the result has arrived. An import that never reported back would leave
        // this waiting forever.
        while (!done) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                // The condition covers both a wake-up without cause and a task queued before the
                // wait began, whose notification is already gone.
                ready.wait(lock, [&] { return !tasks.empty(); });
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // Run after the lock is released: a task that dispatches another one would otherwise
            // deadlock on the same mutex.
            task();
        }
        model->join();
        state.PauseTiming();
        model.reset();
        {
            std::scoped_lock lock(mutex);
            // Tasks still queued after the result are dropped, not run: they could refer to the
            // model or to the done flag of an iteration that is over. The join above comes first,
            // so the import's threads are finished by then.
            tasks.clear();
        }
        state.ResumeTiming();
    }
    // The reference database is shared by the whole program, so it is taken back here and this
    // benchmark's own database does not linger in it.
    Instruments::Spectrometer::setReferenceDatabase(nullptr);
    if (packets != fixtures().packets[plain]) state.SkipWithError("not every packet was imported");
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["peakMB"] = peakMemoryMB();
}

} // namespace

// Every measurement is repeated, and the repetitions of all of them run in a
// random interleaving (see `main`), so that a baseline and what is compared
// with it see the same machine (other programs' load, the page cache) rather
// than one stretch of it each; the median repetition stands for each.
BENCHMARK(BM_ReadOnly)->Arg(plain)->Arg(ums)->Arg(sfdu)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FramingOnly)->Arg(plain)->Arg(ums)->Arg(sfdu)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_RecordsOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
// Three framings times two worker settings make six runs; the first argument is the framing, the
// second the workers.
BENCHMARK(BM_Extract)
    ->ArgsProduct({{plain, ums, sfdu}, {1, PacketStreamExtractor::allWorkers}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_ExtractorFrontEnd)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ImportRun)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv) {
    // Set before any extractor starts, so that messages below a warning neither clutter the output
    // nor cost time in the runs.
    ShardmillLogger::logger()->set_level(spdlog::level::warn);
    // Interleaved unless the command line says otherwise (a later flag wins).
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    // Placed right after the program's name and so ahead of the caller's own flags. Only a pointer
    // is stored, so the string must live as long as the arguments are in use.
    arguments.insert(arguments.begin() + 1, interleaving.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    fixtures();
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int framing : {plain, ums, sfdu}) {
        // Run names carry their arguments between slashes: "BM_Extract/1/1/" is UMS with one
        // worker. The closing slash marks the end of the number, so that 1 is not taken for the
        // start of a longer one.
        const std::string arg = "/" + std::to_string(framing) + "/";
        const double read = reporter.counter("BM_ReadOnly" + arg, "bytes_per_second");
        const double one = reporter.counter("BM_Extract" + arg + "1/", "bytes_per_second");
        const double all =
            reporter.counter("BM_Extract" + arg + std::to_string(PacketStreamExtractor::allWorkers) + "/",
                             "bytes_per_second");
        const double framed = reporter.counter("BM_FramingOnly" + arg, "bytes_per_second");
        // Without the plain read there is no baseline to divide by, so a framing left out by a
        // filter prints nothing.
        if (read <= 0) continue;
        std::printf("%-5s on %.0f MB, plain file read %.0f MB/s:\n", framingName(framing),
                    static_cast<double>(fileSize(fixtures().paths[framing])) / 1e6, read / 1e6);
        if (one > 0)
            std::printf("      extraction, one worker:  %6.0f MB/s, %.3f of the read (goal 0.3)\n", one / 1e6,
                        one / read);
        if (all > 0)
            std::printf("      extraction, all workers: %6.0f MB/s, %.3f of the read (goal 0.8)\n", all / 1e6,
                        all / read);
        if (framed > 0)
            std::printf("      framing alone:           %6.0f MB/s, %.3f of the read\n", framed / 1e6, framed / read);
        // Typed packets are made from the plain file only, so their cost is printed once, under
        // that framing. At 5 million packets a second, 1e9 / records gives 200 ns a packet.
        const double records = reporter.counter("BM_RecordsOnly", "packets/s");
        if (framing == plain && records > 0)
            std::printf("      typed packets alone:     %6.2f M packets/s, %.0f ns a packet on one thread\n",
                        records / 1e6, 1e9 / records);
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average: %.2f, %.2f, %.2f\n", load[0], load[1], load[2]);
    std::printf("peak memory of the whole run: %.0f MB (the fixtures' write buffers and the 32 MB the typed packets "
                "are made from included)\n",
                peakMemoryMB());
    // Both rates are for the same file, so their quotient is the share of the extractor's speed
    // that the import keeps: 950 MB/s against 1000 MB/s gives 0.95.
    const double bare = reporter.counter("BM_ExtractorFrontEnd", "bytes_per_second");
    const double run = reporter.counter("BM_ImportRun", "bytes_per_second");
    if (bare > 0 && run > 0)
        std::printf("import run: %.0f MB/s, %.3f of the bare extractor front end (%.0f MB/s; goal 0.95)\n", run / 1e6,
                    run / bare, bare / 1e6);
    benchmark::Shutdown();
    return 0;
}
