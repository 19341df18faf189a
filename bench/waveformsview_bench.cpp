// The Event Waveforms window's two loads. The plot of one event with 9 gain
// stages and 8 auxiliary channels of 1,000,000 samples each, built by the
// window's plot model (traces read, baseline removed, decimated, scaled,
// ranges and titles), against the polyline simplifier alone on the same
// traces side by side in the same way; with the nth-point method (the
// default) and with the window maxima. And the event list of 10,000 spectra
// as the viewer model builds it (off the GUI thread, a chunk at a time,
// applied on it) against building the same events in a plain loop, with the
// longest stretch the GUI thread spent in one go.
#include <benchmark/benchmark.h>

// oneTBB before Qt: Qt's `emit` keyword would take TBB's function of that name.
#include <tbb/parallel_for.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "NumericalMethods/signal/SimplifyPolyline.hpp"
#include "QtBenchMain.hpp"
#include "SampleImport.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "app/events/Event.hpp"
#include "app/project/Project.hpp"
#include "app/spectra/Spectrum+InstrumentEventContent.hpp"
#include "app/ui/waveforms/WaveformsViewModel.hpp"
#include "app/waveforms/WaveformsPlotModel.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using Method = NumericalMethods::SimplifyPolylineMethod;

namespace {

// The trace length is shared: channel() fills this many samples, and BM_SimplifierAlone hands the
// same number to the simplifier for the stages, so both must use this constant.
constexpr size_t sampleCount = 1000000;
constexpr int stageCount = 9;
constexpr int channelCount = 8;
constexpr double t0 = -50e-6;
constexpr double dt = 1e-10;

// Builds a repeatable trace: a pattern from 100 to 160 that repeats every 61 samples, plus a pulse
// of 800 on samples 400001 to 400499. With phase 0, sample 1 is 107 and sample 9 is 102, since 63
// % 61 = 2. The phase shifts the pattern, so traces differ in content but not in length or time
// axis.
std::shared_ptr<Waveforms::Waveform> channel(uint16_t phase) {
    std::vector<uint16_t> dn(sampleCount);
    for (size_t i = 0; i < sampleCount; ++i)
        dn[i] = uint16_t(100 + (i * 7 + phase) % 61 + (i > 400000 && i < 400500 ? 800 : 0));
    auto w = Waveforms::Waveform::make();
    w->setRawDataSource(Waveforms::RawDataSource::dnSignal);
    w->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::factor);
    w->setConversionFactor(1.0f);
    w->setDt({dt});
    w->setT0({t0});
    w->setIsEquidistant(true);
    w->setAmplitudeDN(dn);
    // 130 is the mean of the pattern's 100 to 160. BigEvent subtracts the same number by hand when
    // it fills stageY, so the two must change together.
    w->setBaseLine(130);
    w->setRmsNoise(17);
    return w;
}

struct BigEvent {
    std::shared_ptr<Instruments::Spectrometer> spectrometer = Instruments::spectrometerFromCatalog(1);
    std::shared_ptr<Events::Spectrum> spectrum;
    // The traces as the simplifier alone is given them.
    std::vector<double> times;
    // The stages share the one time axis in times, while each channel keeps its own in channelX,
    // at the same index as its samples in channelY.
    std::vector<std::vector<float>> stageY, channelY;
    std::vector<std::vector<double>> channelX;

