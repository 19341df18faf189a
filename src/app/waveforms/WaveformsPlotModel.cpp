/*
 * Turns one spectrum and, when there is one, its processed event into the graphs of the stacked
 * plot. plotData() builds the gain stages, then the auxiliary channels; each group is built in
 * parallel, one slot per graph, and sorted by id. For each graph the samples are read, their
 * extent is taken, the curve is simplified, the times are scaled, and markers and texts are added.
 * A graph without usable samples stays in the stack as an empty one with its title. The parallel
 * tasks read the model's members and write only their own slot.
 */
#include "app/waveforms/WaveformsPlotModel.hpp"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "Waveforms/waveform/WaveformType.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/spectra/GainStageDefinitions.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Corvale {

using Colours::Color;
using Colours::ColorCase;
using DataPlot::PlotTheme;

const Color WaveformsPlotModel::fswProcessedColor{ColorCase::burntOrangeCrayola, 1.0};

namespace {

constexpr const char* dnTitle = "(DN)";

// The time axis of the gain stages: the spectrum's sample times, limited to
// its instrument time range when that holds two increasing bounds.
std::vector<double> timeAxis(const Events::Spectrum& spectrum) {
    auto times = spectrum.time();
    const auto range = spectrum.instrumentTimeRange();
    if (range.size() >= 2 && range[0] < range[1]) {
        // Binary searches, so the times must be ascending. Both bounds are inclusive: times 0, 1,
        // 2, 3, 4 with a range of 1 to 3 keep 1, 2, 3.
        const auto first = std::lower_bound(times.begin(), times.end(), range[0]);
        const auto last = std::upper_bound(first, times.end(), range[1]);
        return std::vector<double>(first, last);
    }
    return times;
}

// The extent of the instrument time range, else of the sample times; 0 without two values.
double timeSpan(const Events::Spectrum& spectrum, const std::vector<double>& times) {
    const auto range = spectrum.instrumentTimeRange();
    if (range.size() >= 2 && range[1] != range[0]) return range[1] - range[0];
    if (times.size() >= 2) return times.back() - times.front();
    return 0;
}

// Protects the division by r1 - r0 in plotData(): a stored pair is used only when both numbers are
// finite and differ. The fallback puts the baseline at 15% of the graph's height and the top of
// the signal at 85%.
std::array<double, 2> usableRange(const std::vector<double>& stored) {
    if (stored.size() >= 2 && std::isfinite(stored[0]) && std::isfinite(stored[1]) && stored[1] != stored[0])
        return {stored[0], stored[1]};
    return {0.15, 0.85};
}

} // namespace

// Takes the preferences as plain values, so a model keeps the settings it was made with even if a
// preference changes while its plot is being built.
WaveformsPlotModel::Settings WaveformsPlotModel::Settings::current() {
    const auto& preferences = PreferenceManager::shared();
    Settings settings;
    settings.plotSimplifyMethod = preferences.get(Preferences::plotSimplifyMethod);
    settings.relativeAmplitudeRange = preferences.get(Preferences::waveformsViewerRelativeAmplitudeRange);
    settings.projectPlotTheme = preferences.get(Preferences::projectPlotTheme);
    return settings;
}

// Members are initialised in the order of their declaration, not of this list. spectrometer_ must
// therefore be declared before the two definition maps, which read the member because the
// parameter has been moved from. A given theme wins over the preference.
WaveformsPlotModel::WaveformsPlotModel(std::shared_ptr<Events::Spectrum> spectrum,
                                       std::shared_ptr<Instruments::Spectrometer> spectrometer,
                                       std::optional<Events::ProcessedEvent> processedEvent,
                                       std::optional<PlotTheme> theme, Settings settings)
    : spectrum_(std::move(spectrum)), processedEvent_(std::move(processedEvent)),
      spectrometer_(std::move(spectrometer)), gainStageDefinitions_(gainStageDefinitions(spectrometer_)),
      auxiliaryDefinitions_(Instruments::auxiliaryDefinitionMap(spectrometer_)),
      plotSimplifyMethod_(settings.plotSimplifyMethod),
      relativeAmplitudeRange_(usableRange(settings.relativeAmplitudeRange)),
      theme_(theme.value_or(settings.projectPlotTheme)) {}

