// Packet upload and download as the remote-database client does them: 10,000
// packet records with 1 KiB of telemetry each, compressed and encoded as one
// JSON array, and read back and decompressed, per compression algorithm. The
// baseline is a plain parse of the same JSON text with nlohmann-json; the
// program prints each run's time as a multiple of it.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchReporter.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "remote-model/HaldenPacketDTO.hpp"
#include "remote-model/PayloadCodec.hpp"

using namespace HaldenModels;

namespace {

constexpr size_t packetCount = 10000;

// Telemetry-like payloads: slowly varying 16-bit samples with noise.
const std::vector<std::vector<uint8_t>>& payloads() {
    static const auto data = [] {
        std::mt19937 random(11);
        std::vector<std::vector<uint8_t>> result(packetCount, std::vector<uint8_t>(1024));
        for (auto& payload : result) {
            int level = int(random() % 4096);
            for (size_t i = 0; i + 1 < payload.size(); i += 2) {
                level += int(random() % 9) - 4;
                payload[i] = uint8_t(level >> 8);
                payload[i + 1] = uint8_t(level);
            }
        }
        return result;
    }();
    return data;
}

std::vector<HaldenPacketDTO> records(CompressionAlgorithm algorithm) {
    std::vector<HaldenPacketDTO> list;
    list.reserve(packetCount);
    int64_t count = 0;
    for (const auto& payload : payloads()) {
        HaldenPacketDTO record;
        record.id = Support::UUID();
        record.instrumentID = Support::UUID::nil();
        record.apid = 1424;
        record.sequenceCount = count++;
        record.sequenceFlag = CCSDSSequenceFlag::unsegmented;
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
    e.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return e;
}

constexpr CompressionAlgorithm algorithms[] = {CompressionAlgorithm::none, CompressionAlgorithm::zlib,
                                               CompressionAlgorithm::lz4, CompressionAlgorithm::lzma};

const std::string& uploadedText(CompressionAlgorithm algorithm) {
    static std::string texts[5];
    auto& text = texts[size_t(Support::rawValue(algorithm))];
    if (text.empty()) text = encoder().encode(records(algorithm));
    return text;
}

void report(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["records/s"] =
        benchmark::Counter(double(packetCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainJSONParse(benchmark::State& state) {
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
        for (const auto& record : list)
            total += decompress(record.compression, record.data)->size();
        benchmark::DoNotOptimize(total);
    }
    report(state, text.size());
    state.SetLabel(std::string(description(algorithm)));
}

void reportRatios(const Bench::BenchReporter& reporter) {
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

BENCHMARK(BM_PlainJSONParse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeCompress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDecompress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reportRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