    BigEvent() {
        std::vector<Instruments::GainStageDefinition> stages;
        for (int i = 0; i < stageCount; ++i)
            stages.emplace_back(Support::UUID(), "s" + std::to_string(i), i, float(1 << i),
                                Waveforms::WaveformType::midGainWaveform, 1, 0, 0.0, 0.9f, true, false, false, true);
        spectrometer->dynodesDefinition.write(stages);
        // A copy, not a reference, because the stored list is replaced below. The catalog's
        // spectrometer must bring at least one auxiliary definition, as front() needs an element.
        auto templateDefinition = spectrometer->auxiliaryDefinitions.read().front();
        std::vector<Instruments::WaveformDefinition> auxiliaries;
        for (int c = 0; c < channelCount; ++c) {
            auto d = templateDefinition;
            d.channel = Instruments::AuxiliaryChannel(c);
            d.name = "Channel " + std::to_string(c + 1);
            auxiliaries.push_back(d);
        }
        spectrometer->auxiliaryDefinitions.write(auxiliaries);

        spectrum = Events::Spectrum::make(channel(0));
        std::vector<Events::Spectrum::WaveformPtr> gainStages;
        for (int i = 0; i < stageCount; ++i) {
            auto w = channel(uint16_t(i));
            // The same "s0" to "s8" as in the stage definitions above, so each waveform carries
            // the identifier of its stage.
            w->setIdentifier("s" + std::to_string(i));
            gainStages.push_back(w);
        }
        spectrum->setGainStageWaveforms(gainStages);
        std::vector<Events::Spectrum::WaveformPtr> waveforms;
        for (int c = 0; c < channelCount; ++c) {
            auto w = channel(uint16_t(20 + c));
            // The id counts from 0 like the channel in the definitions, while the identifier
            // counts from 1 like the channel's name: c = 0 gives id 0 and identifier "1".
            w->setId(c);
            w->setIdentifier(std::to_string(c + 1));
            waveforms.push_back(w);
        }
        spectrum->setAuxiliary(DovArerevid::Auxiliary::make(waveforms));

        // One axis serves all nine stages because channel() gives every waveform the same start,
        // step and sample count.
        times = spectrum->time();
        for (const auto& w : gainStages) {
            const auto dn = *w->amplitudeDN();
            std::vector<float> y(dn.size());
            // Removes the baseline set in channel(): a sample of 100 becomes -30 and the highest,
            // 960, becomes 830.
            for (size_t i = 0; i < dn.size(); ++i)
                y[i] = float(dn[i]) - 130.0f;
            stageY.push_back(std::move(y));
        }
        for (const auto& w : waveforms) {
            auto samples = *w->timesAndRawAmplitudesBetween(
                std::optional<Waveforms::Waveform::Interval>(Waveforms::Waveform::Interval{-80, 80}));
            channelX.push_back(std::move(samples.first));
            channelY.push_back(std::move(samples.second));
        }
    }
};

// Built on the first call and kept until the program ends. The benchmark library may call a
// benchmark function several times to settle its iteration count, and the 17 traces are not
// rebuilt for that. Both plot benchmarks read this one object, so neither may change it.
BigEvent& bigEvent() {
    static BigEvent event;
    return event;
}