// The id is also the sort key, so a stage with a larger gain value comes later in the list and is
// drawn higher in the stack.
int WaveformsPlotModel::plotID(Instruments::Gain gain) { return int(gain) + 1; }

NumericalMethods::SimplifyPolyline::Curve simplifiedCurve(const std::vector<double>& x, const std::vector<float>& y,
                                                          double xLength, float yLength,
                                                          NumericalMethods::SimplifyPolylineMethod method) {
    const size_t n = std::min(x.size(), y.size());
    // With no record or a single one there is nothing to simplify; the common part is returned
    // without calling the simplifier.
    if (n < 2) return {std::vector<double>(x.begin(), x.begin() + long(n)), std::vector<float>(y.begin(), y.begin() + long(n))};
    NumericalMethods::SimplifyPolyline simplifier(long(n), WaveformsPlotModel::pointsPerInterval, xLength, xLength,
                                                  yLength);
    // The simplifier takes arrays of one length; only the longer one is cut (copied).
    if (x.size() != n) return simplifier.simplify(std::vector<double>(x.begin(), x.begin() + long(n)), y, method);
    if (y.size() != n) return simplifier.simplify(x, std::vector<float>(y.begin(), y.begin() + long(n)), method);
    return simplifier.simplify(x, y, method);
}

WaveformsPlotData WaveformsPlotModel::plotData() const {
    WaveformsPlotData result;
    // Theme and scale are set before the early return, so a result without graphs still carries
    // them; its xRange stays at 0 to 0.
    result.theme = theme_;
    result.xScale = xScale;
    if (!spectrum_ || spectrum_->gainStageWaveforms().empty()) return result;
    result.plotData = gainStagePlotData();
    auto auxiliary = auxiliaryPlotData();
    result.plotData.insert(result.plotData.end(), std::make_move_iterator(auxiliary.begin()),
                           std::make_move_iterator(auxiliary.end()));
    // A fixed window of 80 microseconds on either side of zero, given in seconds, whereas the
    // graphs' x values are already multiplied by xScale.
    result.xRange = {-80 * 1.0e-6, 80 * 1.0e-6};
    return result;
}

std::vector<WaveformsPlotModel::PlotData> WaveformsPlotModel::gainStagePlotData() const {
    if (!spectrum_) return {};
    const auto waveforms = spectrum_->gainStageWaveforms();
    if (waveforms.empty()) return {};
    const auto times = timeAxis(*spectrum_);
    const double span = timeSpan(*spectrum_, times);
    // Copied into a vector because the parallel loop reaches the stages by index.
    const std::vector<std::pair<Instruments::Gain, Instruments::GainStageDefinition>> stages(
        gainStageDefinitions_.begin(), gainStageDefinitions_.end());
    std::vector<PlotData> plots(stages.size());
    // The call returns only after the last task has ended, so the locals captured by reference
    // outlive the tasks. Each task writes plots[i] alone, and no lock is needed.
    tbb::parallel_for(size_t(0), stages.size(), [&](size_t i) {
        const auto& [gain, definition] = stages[i];
        const Waveforms::Waveform* waveform = nullptr;
        // The first waveform with the stage's identifier is taken; null entries and those without
        // an identifier are passed over. With no match the pointer stays null, and plotData()
        // makes an empty graph.
        for (const auto& w : waveforms) {
            const auto identifier = w ? w->identifier() : std::nullopt;
            if (identifier && *identifier == definition.identifier()) {
                waveform = w.get();
                break;
            }
        }
        plots[i] = plotData(gain, definition, waveform, times, span);
    });
    std::stable_sort(plots.begin(), plots.end(), [](const PlotData& a, const PlotData& b) { return a.id < b.id; });
    return plots;
}

