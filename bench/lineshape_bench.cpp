// The line shapes where every fit spends its time:
// - the profile of each built-in model on 10,000 times, beside a plain loop
//   of the closed-form Gaussian over the same times;
// - one line fitted under each noise model (Gaussian line with noise, 400
//   samples), beside MINPACK's lmdif on the same Gaussian problem;
// - line types found by identifier in the process-wide cache from 8 threads,
//   beside the same look-ups in a bare hash map under a shared lock;
// - one EMG line of 200 samples through the line shape's fit and measures,
//   beside MINPACK's lmdif on the same model and samples;
// - a cluster of five Gaussian lines through its joint fit and measures,
//   beside lmdif on the summed model;
// - the fits and measures of the 100 lines of a synthetic spectrum on one
//   core and on all cores.
// Prints each ratio.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <cminpack.h>

#include "BenchReporter.hpp"
#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/lines/ShapeInfo.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"

namespace {

using Chemistry::LineShapeModel;
using Chemistry::LineShapeNoiseModel;
using Kind = LineShapeModel::Kind;

constexpr size_t pointCount = 10'000;
// Times in this first half are on a scale of nanoseconds, around 10,000. The spectrum scenes
// further down use seconds, around 10e-6, so values cannot be moved between the two halves
// unscaled.
constexpr double timeOfFlight = 10'000, amplitude = 0.05;

// Lays the samples around timeOfFlight, with sample count / 2 exactly on it. For 10,000 samples in
// steps of 0.02 they run from 9,900 to 10,099.98, one step short of symmetric.
std::vector<double> times(size_t count, double step) {
    std::vector<double> t(count);
    for (size_t i = 0; i < count; ++i) t[i] = timeOfFlight - step * double(count) / 2 + step * double(i);
    return t;
}

// Takes the start values the model itself proposes for this time window and amplitude, in the
// model's own parameter order. value() throws if the model offers none, which stops the benchmark
// rather than timing an empty profile.
std::vector<double> startValues(const LineShapeModel& model, const std::vector<double>& t) {
    std::vector<double> values;
    const auto infos = model.getParameterInfo(timeOfFlight, std::vector<double>{t.front(), t.back()}, amplitude);
    for (const auto& info : infos.value()) values.push_back(info->value());
    // A ringing of 0.1 per ns damped over 2 ns: a kernel of 400 samples.
    if (model.kind() == Kind::gsRinging) values[3] = 0.1, values[4] = 2;
    return values;
}

// Times and parameters are prepared before the loop, so only the evaluation and the handling of
// its result are timed.
void profile(benchmark::State& state, LineShapeModel model) {
    const auto t = times(pointCount, 0.02);
    const auto p = startValues(model, t);
    for (auto _ : state) {
        auto y = model.profile(t, p);
        benchmark::DoNotOptimize(y.data());
    }
    // The total over all iterations is given here, because kIsRate only divides by the elapsed
    // time and does not multiply by the iterations.
    state.counters["points/s"] =
        benchmark::Counter(double(state.iterations() * pointCount), benchmark::Counter::kIsRate);
}

void plainGaussian(benchmark::State& state) {
    const auto t = times(pointCount, 0.02);
    const double sigma = 10;
    // One buffer serves every iteration, so the baseline's time is arithmetic and stores without
    // any allocation.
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
    // noise is both the spread of the added noise and the divisor of the residuals in both fits.
    // Keeping it one constant makes a residual of 1 mean one standard deviation.
    static constexpr double sigma = 12, noise = 0.002;
    std::vector<double> t = times(400, 0.25), y;
    Line() {
        std::mt19937 engine(7);
        std::normal_distribution<double> n(0, noise);
        for (double x : t) {
            // The true centre is 10,003 and the true width 12, while minpackFit starts from 10,000
            // and 10, so the solver has a real distance to cover.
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
        // The parameter descriptions are built anew for every fit, so no fit can start from values
        // an earlier one left in them. Their cost is part of the measured time.
        const auto infos = *model.getParameterInfo(timeOfFlight, std::vector<double>{data.t.front(), data.t.back()},
                                                   amplitude);
        auto result = model.fit(data.t, data.y, noise, Line::noise, 1e4, infos, std::nullopt, false, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Callback for lmdif: fills fvec with the m weighted residuals for the centre b[0], width b[1] and
// height b[2]. At the centre, a sample of 0.052 against a height of 0.05 gives 0.002 / 0.002 = 1.
// A negative return value would make lmdif stop, so 0 lets it go on.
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
    // Work arrays sized as lmdif demands: fvec and wa4 hold one value per sample, fjac one per
    // sample and parameter (400 × 3 = 1,200), the others one per parameter. Allocating them here
    // keeps allocation out of the fit's time.
    std::vector<double> b, fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    for (auto _ : state) {
        // lmdif overwrites b with its solution, so without this reset every later iteration would
        // start at the answer and finish almost at once.
        b = {timeOfFlight, 10, amplitude};
        int nfev = 0;
        // The three tolerances are 1e-10 and the limit is 200 × 4 = 800 evaluations. A step
        // setting of 0 derives the difference step from machine precision, and mode 1 lets lmdif
        // scale the variables itself, so diag needs no values beforehand. The const_cast only
        // satisfies the void pointer; residuals just reads the line.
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
// Filled by fillCache before the benchmarks run and only read afterwards, which is why the threads
// may index cachedUUIDs without a lock.
std::vector<Support::UUID> cachedUUIDs;
std::unordered_map<Support::UUID, Chemistry::LineType> bareMap;
std::shared_mutex bareLock;

void fillCache() {
    for (size_t i = 0; i < cachedCount; ++i) {
        Chemistry::LineType t;
        t.shortName = "line " + std::to_string(i);
        t.save();
        // The identifier is read after save(), and the map receives the type in that same state,
        // so both look-ups search for the same keys.
        cachedUUIDs.push_back(t.uuid);
        bareMap.emplace(t.uuid, t);
    }
}

void cacheLookUps(benchmark::State& state) {
    // Threads start 37 entries apart so that they do not all ask for the same entry at once. With
    // 8 threads the last start is 7 × 37 = 259. The start is not wrapped, so it must stay below
    // cachedCount, which holds for at most 28 threads.
    size_t found = 0, next = size_t(state.thread_index()) * 37;
    for (auto _ : state) {
        for (size_t i = 0; i < lookUpsPerIteration; ++i) {
            found += Chemistry::LineType::lineType(cachedUUIDs[next]).has_value();
            // Wraps by comparison instead of a division, to keep the loop's own cost low. With
            // 1,000 look-ups over 1,000 entries, an iteration visits each entry once and ends
            // where it began.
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
            // The copy is made while the lock is held, because the iterator refers into the map;
            // it is counted after the lock is released. Copying the whole type keeps the baseline
            // from winning by merely finding the entry.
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


// ---- line shapes within a spectrum ----

using DovArerevid::LineShape;
using DovArerevid::LineShapeCluster;
// Used for the noise added to the samples, for the RMS noise given to each spectrum and for the
// weights in modelResiduals. The fits compared are only weighted alike while all three agree.
constexpr double spectrumNoise = 0.002;

// Makes a new description object for each value, in the order given, which must be the model's
// parameter order. Fits therefore never share descriptions with an earlier reset.
LineShape::ParameterInfos startInfos(const std::vector<double>& values) {
    LineShape::ParameterInfos infos;
    for (const double v : values) {
        auto info = std::make_shared<Chemistry::ShapeInfo>();
        info->setValue(v);
        infos.push_back(info);
    }
    return infos;
}

// Samples of `model` with the given parameter blocks from t0 in steps of dt,
// with fixed-seed Gaussian noise; times are relative (the shift is 0).
std::vector<float> noisySamples(const LineShapeModel& model, const std::vector<double>& p, double lines,
                                const std::vector<double>& t) {
    // The engine is seeded anew on each call, so two scenes built from the same inputs hold
    // identical samples. A shape's benchmark and its lmdif baseline rely on this, as each builds
    // its own scene.
    std::mt19937 engine(7);
    std::normal_distribution<double> noise(0, spectrumNoise);
    // Tells the profile how many parameter blocks p holds: for five Gaussian lines, 5 blocks of 3
    // values, 15 in all.
    const std::vector<double> count{lines};
    const auto clean = model.profile(t, p, count);
    std::vector<float> y(t.size());
    for (size_t i = 0; i < t.size(); ++i) y[i] = float(clean[i] + noise(engine));
    return y;
}

std::vector<double> grid(double first, double step, size_t count) {
    std::vector<double> t(count);
    // Multiplying by the index avoids the rounding error that repeated addition of the step would
    // build up.
    for (size_t i = 0; i < count; ++i) t[i] = first + double(i) * step;
    return t;
}

// The start lies 4 ns after the true time and about 17 percent below each of the other true
// values. Both EMG fits begin from it, so neither is handed the answer.
const std::vector<double> emgTruth{10.0e-6, 1.2e-8, 3.0e-8, 0.06}, emgStart{10.004e-6, 1.0e-8, 2.5e-8, 0.05};

struct EmgScene {
    EmgScene() : spectrum(0, 1e-6), line(DovArerevid::Line::make()) {
        times = grid(9.92e-6, 1.4e-9, 200);
        amplitudes = noisySamples(LineShapeModel(Kind::emg), emgTruth, 1, times);
        spectrum.setSamples(times.front(), times[1] - times[0], amplitudes);
        spectrum.setRmsNoise(spectrumNoise);
        line->setTimeAtPeakValue(emgStart[0]);
        spectrum.setLines({line});
    }
    DovArerevid::Testing::TestSpectrum spectrum;
    std::shared_ptr<DovArerevid::Line> line;
    std::vector<double> times;
    std::vector<float> amplitudes;
};

// Every iteration starts the shape from the same descriptions and window.
void resetShape(LineShape& shape, const LineShapeModel& model, const std::vector<double>& start, double tof,
                std::vector<double> window) {
    shape.setShapeModelValue(model);
    shape.setTimeOfFlightAtPeakValue(tof);
    shape.setTauRangeValue(std::move(window));
    shape.setShapeFitParameterInfo(startInfos(start));
}

void shapeFitAndMeasure(benchmark::State& state) {
    EmgScene scene;
    auto shape = scene.line->lineShape();
    const double tof = emgStart[0];
    for (auto _ : state) {
        // The window is given as fractions of the time of flight: 9.92 / 10.004 = 0.9916 up to
        // 10.1986 / 10.004 = 1.0195, which spans all 200 samples. The reset is inside the timed
        // loop, so its cost counts against the shape's fit.
        resetShape(*shape, LineShapeModel(Kind::emg), emgStart, tof,
                   {scene.times.front() / tof, scene.times.back() / tof});
        shape->fitAndMeasure(*scene.line, &scene.spectrum, LineShapeNoiseModel::gaussian, {5, 5}, false, 1, 0);
        benchmark::DoNotOptimize(shape->lineIntegral());
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// What modelResiduals needs, passed through lmdif's single void pointer. The object must outlive
// the call.
struct ModelSamples {
    LineShapeModel model;
    std::vector<double> t, y, count;
};

int modelResiduals(void* p, int m, int n, const double* b, double* fvec, int) {
    const auto& data = *static_cast<const ModelSamples*>(p);
    // Evaluates the same model code as the line shape's fit is given, so the ratio compares the
    // fitting procedures rather than two ways of writing the formula. The span views lmdif's
    // parameters without copying them.
    const auto values = data.model.profile(data.t, std::span<const double>(b, size_t(n)), data.count);
    for (int i = 0; i < m; ++i) fvec[i] = (data.y[i] - values[i]) / spectrumNoise;
    return 0;
}

// The general form of minpackFit, with the parameter count taken from start. The cluster has 240
// samples and 15 parameters, so fjac holds 3,600 values and the limit is 200 × 16 = 3,200
// evaluations.
void lmdifOn(benchmark::State& state, const ModelSamples& data, const std::vector<double>& start) {
    const int m = int(data.t.size()), n = int(start.size());
    std::vector<double> b, fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    for (auto _ : state) {
        b = start;
        int nfev = 0;
        const int info = lmdif(modelResiduals, const_cast<ModelSamples*>(&data), m, n, b.data(), fvec.data(), 1e-10,
                               1e-10, 1e-10, 200 * (n + 1), 0, diag.data(), 1, 100, 0, &nfev, fjac.data(), m,
                               ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void minpackEmg(benchmark::State& state) {
    EmgScene scene;
    // The float samples are widened to double, so lmdif sees the values already rounded to float
    // that the spectrum holds.
    const ModelSamples data{LineShapeModel(Kind::emg), scene.times, {scene.amplitudes.begin(), scene.amplitudes.end()},
                            {1}};
    lmdifOn(state, data, emgStart);
}

// Five overlapping Gaussian lines 30 ns apart.
struct ClusterScene {
    ClusterScene() : spectrum(0, 1e-6) {
        for (int i = 0; i < 5; ++i) {
            const double mu = 10.0e-6 + i * 3e-8;
            truth.insert(truth.end(), {mu, 1.2e-8, 0.05 - 0.005 * i});
            start.insert(start.end(), {mu + 2e-9, 1.0e-8, 0.045 - 0.005 * i});
        }
        // Runs from 9.94 to 10.179 µs, about five true widths beyond the first and last centres,
        // so the flanks of the outer lines are included.
        times = grid(9.94e-6, 1e-9, 240);
        amplitudes = noisySamples(LineShapeModel(Kind::gs), truth, 5, times);
        spectrum.setSamples(times.front(), times[1] - times[0], amplitudes);
        spectrum.setRmsNoise(spectrumNoise);
        DovArerevid::LineList lines;
        for (int i = 0; i < 5; ++i) {
            auto line = DovArerevid::Line::make();
            line->setTimeAtPeakValue(start[3 * i]);
            lines.push_back(line);
        }
        spectrum.setLines(lines);
        cluster = LineShapeCluster::make();
        cluster->setShapeModelValue(LineShapeModel(Kind::gs));
        std::vector<Support::UUID> ids;
        for (const auto& line : lines) ids.push_back(line->id());
        cluster->setLinesUUID(ids);
        // With shift 0 and stretch 1 µs a mass is (t / 1 µs)², so the sampled window becomes 98.80
        // to 103.61 u.
        const double lo = times.front() / 1e-6, hi = times.back() / 1e-6;
        cluster->setMassRange({lo * lo, hi * hi});
    }
    // Puts all five shapes back to their start before a joint fit. Start blocks are matched to
    // lines by position, so spectrum.lines() must give the lines in order of rising centre, as
    // they were added.
    void reset() {
        const auto lines = spectrum.lines();
        for (size_t i = 0; i < lines.size(); ++i) {
            const double tof = start[3 * i];
            // The range of 0.5 percent either way is about 50 ns at 10 µs.
            resetShape(*lines[i]->lineShape(), LineShapeModel(Kind::gs), {start.begin() + 3 * i, start.begin() + 3 * i + 3},
                       tof, {0.995, 1.005});
        }
    }
    DovArerevid::Testing::TestSpectrum spectrum;
    std::shared_ptr<LineShapeCluster> cluster;
    std::vector<double> truth, start, times;
    std::vector<float> amplitudes;
};

void clusterFitAndMeasure(benchmark::State& state) {
    ClusterScene scene;
    for (auto _ : state) {
        scene.reset();
        scene.cluster->fitAndMeasure(LineShapeNoiseModel::gaussian, &scene.spectrum, 1, 0);
        benchmark::DoNotOptimize(scene.cluster->clusterFitChi2());
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void minpackCluster(benchmark::State& state) {
    ClusterScene scene;
    const ModelSamples data{LineShapeModel(Kind::gs), scene.times, {scene.amplitudes.begin(), scene.amplitudes.end()},
                            {5}};
    lmdifOn(state, data, scene.start);
}

// 100 Gaussian lines at 10, 20, … 1000 u (stretch 1 µs, shift 0), 1 ns samples.
struct SpectrumScene {
    SpectrumScene() : spectrum(0, 1e-6) {
        std::vector<double> truth;
        for (int i = 1; i <= 100; ++i) {
            const double tof = 1e-6 * std::sqrt(10.0 * i);
            truth.insert(truth.end(), {tof, 1.2e-8, 0.05});
        }
        // Samples from mass 5 to mass 1005, half a line spacing beyond both ends: about 2.236 to
        // 31.702 µs, which the cast cuts down to 29,465 samples.
        const auto t = grid(1e-6 * std::sqrt(5.0), 1e-9, size_t((1e-6 * std::sqrt(1005.0) - 1e-6 * std::sqrt(5.0)) / 1e-9));
        spectrum.setSamples(t.front(), 1e-9, noisySamples(LineShapeModel(Kind::gs), truth, 100, t));
        spectrum.setRmsNoise(spectrumNoise);
        DovArerevid::LineList lines;
        for (int i = 0; i < 100; ++i) {
            auto line = DovArerevid::Line::make();
            line->setTimeAtPeakValue(truth[3 * i] + 1e-9);
            lines.push_back(line);
        }
        spectrum.setLines(lines);
        starts = truth;
        // The same 1 ns offset as given to the lines above, so each fit's start centre equals its
        // line's peak time.
        for (size_t i = 0; i < starts.size(); i += 3) starts[i] += 1e-9;
    }
    // Runs on several threads at once, each with a different i, so each call resets and fits a
    // line of its own while the spectrum is shared.
    void fitLine(size_t i) {
        const auto line = spectrum.lines()[i];
        const double tof = starts[3 * i];
        const std::vector<double> start{starts[3 * i], 1.0e-8, 0.045};
        // A fixed 50 ns either way, divided by tof because the range is relative: about ±0.0158
        // for the first line and ±0.0016 for the last. Neighbouring lines are at least 158 ns
        // apart, so each window holds the centre of one line.
        resetShape(*line->lineShape(), LineShapeModel(Kind::gs), start, tof, {1 - 5e-8 / tof, 1 + 5e-8 / tof});
        line->lineShape()->fitAndMeasure(*line, &spectrum, LineShapeNoiseModel::gaussian, {5, 5}, false, 1, 0);
    }
    DovArerevid::Testing::TestSpectrum spectrum;
    std::vector<double> starts;
};

void spectrumLines(benchmark::State& state, bool allCores) {
    SpectrumScene scene;
    const size_t workers = allCores ? std::max(1u, std::thread::hardware_concurrency()) : 1;
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        const auto work = [&] {
            // The atomic counter hands each index to exactly one thread, and a thread that
            // finishes early simply takes the next line. A thread leaves at its first index of 100
            // or more.
            for (size_t i = next++; i < 100; i = next++) scene.fitLine(i);
        };
        std::vector<std::thread> threads;
        // Counting starts at 1 because the calling thread does a share itself; with one worker no
        // thread is started.
        for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
        work();
        // next and work are locals captured by reference, so the threads must end before the
        // iteration does. Starting and joining them is part of the measured time.
        for (auto& thread : threads) thread.join();
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations() * 100), benchmark::Counter::kIsRate);
}

// Used both to register a profile and to look up its time, so the two cannot drift apart. The
// number at the end is plain text and has to follow pointCount.
std::string profileName(Kind kind) { return "LineShapeModel.profile/" + std::string(LineShapeModel::keyText(kind)) + "/10000"; }

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a level already set in the environment.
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
    benchmark::RegisterBenchmark("LineShape.fitAndMeasure/emg/200", shapeFitAndMeasure)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MinpackLmdif/emg/200", minpackEmg)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LineShapeCluster.fitAndMeasure/gs/5", clusterFitAndMeasure)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MinpackLmdif/gs/5", minpackCluster)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SpectrumLines.fitAndMeasure/100/oneCore", spectrumLines, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SpectrumLines.fitAndMeasure/100/allCores", spectrumLines, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Must come before the benchmarks run, because the look-ups index cachedUUIDs without checking
    // that it is filled.
    fillCache();
    benchmark::RegisterBenchmark("LineType.lineType/cached", cacheLookUps)->Threads(8)->UseRealTime();
    benchmark::RegisterBenchmark("BareSharedMap/cached", bareMapLookUps)->Threads(8)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints nothing unless both times are there. Below 1 means the first is faster.
    const auto ratio = [&](const std::string& ours, const std::string& baseline) {
        const auto a = reporter.seconds(ours), b = reporter.seconds(baseline);
        if (a && b) std::printf("%s / %s = %.2f\n", ours.c_str(), baseline.c_str(), *a / *b);
    };
    for (Kind kind : kinds) ratio(profileName(kind), "PlainGaussianLoop");
    ratio("LineShapeModel.fit/gaussian", "MinpackLmdif/gaussian");
    // The Poisson fit has no lmdif counterpart here, so it is set against the Gaussian one.
    ratio("LineShapeModel.fit/poisson", "MinpackLmdif/gaussian");
    ratio("LineType.lineType/cached", "BareSharedMap/cached");
    ratio("LineShape.fitAndMeasure/emg/200", "MinpackLmdif/emg/200");
    ratio("LineShapeCluster.fitAndMeasure/gs/5", "MinpackLmdif/gs/5");
    // One core divided by all cores, so this last figure is a speed-up and larger is better.
    ratio("SpectrumLines.fitAndMeasure/100/oneCore", "SpectrumLines.fitAndMeasure/100/allCores");
    benchmark::Shutdown();
    return 0;
}
