// The line shapes where every fit spends its time:
// - the profile of each built-in model on 10,000 times, beside a plain loop
//   of the closed-form Gaussian over the same times;
// - one line fitted under each noise model (Gaussian line with noise, 400
//   samples), beside MINPACK's lmdif on the same Gaussian problem;
// - line types found by identifier in the process-wide cache from 8 threads,
//   beside the same look-ups in a bare hash map under a shared lock.
// Prints each ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <cminpack.h>

#include "BenchReporter.hpp"
#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Chemistry/lines/LineType.hpp"

namespace {

using Chemistry::LineShapeModel;
using Chemistry::LineShapeNoiseModel;
using Kind = LineShapeModel::Kind;

constexpr size_t pointCount = 10'000;
constexpr double timeOfFlight = 10'000, amplitude = 0.05;

std::vector<double> times(size_t count, double step) {
    std::vector<double> t(count);
    for (size_t i = 0; i < count; ++i) t[i] = timeOfFlight - step * double(count) / 2 + step * double(i);
    return t;
}

std::vector<double> startValues(const LineShapeModel& model, const std::vector<double>& t) {
    std::vector<double> values;
    const auto infos = model.getParameterInfo(timeOfFlight, std::vector<double>{t.front(), t.back()}, amplitude);
    for (const auto& info : infos.value()) values.push_back(info->value());
    // A ringing of 0.1 per ns damped over 2 ns: a kernel of 400 samples.
    if (model.kind() == Kind::gsRinging) values[3] = 0.1, values[4] = 2;
    return values;
}

void profile(benchmark::State& state, LineShapeModel model) {
    const auto t = times(pointCount, 0.02);
    const auto p = startValues(model, t);
    for (auto _ : state) {
        auto y = model.profile(t, p);
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["points/s"] =
        benchmark::Counter(double(state.iterations() * pointCount), benchmark::Counter::kIsRate);
}

void plainGaussian(benchmark::State& state) {
    const auto t = times(pointCount, 0.02);
    const double sigma = 10;
    std::vector<double> y(pointCount);
    for (auto _ : state) {
        for (size_t i = 0; i < pointCount; ++i) {
            const double z = (t[i] - timeOfFlight) / sigma;
            y[i] = amplitude * std::exp(-0.5 * z * z);
        }
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["points/s"] =
        benchmark::Counter(double(state.iterations() * pointCount), benchmark::Counter::kIsRate);
}

// A Gaussian line with white noise, fixed seed.
struct Line {
    static constexpr double sigma = 12, noise = 0.002;
    std::vector<double> t = times(400, 0.25), y;
    Line() {
        std::mt19937 engine(7);
        std::normal_distribution<double> n(0, noise);
        for (double x : t) {
            const double z = (x - timeOfFlight - 3) / sigma;
            y.push_back(amplitude * std::exp(-0.5 * z * z) + n(engine));
        }
    }
};
const Line& line() {
    static const Line l;
    return l;
}

void fit(benchmark::State& state, LineShapeNoiseModel noise) {
    const LineShapeModel model(Kind::gs);
    const auto& data = line();
    for (auto _ : state) {
        const auto infos = *model.getParameterInfo(timeOfFlight, std::vector<double>{data.t.front(), data.t.back()},
                                                   amplitude);
        auto result = model.fit(data.t, data.y, noise, Line::noise, 1e4, infos, std::nullopt, false, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

int residuals(void* p, int m, int, const double* b, double* fvec, int) {
    const Line& data = *static_cast<const Line*>(p);
    for (int i = 0; i < m; ++i) {
        const double z = (data.t[i] - b[0]) / b[1];
        fvec[i] = (data.y[i] - b[2] * std::exp(-0.5 * z * z)) / Line::noise;
    }
    return 0;
}

void minpackFit(benchmark::State& state) {
    const auto& data = line();
    const int m = int(data.t.size()), n = 3;
    std::vector<double> b, fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    for (auto _ : state) {
        b = {timeOfFlight, 10, amplitude};
        int nfev = 0;
        const int info = lmdif(residuals, const_cast<Line*>(&data), m, n, b.data(), fvec.data(), 1e-10, 1e-10, 1e-10,
                               200 * (n + 1), 0, diag.data(), 1, 100, 0, &nfev, fjac.data(), m, ipvt.data(), qtf.data(),
                               wa1.data(), wa2.data(), wa3.data(), wa4.data());
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Cached line types, the same identifiers for both look-ups.
constexpr size_t cachedCount = 1000, lookUpsPerIteration = 1000;
std::vector<Support::UUID> cachedUUIDs;
std::unordered_map<Support::UUID, Chemistry::LineType> bareMap;
std::shared_mutex bareLock;

void fillCache() {
    for (size_t i = 0; i < cachedCount; ++i) {
        Chemistry::LineType t;
        t.shortName = "line " + std::to_string(i);
        t.save();
        cachedUUIDs.push_back(t.uuid);
        bareMap.emplace(t.uuid, t);
    }
}

void cacheLookUps(benchmark::State& state) {
    size_t found = 0, next = size_t(state.thread_index()) * 37;
    for (auto _ : state) {
        for (size_t i = 0; i < lookUpsPerIteration; ++i) {
            found += Chemistry::LineType::lineType(cachedUUIDs[next]).has_value();
            next = next + 1 == cachedCount ? 0 : next + 1;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["look-ups/s"] =
        benchmark::Counter(double(state.iterations() * lookUpsPerIteration), benchmark::Counter::kIsRate);
}

void bareMapLookUps(benchmark::State& state) {
    size_t found = 0, next = size_t(state.thread_index()) * 37;
    for (auto _ : state) {
        for (size_t i = 0; i < lookUpsPerIteration; ++i) {
            std::optional<Chemistry::LineType> copy;
            {
                std::shared_lock read(bareLock);
                const auto hit = bareMap.find(cachedUUIDs[next]);
                if (hit != bareMap.end()) copy = hit->second;
            }
            found += copy.has_value();
            next = next + 1 == cachedCount ? 0 : next + 1;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["look-ups/s"] =
        benchmark::Counter(double(state.iterations() * lookUpsPerIteration), benchmark::Counter::kIsRate);
}

std::string profileName(Kind kind) { return "LineShapeModel.profile/" + std::string(LineShapeModel::keyText(kind)) + "/10000"; }

} // namespace

int main(int argc, char** argv) {
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    std::vector<Kind> kinds;
    for (const auto& model : LineShapeModel::builtInModels())
        if (model.kind() != Kind::none) kinds.push_back(model.kind());
    for (Kind kind : kinds)
        benchmark::RegisterBenchmark(profileName(kind).c_str(), profile, LineShapeModel(kind))
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlainGaussianLoop", plainGaussian)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LineShapeModel.fit/gaussian", fit, LineShapeNoiseModel::gaussian)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LineShapeModel.fit/poisson", fit, LineShapeNoiseModel::poisson)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MinpackLmdif/gaussian", minpackFit)->Unit(benchmark::kMillisecond);
    fillCache();
    benchmark::RegisterBenchmark("LineType.lineType/cached", cacheLookUps)->Threads(8)->UseRealTime();
    benchmark::RegisterBenchmark("BareSharedMap/cached", bareMapLookUps)->Threads(8)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const std::string& ours, const std::string& baseline) {
        const auto a = reporter.seconds(ours), b = reporter.seconds(baseline);
        if (a && b) std::printf("%s / %s = %.2f\n", ours.c_str(), baseline.c_str(), *a / *b);
    };
    for (Kind kind : kinds) ratio(profileName(kind), "PlainGaussianLoop");
    ratio("LineShapeModel.fit/gaussian", "MinpackLmdif/gaussian");
    ratio("LineShapeModel.fit/poisson", "MinpackLmdif/gaussian");
    ratio("LineType.lineType/cached", "BareSharedMap/cached");
    benchmark::Shutdown();
    return 0;
}