WaveformsPlotModel::PlotData WaveformsPlotModel::emptyPlot(int id, std::string title) const {
    PlotData plot;
    plot.id = id;
    plot.yRange = {0, 1};
    plot.yTitle = dnTitle;
    // Must come before the move below, which would leave no dependable text for the label.
    plot.annotations.push_back(titleAnnotation(title));
    plot.title = std::move(title);
    return plot;
}

WaveformsPlotModel::PlotData WaveformsPlotModel::plotData(Instruments::Gain gain,
                                                          const Instruments::GainStageDefinition& definition,
                                                          const Waveforms::Waveform* waveform,
                                                          const std::vector<double>& timeAxis, double timeSpan) const {
    const int id = plotID(gain);
    std::string title(Waveforms::shortName(definition.waveformType));
    if (!waveform || waveform->isEmpty()) return emptyPlot(id, std::move(title));
    // DN above the baseline, read in place; a time axis longer or shorter
    // than the stage's samples is cut to the common length.
    const float baseLine = float(waveform->baseLine());
    float low = 0, high = 0;
    const auto samples = waveform->read([&](const Waveforms::Waveform::Values& v) -> std::optional<std::vector<float>> {
        // A waveform without DN amplitudes gives no value, as distinct from an empty array; both
        // end as an empty graph.
        if (!v.amplitudeDN) return std::nullopt;
        const size_t n = std::min(v.amplitudeDN->size(), timeAxis.size());
        std::vector<float> y(n);
        const uint16_t* dn = v.amplitudeDN->data();
        // Starting from the first sample rather than from 0 gives the true extent: values from 5
        // to 9 span 4, not 9. The simplifier is given that extent.
        if (n > 0) low = high = float(dn[0]) - baseLine;
        for (size_t i = 0; i < n; ++i) {
            const float value = float(dn[i]) - baseLine;
            y[i] = value;
            low = std::min(low, value);
            high = std::max(high, value);
        }
        return y;
    });
    if (!samples) return emptyPlot(id, std::move(title));
    if (samples->empty()) return emptyPlot(id, std::move(title));
    auto [keptTimes, keptY] = simplifiedCurve(timeAxis, *samples, timeSpan, high - low, plotSimplifyMethod_);

    PlotData plot;
    plot.id = id;
    plot.x = std::move(keptTimes);
    // The offset is scaled like the times: with a scale of 1e6, 2e-6 moves the curve by 2.
    const double offset = definition.offset * xScale;
    for (auto& t : plot.x)
        t = offset != 0 ? t * xScale + offset : t * xScale;
    plot.y = std::move(keptY);

    const float maximum = plot.y.empty() ? 0.0f : *std::max_element(plot.y.begin(), plot.y.end());
    // Three times the noise is the least height the graph is scaled to, so a signal weaker than
    // that does not fill the graph.
    const float noiseTop = 3 * float(waveform->rmsNoise());
    // Comparisons with NaN are false, so without the explicit tests a NaN noise would be chosen as
    // the top.
    const float top = (std::isnan(noiseTop) || std::isnan(maximum) || noiseTop < maximum) ? maximum : noiseTop;
    const auto [r0, r1] = relativeAmplitudeRange_;
    // The range has length s, with zero at the fraction r0 and top at r1. For 0.15, 0.85 and a top
    // of 700, s is 1000 and the range runs from -150 to 850.
    const double s = double(top) / (r1 - r0);
    plot.yRange = {-r0 * s, (1 - r0) * s};
    plot.yTitle = dnTitle;
    plot.markers = peakMarkers(definition, *waveform);
    for (auto& m : meanLine(definition))
        plot.markers.push_back(std::move(m));
    plot.annotations = processedAnnotations(definition);
    plot.annotations.push_back(titleAnnotation(title));
    plot.title = std::move(title);
    return plot;
}

