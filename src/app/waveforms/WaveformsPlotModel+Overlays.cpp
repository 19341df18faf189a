// The processed event's overlays of the waveform graphs: the TOF peaks, the
// baseline line and the category, line-count, S2N and baseline texts of the
// processed gain stage, and the characteristic samples, baseline, clipping
// and S2N texts of the charge channels. Each item needs only its own values.
#include <cmath>
#include <string>

#include "Support/core/errors/Logging.hpp"
#include "Waveforms/waveform/Waveform.hpp"
#include "app/waveforms/WaveformsPlotModel.hpp"

namespace Corvale {

namespace {

using Alignment = WaveformsPlotAnnotation::Alignment;
using Waveforms::WaveformType;

// The common form of the processed-event texts. Places given as fractions of the visible ranges
// keep a text where it is whatever the amplitudes are, and the shared colour tells it from the
// black or white title.
WaveformsPlotAnnotation processedText(std::string label, std::array<double, 2> location, Alignment alignment,
                                      float fontSize) {
    WaveformsPlotAnnotation annotation;
    annotation.location = location;
    annotation.coordinates = WaveformsPlotAnnotation::Coordinates::normal;
    annotation.color = WaveformsPlotModel::fswProcessedColor;
    annotation.label = std::move(label);
    annotation.alignment = alignment;
    annotation.fontSize = fontSize;
    return annotation;
}

// A mean of 812 and a delta of 4 read "Baseline: 812±4"; both are whole numbers, so no decimals
// appear.
std::string baselineText(int64_t mean, int64_t delta) {
    return "Baseline: " + std::to_string(mean) + "\u00B1" + std::to_string(delta);
}

// The point size of the platform's small system font.
constexpr float smallSystemFontSize = 11;

} // namespace

// Needs a peak count above zero and first-peak values for this stage's waveform type. The count
// only opens the search and does not bound it: peaks 1 to 5 are all tried, and peakMarker() leaves
// out those without a sample.
std::vector<WaveformsPlotMarker> WaveformsPlotModel::peakMarkers(const Instruments::GainStageDefinition& definition,
                                                                 const Waveforms::Waveform& waveform) const {
    std::vector<WaveformsPlotMarker> markers;
    if (!processedEvent_) return markers;
    const auto count = processedEvent_->peakCount();
    if (!count || *count <= 0 || !processedEvent_->peak1Values(definition.waveformType)) return markers;
    for (int n = 1; n <= 5; ++n)
        if (auto marker = peakMarker(n, definition, waveform)) markers.push_back(std::move(*marker));
    return markers;
}

// Places the peak by its height above the baseline, because the stage's curve is drawn that way
// too: a raw amplitude of 5000 over a baseline of 812 is marked at 4188. Gives nothing when the
// event has no sample for peak n.
std::optional<WaveformsPlotMarker> WaveformsPlotModel::peakMarker(int n,
                                                                  const Instruments::GainStageDefinition& definition,
                                                                  const Waveforms::Waveform& waveform) const {
    if (!processedEvent_) return std::nullopt;
    const auto peak = processedEvent_->peakSample(n, definition.waveformType);
    if (!peak) return std::nullopt;
    // The detour through float rounds the baseline just as plotData() does for the curve, so
    // marker and curve are lowered by the same amount.
    const double baseLine = double(float(waveform.baseLine()));
    const double height = double(peak->rawAmplitude) - baseLine;
    Support::namedLogger<"WaveformsPlotModel">()
        ->info("Peak {}: {:f} @ {} ({:f}\u00B5s)", n, height, peak->index, peak->time * xScale);
    // Without a finite baseline the height is no number, and the label gives the sample alone.
    std::string label = "#" + std::to_string(n) + " @(" + std::to_string(peak->index);
    // Converting a NaN or an infinity to an integer is undefined behaviour, so the height is
    // tested first. The label drops the fraction towards zero, 4188.7 becoming 4188, while the
    // marker keeps the full value.
    if (std::isfinite(height))
        label += ", " + std::to_string(int64_t(std::trunc(height))) + ")";
    else
        label += ")";
    return WaveformsPlotMarker::symbol(peak->time * xScale, height, std::move(label), fswProcessedColor);
}

// The common part of both other overloads. Without an event or a mean the list is empty, so
// callers append the result without a test of their own.
std::vector<WaveformsPlotMarker> WaveformsPlotModel::meanLine(WaveformType type) const {
    if (!processedEvent_) return {};
    const auto mean = processedEvent_->mean(type);
    if (!mean) return {};
    return {WaveformsPlotMarker::horizontalLine(double(*mean), markerLineRange, fswProcessedColor, 1)};
}

// Only the stage whose type is the event's processed TOF waveform gets the line. The event is
// tested first because the comparison reads from it.
std::vector<WaveformsPlotMarker> WaveformsPlotModel::meanLine(const Instruments::GainStageDefinition& gainStage) const {
    if (!processedEvent_ || gainStage.waveformType != processedEvent_->processedTofWaveform()) return {};
    return meanLine(gainStage.waveformType);
}

// Category and line count each stand on their own, but the S2N and baseline texts come as a pair:
// if the S2N, the mean or the delta is absent, neither is added. A stage other than the processed
// one gets no texts here, just the title that plotData() adds.
std::vector<WaveformsPlotAnnotation>
WaveformsPlotModel::processedAnnotations(const Instruments::GainStageDefinition& gainStage) const {
    std::vector<WaveformsPlotAnnotation> annotations;
    if (!processedEvent_ || gainStage.waveformType != processedEvent_->processedTofWaveform()) return annotations;
    const auto type = gainStage.waveformType;
    if (const auto category = processedEvent_->category())
        annotations.push_back(processedText("Category " + std::to_string(*category), {0.02, 0.6}, Alignment::left, 12));
    // Singular for exactly one: "0 lines", "1 line", "2 lines".
    if (const auto count = processedEvent_->peakCount())
        annotations.push_back(processedText(std::to_string(*count) + (*count != 1 ? " lines" : " line"), {0.98, 0.65},
                                            Alignment::right, 11));
    const auto s2n = processedEvent_->signalToNoise(type);
    const auto mean = processedEvent_->mean(type);
    const auto delta = processedEvent_->delta(type);
    if (s2n && mean && delta) {
        annotations.push_back(processedText("S2N: " + std::to_string(*s2n), {0.98, 0.75}, Alignment::right, 11));
        annotations.push_back(processedText(baselineText(*mean, *delta), {0.98, 0.15}, Alignment::right, 11));
    }
    return annotations;
}

// Gives up to four markers, in the order of the table below. Each sample is looked up separately,
// so a missing one leaves the others in place.
std::vector<WaveformsPlotMarker> WaveformsPlotModel::sampleMarkers(const Instruments::WaveformDefinition& channel) const {
    std::vector<WaveformsPlotMarker> markers;
    if (!processedEvent_) return markers;
    const auto type = channel.waveformType;
    // Only borrowed for the four calls below; spectrometer_ keeps the object alive, and the
    // pointer is null when the model has none.
    const Instruments::Spectrometer* spectrometer = spectrometer_.get();
    const std::pair<std::optional<Events::ProcessedEvent::Sample>, const char*> samples[] = {
        {processedEvent_->impactSample(type, spectrometer, false), "0%"},
        {processedEvent_->tenPercentSample(type, spectrometer, false), "10%"},
        {processedEvent_->ninetyPercentSample(type, spectrometer, false), "90%"},
        {processedEvent_->maximumAmplitudeSample(type, spectrometer, false), "100%"},
    };
    for (const auto& [sample, subscript] : samples) {
        if (!sample) continue;
        SubscriptedLabel label{"t", subscript, "@ " + std::to_string(sample->index), smallSystemFontSize, false,
                               fswProcessedColor};
        // The raw amplitude is used without subtracting a baseline, because the channel's curve is
        // drawn from raw amplitudes as well. Only the time is scaled, to match the curve's x
        // values.
        markers.push_back(WaveformsPlotMarker::symbol(sample->time * xScale, double(sample->rawAmplitude),
                                                      std::move(label), fswProcessedColor));
    }
    return markers;
}

// Unlike the gain stages there is no test for a processed waveform: a channel gets its line as
// soon as the event has a mean for it.
std::vector<WaveformsPlotMarker> WaveformsPlotModel::meanLine(const Instruments::WaveformDefinition& channel) const {
    return meanLine(channel.waveformType);
}

// The baseline text depends on mean and delta alone. "Clipped" and the S2N text share one place on
// the graph, so at most one of them is added.
std::vector<WaveformsPlotAnnotation>
WaveformsPlotModel::processedAnnotations(const Instruments::WaveformDefinition& channel) const {
    std::vector<WaveformsPlotAnnotation> annotations;
    if (!processedEvent_) return annotations;
    const auto type = channel.waveformType;
    const auto mean = processedEvent_->mean(type);
    const auto delta = processedEvent_->delta(type);
    if (mean && delta)
        annotations.push_back(processedText(baselineText(*mean, *delta), {0.98, 0.15}, Alignment::right, 11));
    const auto clipped = processedEvent_->isClipped(type);
    // An unknown clipping state counts as not clipped, and the S2N text is then tried.
    if (clipped.value_or(false)) {
        annotations.push_back(processedText("Clipped", {0.98, 0.75}, Alignment::right, 11));
    } else {
        const auto maximum = processedEvent_->maximumAmplitude(type);
        const auto s2n = processedEvent_->signalToNoise(type);
        // The ratio is spelled out, as in "S2N: 5000/4=1250", but not calculated here: the figure
        // after the equals sign is the event's own.
        if (maximum && delta && s2n)
            annotations.push_back(processedText("S2N: " + std::to_string(*maximum) + "/" + std::to_string(*delta) +
                                                    "=" + std::to_string(*s2n),
                                                {0.98, 0.75}, Alignment::right, 11));
    }
    return annotations;
}

} // namespace Corvale
