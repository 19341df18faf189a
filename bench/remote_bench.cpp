// Packet upload and download as the remote-database client does them: 10,000
// packet records with 1 KiB of telemetry each, compressed and encoded as one
// JSON array, and read back and decompressed, per compression algorithm. The
// baseline is a plain parse of the same JSON text with nlohmann-json; the
// program prints each run's time as a multiple of it.
//
// Over loopback, against the tests' server on a private keyring: the upload
// of a project of 100,000 packets (records built, then sent 16 at a time)
// beside a bare libcurl multi loop posting the same bodies 16 at a time, and
// the query of 100,000 records (count, then 400 pages) beside fetching the
// same pages with a bare libcurl loop and parsing them with nlohmann-json.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <curl/curl.h>

#include "BenchReporter.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "PrivateKeyring.hpp"
#include "StorePackets.hpp"
#include "TestServer.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/halden/HaldenQueryViewModel.hpp"
#include "app/halden/HaldenRequestBuilder+Account.hpp"
#include "app/halden/HaldenUploadViewModel.hpp"
#include "app/project/Project.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "remote-client/keychain/AccountData+Keychain.hpp"
#include "remote-client/query/QueryRoute.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "remote-model/HaldenPacketDTO.hpp"
#include "remote-model/PayloadCodec.hpp"

using namespace HaldenModels;