std::vector<WaveformsPlotModel::PlotData> WaveformsPlotModel::auxiliaryPlotData() const {
    const auto channels = Instruments::sortedAuxiliaryChannels(spectrometer_);
    std::vector<PlotData> plots(channels.size());
    // Works like the gain stages: one slot per channel, so the tasks do not meet.
    tbb::parallel_for(size_t(0), channels.size(), [&](size_t i) { plots[i] = plotData(channels[i]); });
    std::stable_sort(plots.begin(), plots.end(), [](const PlotData& a, const PlotData& b) { return a.id < b.id; });
    return plots;
}

WaveformsPlotModel::PlotData WaveformsPlotModel::plotData(Instruments::AuxiliaryChannel channel) const {
    const int id = int(Instruments::rawValue(channel));
    const auto found = auxiliaryDefinitions_.find(channel);
    const Instruments::WaveformDefinition* definition =
        found == auxiliaryDefinitions_.end() ? nullptr : &found->second;
    // The definition may be null here, and the title is then "?".
    const auto empty = [&] { return emptyPlot(id, definition ? definition->name : std::string("?")); };
    if (!spectrum_ || !definition) return empty();
    const auto auxiliary = spectrum_->auxiliary();
    if (!auxiliary) return empty();
    const auto waveform = auxiliary->waveform(channel);
    if (!waveform || waveform->isEmpty()) return empty();
    auto samples = waveform->timesAndRawAmplitudesBetween(
        std::optional<Waveforms::Waveform::Interval>(Waveforms::Waveform::Interval{timeWindow[0], timeWindow[1]}));
    if (!samples) return empty();
    auto& [times, amplitudes] = *samples;
    const size_t n = std::min(times.size(), amplitudes.size());
    // Has to precede the reads of amplitudes[0], front() and back(), which need at least one
    // record.
    if (n == 0) return empty();
    times.resize(n);
    amplitudes.resize(n);

    float low = amplitudes[0], high = amplitudes[0];
    for (float a : amplitudes) {
        low = std::min(low, a);
        high = std::max(high, a);
    }
    PlotData plot;
    plot.id = id;
    // Raw amplitudes need not start near zero, so the range follows both extremes, with 5% of the
    // extent below and 15% above: 0 to 200 gives -10 to 230. A flat signal at 100 gives 90 to 140.
    if (low == high)
        plot.yRange = {0.9 * double(low), 1.4 * double(low)};
    else
        plot.yRange = {double(low) - double(high - low) / 20, double(high) + 3 * double(high - low) / 20};
    // Taken while the times are still in seconds, so that length and times agree in unit; the
    // scaling follows the simplification.
    const double xLength = times.back() - times.front();
    auto [keptTimes, keptY] = simplifiedCurve(times, amplitudes, xLength, high - low, plotSimplifyMethod_);
    plot.x = std::move(keptTimes);
    for (auto& t : plot.x)
        t *= xScale;
    plot.y = std::move(keptY);
    plot.yTitle = dnTitle;
    plot.title = definition->name;
    plot.markers = sampleMarkers(*definition);
    for (auto& m : meanLine(*definition))
        plot.markers.push_back(std::move(m));
    plot.annotations = processedAnnotations(*definition);
    plot.annotations.push_back(titleAnnotation(plot.title));
    return plot;
}

// The title is black on the white and print themes and white on the others, so it stands out from
// the background. It sits just above the category text, which is placed at 0.6.
WaveformsPlotAnnotation WaveformsPlotModel::titleAnnotation(const std::string& title) const {
    const bool light = theme_ == PlotTheme::white || theme_ == PlotTheme::print;
    WaveformsPlotAnnotation annotation;
    annotation.location = {0.02, 0.7};
    annotation.coordinates = WaveformsPlotAnnotation::Coordinates::normal;
    annotation.color = Color(light ? ColorCase::macOsBlack : ColorCase::macOsWhite, 1.0);
    annotation.label = title;
    annotation.alignment = WaveformsPlotAnnotation::Alignment::bottom;
    annotation.fontSize = 14;
    return annotation;
}

} // namespace Corvale
