// Keyed coding speed: a JSON and a binary property-list round trip (encode,
// write, read, decode) of a list of packet-like records, beside
// nlohmann-json's own dump and parse of the same content as the baseline.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BenchReporter.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

namespace {

// The enumerators must stay numbered 0 to 2 without gaps, because records() casts i % 3 to this
// type.
enum class PacketKind { housekeeping, science, event };

} // namespace

// A specialization of a Support template cannot be declared inside the unnamed namespace, so that
// namespace is closed around it and reopened. It has to precede the first coding of a PacketKind.
// The baseline uses the table too: toJSON writes the raw text, such as "SCI", and fromJSON looks
// the enumerator up from it.
template <>
struct Support::EnumTable<PacketKind> {
    static constexpr std::array<Support::EnumEntry<PacketKind, std::string_view>, 3> entries{{
        {PacketKind::housekeeping, "HK", "housekeeping"},
        {PacketKind::science, "SCI", "science"},
        {PacketKind::event, "EVT", "event"},
    }};
};

namespace {

// A record the size of a decoded packet: ten fields of every common kind.
struct PacketRecord {
    Support::UUID id = Support::UUID::nil();
    Support::Date received;
    int64_t apid = 0;
    int64_t sequenceCount = 0;
    std::string name;
    PacketKind kind = PacketKind::science;
    bool crcValid = true;
    std::optional<double> temperature;
    uint16_t crc = 0;
    std::vector<double> values;

    // The keys must match those in decode letter for letter. A new field belongs in both, and in
    // toJSON and fromJSON as well, or the baseline no longer carries the same content.
    void encode(Support::Encoder& encoder) const {
        auto c = encoder.keyedContainer();
        c.encode("id", id);
        c.encode("received", received);
        c.encode("apid", apid);
        c.encode("sequenceCount", sequenceCount);
        c.encode("name", name);
        c.encode("kind", kind);
        c.encode("crcValid", crcValid);
        c.encode("temperature", temperature);
        c.encode("crc", crc);
        c.encode("values", values);
    }
    // Starts from a record with default members and fills them key by key, so the type needs no
    // constructor of its own for decoding.
    static PacketRecord decode(const Support::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        PacketRecord r;
        c.decode("id", r.id);
        c.decode("received", r.received);
        c.decode("apid", r.apid);
        c.decode("sequenceCount", r.sequenceCount);
        c.decode("name", r.name);
        c.decode("kind", r.kind);
        c.decode("crcValid", r.crcValid);
        c.decode("temperature", r.temperature);
        c.decode("crc", r.crc);
        c.decode("values", r.values);
        return r;
    }
};

// The list is made once, at the first call, and shared by the three benchmarks, which fetch it
// before their timed loops.
const std::vector<PacketRecord>& records() {
    static const std::vector<PacketRecord> list = [] {
        // The seed fixes the temperatures, checksums and values from run to run; the identifiers
        // are new each time.
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> uniform(-1000, 1000);
        std::vector<PacketRecord> out(2000);
        for (size_t i = 0; i < out.size(); ++i) {
            auto& r = out[i];
            r.id = Support::UUID();
            // Records lie an eighth of a second apart, a step that binary floating point holds
            // exactly: record 8 is at 700,000,001 s.
            r.received = Support::Date(7e8 + double(i) * 0.125);
            r.apid = int64_t(1400 + i % 16);
            r.sequenceCount = int64_t(i);
            r.name = "CDA_SCI_" + std::to_string(i % 97);
            r.kind = PacketKind(i % 3);
            // False for records 0, 11, 22 and so on, so both values occur.
            r.crcValid = i % 11 != 0;
            // Odd records get a temperature and even ones none, so the coders meet the optional
            // field in both states.
            if (i % 2) r.temperature = uniform(random);
            // The conversion keeps the low 16 bits of the random number; it is filler and not a
            // checksum of the record.
            r.crc = uint16_t(random());
            // Sixteen random doubles per record, 32,000 in the list, so converting numbers to and
            // from text is a large part of the JSON work.
            for (int v = 0; v < 16; ++v) r.values.push_back(uniform(random));
        }
        return out;
    }();
    return list;
}

// The baseline: the same content through nlohmann-json's own tree.
nlohmann::ordered_json toJSON(const PacketRecord& r) {
    // The ordered variant keeps the keys as inserted, which is the order of PacketRecord::encode.
    nlohmann::ordered_json j;
    j["id"] = r.id.uuidString();
    j["received"] = r.received.timeIntervalSinceReferenceDate();
    j["apid"] = r.apid;
    j["sequenceCount"] = r.sequenceCount;
    j["name"] = r.name;
    j["kind"] = std::string(Support::rawValue(r.kind));
    j["crcValid"] = r.crcValid;
    // An absent temperature leaves the key out, and fromJSON therefore searches for it, whereas
    // at() throws for a missing key.
    if (r.temperature) j["temperature"] = *r.temperature;
    j["crc"] = r.crc;
    j["values"] = r.values;
    return j;
}

PacketRecord fromJSON(const nlohmann::ordered_json& j) {
    PacketRecord r;
    r.id = *Support::UUID::parse(j.at("id").get_ref<const std::string&>());
    r.received = Support::Date(j.at("received").get<double>());
    r.apid = j.at("apid").get<int64_t>();
    r.sequenceCount = j.at("sequenceCount").get<int64_t>();
    r.name = j.at("name").get<std::string>();
    r.kind = *Support::fromRaw<PacketKind>(std::string_view(j.at("kind").get_ref<const std::string&>()));
    r.crcValid = j.at("crcValid").get<bool>();
    if (auto t = j.find("temperature"); t != j.end()) r.temperature = t->get<double>();
    r.crc = j.at("crc").get<uint16_t>();
    r.values = j.at("values").get<std::vector<double>>();
    return r;
}

void report(benchmark::State& state, size_t bytes, size_t count) {
    // The size of the encoded form times the iterations: a round trip counts its bytes once,
    // although they are both written and read.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    // The count is that of one iteration; this kind of counter multiplies it by the iterations
    // before dividing by the time. 2,000 records in 10 iterations lasting 1 s give 20,000
    // records/s.
    state.counters["records/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(bytes);
}

void BM_NlohmannJSONRoundTrip(benchmark::State& state) {
    const auto& list = records();
    size_t bytes = 0;
    for (auto _ : state) {
        // The baseline does the same four steps as the coders: build the tree, dump it, parse the
        // text, and turn the tree back into records.
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& r : list) array.push_back(toJSON(r));
        const std::string text = array.dump();
        const auto parsed = nlohmann::ordered_json::parse(text);
        std::vector<PacketRecord> back;
        back.reserve(parsed.size());
        for (const auto& j : parsed) back.push_back(fromJSON(j));
        bytes = text.size();
        benchmark::DoNotOptimize(back.data());
    }
    report(state, bytes, list.size());
}

void BM_CorvaleJSONRoundTrip(benchmark::State& state) {
    const auto& list = records();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = Support::JSONEncoder().encode(list);
        // Decodes to the record type and not just to a tree, as the baseline does through
        // fromJSON.
        auto back = Support::JSONDecoder().decode<std::vector<PacketRecord>>(text);
        bytes = text.size();
        benchmark::DoNotOptimize(back.data());
    }
    report(state, bytes, list.size());
}

