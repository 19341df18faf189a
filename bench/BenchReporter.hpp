#pragma once
// The console reporter of the benchmark programs. Besides printing, it keeps
// what every run measured, so that a program can print its ratio to its
// baseline at the end: the counters and the real time per iteration, under
// the benchmark's full name ("BM_Extract/0/iterations:3/real_time"). With
// repetitions the median stands for the benchmark.
//
//   Bench::BenchReporter reporter;
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   const double ours = reporter.counter("BM_Decode", "samples/s");

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

class BenchReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = median ? run.run_name.str() : run.benchmark_name();
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            Measurement& measured = measurements_[name];
            measured.seconds = run.GetAdjustedRealTime() * timeUnitSeconds(run.time_unit);
            for (const auto& [key, value] : run.counters) measured.counters[key] = value.value;
        }
    }

    // The counter of the first benchmark whose name starts with `prefix`; 0
    // when no such benchmark ran or it has no such counter.
    double counter(std::string_view prefix, const std::string& counter) const {
        const auto* measured = find(prefix);
        if (!measured) return 0;
        const auto value = measured->counters.find(counter);
        return value == measured->counters.end() ? 0 : value->second;
    }

    // The real time per iteration of the first benchmark whose name starts
    // with `prefix`, in seconds; none when no such benchmark ran.
    std::optional<double> seconds(std::string_view prefix) const {
        const auto* measured = find(prefix);
        if (!measured) return std::nullopt;
        return measured->seconds;
    }

private:
    struct Measurement {
        double seconds = 0;
        std::map<std::string, double> counters;
    };

    static double timeUnitSeconds(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        default: return 1;
        }
    }

    const Measurement* find(std::string_view prefix) const {
        for (auto it = measurements_.lower_bound(std::string(prefix)); it != measurements_.end(); ++it) {
            if (it->first.compare(0, prefix.size(), prefix) != 0) break;
            return &it->second;
        }
        return nullptr;
    }

    std::map<std::string, Measurement> measurements_;
    std::set<std::string> medians_;
};

} // namespace Bench