namespace {

// The size of the JSON benchmarks alone. The loopback benchmarks count with remoteCount, and
// queryPages() reuses these records in turn to reach it.
constexpr size_t packetCount = 10000;

// Telemetry-like payloads: slowly varying 16-bit samples with noise.
const std::vector<std::vector<uint8_t>>& payloads() {
    static const auto data = [] {
        // The fixed seed yields the same payloads in every run, so that compressed sizes and times
        // can be compared between runs.
        std::mt19937 random(11);
        std::vector<std::vector<uint8_t>> result(packetCount, std::vector<uint8_t>(1024));
        for (auto& payload : result) {
            int level = int(random() % 4096);
            for (size_t i = 0; i + 1 < payload.size(); i += 2) {
                // Each sample moves by -4 to 4 from the one before, so neighbours mostly share
                // their high byte and the compressors find something to shorten.
                level += int(random() % 9) - 4;
                // High byte first: a level of 4096 (0x1000) is stored as 0x10, 0x00. A level that
                // drifts below zero wraps into 16 bits, so -1 becomes 0xFF, 0xFF.
                payload[i] = uint8_t(level >> 8);
                payload[i + 1] = uint8_t(level);
            }
        }
        return result;
    }();
    return data;
}

// Compresses every payload anew on each call. BM_EncodeCompress relies on this to time the
// compression, while the other callers call it outside their timed loops.
std::vector<HaldenPacketDTO> records(CompressionAlgorithm algorithm) {
    std::vector<HaldenPacketDTO> list;
    list.reserve(packetCount);
    int64_t count = 0;
    for (const auto& payload : payloads()) {
        HaldenPacketDTO record;
        record.id = Support::UUID();
        record.instrumentID = Support::UUID::nil();
        record.apid = 1424;
        // The increment happens here, so the two times below use the raised value: the first
        // record has sequence count 0 and a generation time of 7.5e8 + 1.
        record.sequenceCount = count++;
        record.sequenceFlag = CCSDSSequenceFlag::unsegmented;
        // The length before compression, whatever the algorithm makes of the payload.
        record.length = int64_t(payload.size());
        record.packetGenerationTime = 7.5e8 + double(count);
        record.packetGenerationUTCTime = Support::Date::fromTimeIntervalSince1970(1.7e9 + double(count));
        record.data = compress(algorithm, payload);
        record.compression = algorithm;
        record.isScienceData = true;
        list.push_back(std::move(record));
    }
    return list;
}

Support::JSONEncoder encoder() {
    Support::JSONEncoder e;
    // BM_DecodeDecompress sets the same strategy on its decoder. The two must agree, or the dates
    // would be read in another unit than they were written in.
    e.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return e;
}

// The benchmarks' arguments and the loop in reportRatios() are positions in this list. An added
// algorithm also needs a wider DenseRange and a higher loop limit there.
constexpr CompressionAlgorithm algorithms[] = {CompressionAlgorithm::none, CompressionAlgorithm::zlib,
                                               CompressionAlgorithm::lz4, CompressionAlgorithm::lzma};

const std::string& uploadedText(CompressionAlgorithm algorithm) {
    // Indexed by the algorithm's raw value, not by its position in the list above, so the raw
    // values must stay below 5.
    static std::string texts[5];
    auto& text = texts[size_t(Support::rawValue(algorithm))];
    // An empty string marks a text not yet made. Even an empty JSON array has two characters, so a
    // finished text is never built twice.
    if (text.empty()) text = encoder().encode(records(algorithm));
    return text;
}

void report(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    // This kind of counter multiplies the value by the iterations and divides by the time. It
    // therefore takes the records of one iteration, while the bytes above need the total.
    state.counters["records/s"] =
        benchmark::Counter(double(packetCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainJSONParse(benchmark::State& state) {
    // Fetched before the loop, so that building the text on first use is not counted as parsing.
    const auto& text = uploadedText(algorithms[state.range(0)]);
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value.size());
    }
    report(state, text.size());
}

void BM_EncodeCompress(benchmark::State& state) {
    const auto algorithm = algorithms[state.range(0)];
    size_t bytes = 0;
    for (auto _ : state) {
        // Building the records, compressing and encoding are all timed together. The text's size
        // is kept from the last round for the throughput.
        const auto text = encoder().encode(records(algorithm));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    report(state, bytes);
    state.SetLabel(std::string(description(algorithm)));
}

void BM_DecodeDecompress(benchmark::State& state) {
    const auto algorithm = algorithms[state.range(0)];
    const auto& text = uploadedText(algorithm);
    Support::JSONDecoder decoder;
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    for (auto _ : state) {
        const auto list = decoder.decode<std::vector<HaldenPacketDTO>>(text);
        size_t total = 0;
        // Each record names its own algorithm, as a client reading it would find it. The summed
        // sizes give every decompressed payload a use, so that the work cannot be dropped as
        // unneeded.
        for (const auto& record : list)
            total += decompress(record.compression, record.data)->size();
        benchmark::DoNotOptimize(total);
    }
    report(state, text.size());
    state.SetLabel(std::string(description(algorithm)));
}

// ---- Over loopback ----

constexpr size_t remoteCount = 100000;

// The server, an account on it with its password in the private keyring,
// and the hub over settings in memory.
struct Loopback {
    // Members are destroyed in reverse order, so the hub goes before the settings it was built
    // from, and the server goes last.
    HaldenQueryTests::TestServer server;
    std::shared_ptr<Corvale::MemorySettingsStore> store = std::make_shared<Corvale::MemorySettingsStore>();
    Corvale::PreferenceManager settings{store};
    std::shared_ptr<HaldenQuery::AccountData> account;
    std::unique_ptr<Corvale::AppHalden> hub;
    std::string token;

    Loopback() {
        server.insertDelayMicroseconds = 0;
        server.setInsertAnswers({});
        // The steps build on each other: the account takes its port from the server, the password
        // and settings are stored before the hub is made, and the token is requested last.
        account = HaldenQuery::AccountData::make(Support::UUID(), server.user, "127.0.0.1", server.port());
        HaldenUI::setPassword(*account, server.password);
        settings.set(Corvale::Preferences::accounts, std::vector{account});
        settings.set(Corvale::Preferences::currentAccount, std::optional(account->id()));
        hub = std::make_unique<Corvale::AppHalden>(settings);
        // The token is taken without a test, so every loopback benchmark depends on this sign-in
        // succeeding.
        token = *hub->accessToken(account).token;
    }
    // Takes back the password that the constructor stored. For the shared object this happens at
    // program exit.
    ~Loopback() { HaldenUI::deletePassword(*account); }
    static Loopback& shared() {
        // The server is set up on first use, so a run filtered to the JSON benchmarks never
        // creates one.
        static Loopback loopback;
        return loopback;
    }
};

std::shared_ptr<Corvale::Project> uploadProject() {
    // One project serves the bare loop and both upload benchmarks, so they all work from the same
    // packets.
    static const auto project = [] {
        auto made = std::make_shared<Corvale::Project>();
        made->datasetIdentifier.write(7);
        made->instrumentClockEpoch.write(Support::Date::fromTimeIntervalSince1970(1.6e9));
        auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
        std::vector<Shardmill::PacketPointer> packets;
        packets.reserve(remoteCount);
        // The masked count starts again at 0 with packet 16384 and so repeats within the 100,000
        // packets, while 1000 + i stays distinct.
        for (size_t i = 0; i < remoteCount; ++i)
            packets.push_back(StorePackets::tavo(Shardmill::TavoPacketType::status,
                                                 {uint32_t(1000 + i), 0, uint16_t(i & 0x3FFF)}));
        store->setPackets(std::move(packets));
        made->packetData.write(store);
        return made;
    }();
    return project;
}

// The request bodies the upload sends, built once.
const std::vector<std::string>& uploadBodies() {
    static const auto bodies = [] {
        auto& loop = Loopback::shared();
        // The bodies come from the application's own model and request builder, so the bare loop
        // posts what the client would. All of them stay in memory until exit.
        Corvale::HaldenUploadViewModel model(uploadProject(), loop.settings, *loop.hub);
        model.updateDataSetIdentifier();
        std::vector<std::string> list;
        list.reserve(remoteCount);
        auto builder = Corvale::requestBuilder(loop.account);
        builder.token(loop.token);
        for (const auto& record : model.records()) {
            // The builder keeps the token and takes a new content for each record. The body is
            // copied into the list because the request lasts for one round only.
            builder.content(record);
            const auto request = builder.request(HaldenQuery::QueryRoute::insertPacket);
            list.emplace_back(request.body->begin(), request.body->end());
        }
        return list;
    }();
    return bodies;
}

// libcurl takes any other result than the full byte count as a write error and ends the transfer.
// Without a callback it would print the answers to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_UploadBareLibcurl(benchmark::State& state) {
    auto& loop = Loopback::shared();
    const auto& bodies = uploadBodies();
    const std::string url = "http://127.0.0.1:" + std::to_string(loop.server.port()) +
                            HaldenQuery::path(HaldenQuery::QueryRoute::insertPacket,
                                              HaldenQuery::HaldenQueryDatabase::haldenDB);
    // libcurl does not copy this list, so it must live until the last transfer has ended. It is
    // freed after the loop.
    curl_slist* headers = curl_slist_append(nullptr, "content-type: application/json");
    headers = curl_slist_append(headers, ("authorization: Bearer " + loop.token).c_str());
    headers = curl_slist_append(headers, "Expect:"); // as the client: no wait for 100 Continue
    for (auto _ : state) {
        // Connections are kept by the multi handle, so a new one per iteration makes each run open
        // its own.
        CURLM* multi = curl_multi_init();
        // Finished handles wait here for their next body. A new one is created only when none is
        // idle and fewer than 16 are running, so there are never more than 16.
        std::vector<CURL*> idle;
        size_t next = 0, done = 0, running = 0;
        // Fills the free places up to 16 transfers, or until no bodies are left. It runs once at
        // the start and again after each round of finished transfers.
        auto start = [&] {
            while (running < 16 && next < bodies.size()) {
                CURL* easy = idle.empty() ? curl_easy_init() : idle.back();
                if (!idle.empty()) idle.pop_back();
                curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
                // libcurl keeps only the pointer, which is valid because the bodies live until
                // exit. The explicit size below spares it from searching for a terminating zero.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bodies[next].data());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodies[next].size()));
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
                curl_multi_add_handle(multi, easy);
                ++next;
                ++running;
            }
        };
        start();
        while (done < bodies.size()) {
            int still = 0;
            curl_multi_perform(multi, &still);
            int left = 0;
            // One call to curl_multi_perform can finish several transfers, so the messages are
            // read until none is left before new ones start.
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                curl_multi_remove_handle(multi, message->easy_handle);
                idle.push_back(message->easy_handle);
                --running;
                ++done;
            }
            start();
            // Sleeps until a socket is ready, at most 50 ms, instead of spinning. With nothing
            // running after start(), every body is done and the loop ends.
            if (running) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        }
        // Every handle is idle by now and already removed from the multi handle, which can
        // therefore be cleaned up last.
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }
    curl_slist_free_all(headers);
    state.counters["packets/s"] = benchmark::Counter(double(remoteCount), benchmark::Counter::kIsIterationInvariantRate);
}

// The whole upload: records built and compressed, then sent.
void BM_Upload(benchmark::State& state) {
    auto& loop = Loopback::shared();
    uploadBodies(); // the same warm-up as the bare loop's
    for (auto _ : state) {
        // A new model in each iteration keeps the building of the records inside the timed part,
        // unlike in BM_UploadSend.
        Corvale::HaldenUploadViewModel model(uploadProject(), loop.settings, *loop.hub);
        // Without this, a pause at the end of each upload would count as upload time.
        model.setFinishPause(std::chrono::milliseconds(0));
        model.updateDataSetIdentifier();
        model.upload();
    }
    state.counters["packets/s"] = benchmark::Counter(double(remoteCount), benchmark::Counter::kIsIterationInvariantRate);
}

// The sending alone, records built before the clock runs.
void BM_UploadSend(benchmark::State& state) {
    auto& loop = Loopback::shared();
    Corvale::HaldenUploadViewModel model(uploadProject(), loop.settings, *loop.hub);
    model.setFinishPause(std::chrono::milliseconds(0));
    model.updateDataSetIdentifier();
    // Subtracting this benchmark's time from BM_Upload's gives a rough idea of what building the
    // records costs.
    const auto records = model.records();
    for (auto _ : state) model.send(records);
    state.counters["packets/s"] = benchmark::Counter(double(remoteCount), benchmark::Counter::kIsIterationInvariantRate);
}

// 400 pages of 250 records with positions 1 to 100,000.
const std::vector<HaldenQueryTests::TestServer::Page>& queryPages() {
    static const auto pages = [] {
        std::vector<HaldenQueryTests::TestServer::Page> list;
        const auto& all = records(CompressionAlgorithm::zlib);
        for (size_t first = 0; first < remoteCount; first += 250) {
            std::vector<HaldenPacketDTO> page;
            for (size_t i = first; i < first + 250; ++i) {
                // A copy, because the 10,000 records serve ten times over and each use needs its
                // own position: index 10,000 takes record 0 again and gives it position 10,001.
                auto record = all[i % all.size()];
                record.orderedID = int64_t(i + 1);
                page.push_back(std::move(record));
            }
            // Each page is encoded beforehand as a complete answer with HTTP status 200, so the
            // server has no JSON to build during the timed part.
            list.push_back({200, encoder().encode(page)});
        }
        return list;
    }();
    return pages;
}

// libcurl may deliver one answer in several pieces, none ending in a zero, so each piece is
// appended by its length.
size_t collectText(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void BM_QueryBareLibcurl(benchmark::State& state) {
    auto& loop = Loopback::shared();
    const auto& pages = queryPages();
    auto builder = Corvale::requestBuilder(loop.account);
    HaldenQuery::HaldenQueryFilter filter;
    // The positions start at 1, so "greater than 0" covers every record.
    filter.constraints.push_back(HaldenQuery::HaldenQueryConstraint::make(
        HaldenQuery::HaldenQueryTable::packet, "orderedID", HaldenQuery::HaldenQueryOperator::greaterThan, "0"));
    builder.token(loop.token).filter(filter).page(1).per(250);
    // Built once: all 400 fetches use this same URL, and the differing content comes from the page
    // list given to the server.
    const auto request = builder.request(HaldenQuery::QueryRoute::queryPackets);
    curl_slist* headers = curl_slist_append(nullptr, ("authorization: Bearer " + loop.token).c_str());
    for (auto _ : state) {
        // The server gets its count and pages anew before each iteration, with the clock stopped.
        // BM_Query does the same, so both start alike.
        state.PauseTiming();
        loop.server.setPacketCount(200, std::to_string(remoteCount));
        loop.server.setPacketPages(pages);
        state.ResumeTiming();
        // One handle for all pages lets libcurl keep its connection open between them.
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        std::string body;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectText);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        size_t received = 0;
        for (size_t page = 0; page < pages.size(); ++page) {
            // collectText appends, so without clearing, the second page would follow the first and
            // the text would no longer be one JSON value.
            body.clear();
            curl_easy_perform(easy);
            // Parsing is part of the baseline. A full page adds 250, which makes 100,000 over the
            // 400 pages.
            received += nlohmann::json::parse(body).size();
        }
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(received);
    }
    curl_slist_free_all(headers);
    state.counters["records/s"] = benchmark::Counter(double(remoteCount), benchmark::Counter::kIsIterationInvariantRate);
}

// Count, then the pages by position into packet records.
void BM_Query(benchmark::State& state) {
    auto& loop = Loopback::shared();
    const auto& pages = queryPages();
    Corvale::HaldenQueryViewModel model(loop.settings, *loop.hub);
    for (auto _ : state) {
        state.PauseTiming();
        loop.server.setPacketCount(200, std::to_string(remoteCount));
        loop.server.setPacketPages(pages);
        state.ResumeTiming();
        const auto records = model.downloadPackets({});
        // A download that stopped early would look fast, so a wrong count turns the run into an
        // error instead of a result.
        if (records.size() != remoteCount) state.SkipWithError("not every record arrived");
    }
    state.counters["records/s"] = benchmark::Counter(double(remoteCount), benchmark::Counter::kIsIterationInvariantRate);
}

void reportLoopbackRatios(const Bench::BenchReporter& reporter) {
    const auto bare = reporter.seconds("BM_UploadBareLibcurl");
    // The slash separates BM_Upload from the two other benchmarks whose names begin the same way.
    for (const char* name : {"BM_Upload/", "BM_UploadSend"}) {
        const auto ours = reporter.seconds(name);
        // Throughput is the inverse of time, so the bare time is divided by ours: 8 s against 10 s
        // gives 0.80. Higher is better here, unlike in the query ratio below.
        if (bare && ours && *ours > 0)
            std::printf("%s reaches %.2f of the bare libcurl loop's throughput (goal >= 0.8; %.2f vs %.2f s)\n", name,
                        *bare / *ours, *ours, *bare);
    }
    const auto bareQuery = reporter.seconds("BM_QueryBareLibcurl");
    const auto query = reporter.seconds("BM_Query/");
    // Here our time is divided by the bare one, so lower is better: 13 s against 10 s gives 1.30.
    if (bareQuery && query && *bareQuery > 0)
        std::printf("BM_Query takes %.2f times fetching the same pages bare (goal <= 1.3; %.2f vs %.2f s)\n",
                    *query / *bareQuery, *query, *bareQuery);
}

void reportRatios(const Bench::BenchReporter& reporter) {
    // The position i selects both the benchmark argument in the name and the algorithm shown in
    // the output, so each algorithm is compared with the parse of its own text.
    for (int i = 0; i < 4; ++i) {
        const std::string suffix = "/" + std::to_string(i);
        const auto baseline = reporter.seconds("BM_PlainJSONParse" + suffix);
        if (!baseline || *baseline <= 0) continue;
        for (const char* name : {"BM_EncodeCompress", "BM_DecodeDecompress"})
            if (const auto seconds = reporter.seconds(name + suffix))
                std::printf("%s (%s) takes %.2f times a plain parse of the same JSON "
                            "(%.1f vs %.1f ms)\n",
                            name, std::string(description(algorithms[i])).c_str(), *seconds / *baseline, *seconds * 1e3,
                            *baseline * 1e3);
    }
}

} // namespace

// DenseRange includes both ends, so 0 to 3 gives one run for each of the four algorithms.
BENCHMARK(BM_PlainJSONParse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeCompress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDecompress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// One iteration already moves all 100,000 packets, and three repetitions show the spread. Real
// time is used because much of the work is waiting on sockets, which CPU time would leave out.
BENCHMARK(BM_UploadBareLibcurl)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Upload)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadSend)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryBareLibcurl)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Query)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios can only be formed after all runs have ended, because each needs the times of two
    // benchmarks.
    reportRatios(reporter);
    reportLoopbackRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