void BM_CorvaleBinaryPlistRoundTrip(benchmark::State& state) {
    const auto& list = records();
    size_t bytes = 0;
    for (auto _ : state) {
        // The result is the encoded document, whose size is reported as bytes. Its format differs
        // from JSON, so records/s and not bytes/s is the figure to compare.
        const auto plist = Support::PropertyListEncoder().encode(list);
        auto back = Support::PropertyListDecoder().decode<std::vector<PacketRecord>>(plist);
        bytes = plist.size();
        benchmark::DoNotOptimize(back.data());
    }
    report(state, bytes, list.size());
}

void reportRatios(const Bench::BenchReporter& reporter) {
    const double baseline = reporter.counter("BM_NlohmannJSONRoundTrip", "records/s");
    // The counter is 0 when the baseline did not run, and dividing by it would give no meaningful
    // ratio.
    if (baseline <= 0) return;
    // These are rates, so a higher ratio is faster: 0.5 means half the baseline's records per
    // second. A benchmark that did not run has rate 0 and is passed over.
    for (const char* name : {"BM_CorvaleJSONRoundTrip", "BM_CorvaleBinaryPlistRoundTrip"})
        if (const double rate = reporter.counter(name, "records/s"); rate > 0)
            std::printf("%s runs at %.3f of nlohmann-json's round trip of the same records (%.3g vs %.3g records/s)\n",
                        name, rate / baseline, rate, baseline);
}

} // namespace

BENCHMARK(BM_NlohmannJSONRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorvaleJSONRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorvaleBinaryPlistRoundTrip)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, during which the reporter collects the counters read here.
    reportRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
