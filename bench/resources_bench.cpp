// Fetching and installing the application's reference database over HTTPS
// on the loopback interface, beside a bare libcurl download of the same file
// with the same TLS settings (the baseline): the fetch adds the digest, the
// file moves and the installation. Prints the fetch's share of the bare
// download's throughput.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "BenchReporter.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/database/AppInfo.hpp"
#include "app/resources/FetchResourcesViewModel.hpp"

namespace fs = std::filesystem;

namespace {

// A fixture built once, on the first benchmark's first call, makes a certificate, pseudo-random
// content and an HTTPS server running on its own thread. Both benchmarks then ask that server for
// the same bytes: one through a plain curl handle writing to a scratch file, the other through
// FetchResourcesViewModel after the installed database has been removed. main reads both times
// back by benchmark name and divides bare seconds by fetch seconds, which is the throughput ratio
// because both transfer the same number of bytes.
constexpr size_t fileSize = size_t(256) << 20;

// SHA-256 gives 32 bytes, so the text has 64 lowercase digits; a byte of 10 becomes "0a", since
// the zero padding keeps two digits per byte.
std::string hexDigest(const std::string& data) {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), bytes, &length, EVP_sha256(), nullptr);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// The server, the served file and the directories of the whole run.
struct Fixture {
    fs::path root = fs::temp_directory_path() / ("corvale-resources-bench-" + Support::UUID().uuidString());
    std::string content;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;

    Fixture() {
        fs::create_directories(root / "tmp");
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                    (root / "key.pem").string() + "' -out '" + (root / "cert.pem").string() +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) std::abort();
        content.resize(fileSize);
        // The xorshift state must not be zero, or it would stay zero for good. The fixed seed
        // gives the same content in each run.
        uint64_t state = 0x9E3779B97F4A7C15ull;
        // Eight bytes are written per step, so fileSize must stay a multiple of 8, or the last
        // memcpy would run past the end.
        for (size_t i = 0; i < fileSize; i += 8) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            std::memcpy(content.data() + i, &state, 8);
        }
        const std::string list = nlohmann::json(std::vector<std::string>{"reference.sqlite"}).dump();
        const std::string manifest = nlohmann::json({{"reference.sqlite", hexDigest(content)}}).dump();
        server = std::make_unique<httplib::SSLServer>((root / "cert.pem").c_str(), (root / "key.pem").c_str());
        // The list and manifest handlers hold copies, because these local strings end with the
        // constructor while the server goes on answering.
        server->Get("/SpectrumResources/files.json",
                    [list](const httplib::Request&, httplib::Response& r) { r.set_content(list, "application/json"); });
        server->Get("/SpectrumResources/manifest.json", [manifest](const httplib::Request&, httplib::Response& r) {
            r.set_content(manifest, "application/json");
        });
        server->Get("/SpectrumResources/reference.sqlite", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(content.size(), "application/octet-stream",
                                   [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                       // Each call hands over at most 1 MiB, and the server calls
                                       // again with a higher offset until the whole length is
                                       // sent: 256 calls for 256 MiB.
                                       sink.write(content.data() + offset, std::min<size_t>(length, 1 << 20));
                                       return true;
                                   });
        });
        // Binding comes before the thread starts, so host() has the chosen port as soon as the
        // constructor is done.
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        // Set before setUp() so that it is in the environment when that runs; the final 1 replaces
        // an inherited value.
        setenv("CORVALE_HOME", (root / "Support").c_str(), 1);
        Corvale::AppInfo::setUp();
    }
    // stop() makes the listening call return, without which join() would wait forever. The files
    // go last, once nothing is being served.
    ~Fixture() {
        server->stop();
        thread.join();
        fs::remove_all(root);
    }
    std::string host() const { return "https://127.0.0.1:" + std::to_string(port) + "/SpectrumResources"; }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// curl passes an element size of 1, so the third argument is the byte count. A short fwrite
// returns less than that, which makes curl_easy_perform fail.
size_t writeFile(char* data, size_t, size_t size, void* file) { return std::fwrite(data, 1, size, (std::FILE*)file); }

void BM_BareCurlDownload(benchmark::State& state) {
    auto& f = fixture();
    const fs::path target = f.root / "bare.bin";
    for (auto _ : state) {
        std::FILE* out = std::fopen(target.c_str(), "wb");
        // A new handle per iteration keeps connecting and the TLS handshake inside the measured
        // time.
        CURL* curl = curl_easy_init();
        const std::string url = f.host() + "/reference.sqlite";
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CAINFO, (f.root / "cert.pem").c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("bare download failed");
        curl_easy_cleanup(curl);
        std::fclose(out);
        fs::remove(target);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileSize));
}

void BM_FetchAndInstall(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // Each installation starts without the previous iteration's database. The fixture must
        // exist by now, as its constructor runs AppInfo::setUp().
        fs::remove(*Corvale::AppInfo::databaseURL());
        Corvale::AppResources resources;
        resources.resourcesHost = f.host();
        resources.resourcesCAFile = f.root / "cert.pem";
        Corvale::FetchResourcesViewModel model(resources, f.root / "tmp");
        model.setRestartHandler([] {});
        state.ResumeTiming();
        model.fetch();
        // The outcome is read directly after fetch(), and on failure the model's action text
        // becomes the error shown.
        if (!model.state().fetchedRessources) state.SkipWithError(model.state().action.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileSize));
}

} // namespace

// Wall time is used because the server works on another thread, whose CPU time would not be
// counted.
BENCHMARK(BM_BareCurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(BM_FetchAndInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.seconds("BM_BareCurlDownload");
    const auto fetch = reporter.seconds("BM_FetchAndInstall");
    // A benchmark filter can leave either result absent, and then no ratio is printed. Bare 400 ms
    // against fetch 500 ms gives 0.80.
    if (bare && fetch && *fetch > 0)
        std::printf("Fetch and install reach %.2f of the bare libcurl download's throughput (%.0f vs %.0f ms for "
                    "256 MB; goal 0.80)\n",
                    *bare / *fetch, *fetch * 1e3, *bare * 1e3);
    benchmark::Shutdown();
    return 0;
}