void BM_PlotData(benchmark::State& state) {
    auto& event = bigEvent();
    WaveformsPlotModel::Settings settings;
    settings.plotSimplifyMethod = Method(state.range(0));
    // Built before the loop, so that only plotData() is timed.
    const WaveformsPlotModel model(event.spectrum, event.spectrometer, std::nullopt, DataPlot::PlotTheme::black,
                                   settings);
    size_t points = 0;
    for (auto _ : state) {
        const auto data = model.plotData();
        // Reset in each pass, so the counter reports the points of one plot and not the sum over
        // all passes.
        points = 0;
        for (const auto& p : data.plotData)
            points += p.x.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["graphs"] = stageCount + channelCount;
    state.counters["points"] = double(points);
}

// Height of a trace from lowest to highest value; y must not be empty, since both iterators are
// dereferenced. A stage trace from -30 to 830 gives 860.
float extent(const std::vector<float>& y) {
    const auto [low, high] = std::minmax_element(y.begin(), y.end());
    return *high - *low;
}

// The spans and extents the simplifier needs are worked out before the loop, which leaves only the
// simplification in the measured time.
void BM_SimplifierAlone(benchmark::State& state) {
    auto& event = bigEvent();
    const Method method = Method(state.range(0));
    const double span = event.times.back() - event.times.front();
    std::vector<float> stageExtent, channelExtent;
    for (const auto& y : event.stageY)
        stageExtent.push_back(extent(y));
    for (const auto& y : event.channelY)
        channelExtent.push_back(extent(y));
    size_t points = 0;
    for (auto _ : state) {
        // One slot for each trace, so the parallel tasks write to different elements and need no
        // lock. Stages take slots 0 to 8, channels 9 to 16.
        std::vector<size_t> kept(stageCount + channelCount);
        tbb::parallel_for(0, stageCount, [&](int i) {
            NumericalMethods::SimplifyPolyline s(long(sampleCount), 2000, span, span, stageExtent[size_t(i)]);
            kept[size_t(i)] = s.simplify(event.times, event.stageY[size_t(i)], method).first.size();
        });
        // Starts only when the stages are done, because parallel_for returns after its last task.
        // Each task makes its own simplifier and shares nothing but input it only reads.
        tbb::parallel_for(0, channelCount, [&](int c) {
            const auto& x = event.channelX[size_t(c)];
            NumericalMethods::SimplifyPolyline s(long(x.size()), 2000, x.back() - x.front(), x.back() - x.front(),
                                                 channelExtent[size_t(c)]);
            kept[size_t(stageCount + c)] = s.simplify(x, event.channelY[size_t(c)], method).first.size();
        });
        points = 0;
        for (size_t k : kept)
            points += k;
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}

// Wall time is measured because work done on TBB's worker threads does not show in the main
// thread's CPU time. reportRatios() pairs the two benchmarks by method value, so both need the
// same arguments.
BENCHMARK(BM_PlotData)->Arg(int(Method::nthPoint))->Arg(int(Method::maxInWindow))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimplifierAlone)->Arg(int(Method::nthPoint))->Arg(int(Method::maxInWindow))->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr size_t eventCount = 10000;

// Made once and shared by both event benchmarks, so they build events from identical spectra.
std::shared_ptr<Project>& eventsProject() {
    static std::shared_ptr<Project> project = [] {
        SampleImport::Run run;
        auto p = std::make_shared<Project>();
        p->projectName.write("Bench");
        p->spectrometerFamily.write("TAVO");
        auto spectrometer = SampleImport::tavoSpectrometer();
        p->spectrometer.write(spectrometer);
        // A reference into run's result, so run has to live until the loop below has made its last
        // copy. The cast throws std::bad_cast if the first event is of another type.
        const auto& first = dynamic_cast<const Shardmill::TavoEventContent&>(*run.result.events.front());
        std::vector<std::shared_ptr<Events::Spectrum>> spectra;
        for (size_t i = 0; i < eventCount; ++i) {
            Shardmill::TavoEventContent content(first);
            content.uuid = Support::UUID();
            content.eventNumber = int64_t(i + 1);
            // Limits the copies' memory: six traces of at most 512 samples in 10,000 events make
            // at most 30,720,000 samples. Shorter traces stay as they are.
            for (auto* w : {&content.lowGainTof, &content.midGainTof, &content.highGainTof, &content.qiWaveform,
                            &content.qtWaveform, &content.qvWaveform})
                if (w->amplitudes.size() > 512) w->amplitudes.resize(512);
            spectra.push_back(makeSpectrum(content, *spectrometer, Support::Date()));
        }
        p->spectra.write(spectra);
        return p;
    }();
    return project;
}

void BM_EventsPlainLoop(benchmark::State& state) {
    auto project = eventsProject();
    const auto spectra = project->spectra.read();
    for (auto _ : state) {
        // Declared inside the loop, so freeing the events is timed along with building them.
        std::vector<Event> events;
        events.reserve(spectra.size());
        for (const auto& s : spectra)
            events.emplace_back(s, project);
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["events"] = double(spectra.size());
}

void BM_EventsViewModel(benchmark::State& state) {
    auto project = eventsProject();
    WaveformsViewModel model(project);
    // Returns empty plot data, which keeps the cost of building a plot out of the event-list
    // timing.
    model.setPlotBuilder([](const WaveformsPlotModel&) { return WaveformsPlotData{}; });
    // Never reset between passes, so it ends as the longest stretch in milliseconds over all
    // loads.
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Timed by itself, since whatever loadEvents() does before it returns also holds up the
        // GUI thread.
        model.loadEvents();
        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
        // The GUI thread's event loop, each turn timed.
        while (model.isLoading()) {
            clock.restart();
            // Delivers what the loading has queued for this thread; without it isLoading() could
            // stay true for ever. The call does not wait for new events, so the loop spins until
            // loading ends. Several queued chunks may be handled in one call and then count as one
            // turn.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
        }
        benchmark::DoNotOptimize(model.events().data());
    }
    state.counters["events"] = double(model.events().size());
    state.counters["longestGUIms"] = longest;
}

BENCHMARK(BM_EventsPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EventsViewModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void reportRatios(const Bench::BenchReporter& reporter) {
    // The first entry names std::pair so that the list's element type can be deduced; the second
    // then converts to it.
    for (const auto& [method, name] : {std::pair{int(Method::nthPoint), "nth point"}, {int(Method::maxInWindow), "max. in window"}}) {
        const auto ours = reporter.seconds("BM_PlotData/" + std::to_string(method));
        const auto alone = reporter.seconds("BM_SimplifierAlone/" + std::to_string(method));
        // A benchmark left out by a filter has no time, and its ratio is skipped. Times of 0.13 s
        // and 0.10 s print 1.30. The goals are only printed, not compared with the result.
        if (ours && alone)
            std::printf("plotData() of 9 stages and 8 channels of 1,000,000 samples / simplifier alone (%s): %.2f "
                        "(goal <= 1.3)\n", name, *ours / *alone);
    }
    const auto model = reporter.seconds("BM_EventsViewModel");
    const auto plain = reporter.seconds("BM_EventsPlainLoop");
    if (model && plain)
        std::printf("events of 10,000 spectra through the viewer model / plain loop: %.2f (goal <= 1.2); longest "
                    "GUI-thread turn %.1f ms (goal <= 50)\n",
                    *model / *plain, reporter.counter("BM_EventsViewModel", "longestGUIms"));
}

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a level already set in the environment.
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    // The application object gives BM_EventsViewModel the event loop it turns by hand; no window
    // is needed, so QCoreApplication is enough.
    return Bench::runQtBenchmarks<QCoreApplication>(argc, argv, reportRatios);
}
