#pragma once
// Turns one impact event (its spectrum, the project's spectrometer and,
// when the overlays are shown, the on-board processed event) into the
// stacked plot of the Event Waveforms window: one graph per gain stage of
// the spectrometer (DN above the waveform's baseline), then one per
// auxiliary channel (raw DN in the time window ±80 µs), each with its title
// and the processed event's values in one reserved colour. Every trace is
// decimated by the polyline simplifier before it reaches the plot.
//
//   WaveformsPlotModel model(spectrum, spectrometer, processedEvent, PlotTheme::white);
//   WaveformsPlotData data = model.plotData(); // gain stages, then auxiliary channels
//
// plotData() may be called from any thread; it runs the channels of each
// group side by side on oneTBB (the gain stages finish before the auxiliary
// channels start) and reads the spectrum through its own guards. Missing
// data never fails: a stage or channel without usable samples gets its
// empty graph, a missing spectrum or stage list a plot without graphs.

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <memory>
#include <optional>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "Instruments/definitions/Gain.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Instruments/spectrometer/Spectrometer+AuxiliaryChannels.hpp"
#include "NumericalMethods/signal/SimplifyPolyline.hpp"
#include "app/waveforms/WaveformsPlotData.hpp"
#include "events/records/ProcessedEvent.hpp"

namespace Events {
class Spectrum;
}
namespace Instruments {
class Spectrometer;
}
namespace Waveforms {
class Waveform;
}

namespace Corvale {

class WaveformsPlotModel {
  public:
    using Method = NumericalMethods::SimplifyPolylineMethod;
    using PlotData = WaveformsPlotData::PlotData;

    // The settings a build reads, captured when the model is made.
    struct Settings {
        Method plotSimplifyMethod = Method::nthPoint;
        std::vector<double> relativeAmplitudeRange{0.15, 0.85};
        DataPlot::PlotTheme projectPlotTheme = DataPlot::PlotTheme::black;
        // The shared preference manager's values now.
        static Settings current();
    };

    static constexpr double xScale = 1e6;
    static constexpr long pointsPerInterval = 2000;
    // The auxiliary window and the overall x range, seconds.
    static constexpr std::array<double, 2> timeWindow{-80, 80};
    static constexpr std::array<double, 2> markerLineRange{-8.0e7, 8.0e7};
    static const Colours::Color fswProcessedColor;

    // A missing theme is the settings' plot theme.
    WaveformsPlotModel(std::shared_ptr<Events::Spectrum> spectrum,
                       std::shared_ptr<Instruments::Spectrometer> spectrometer,
                       std::optional<Events::ProcessedEvent> processedEvent,
                       std::optional<DataPlot::PlotTheme> theme = std::nullopt,
                       Settings settings = Settings::current());

    WaveformsPlotData plotData() const;

    DataPlot::PlotTheme theme() const { return theme_; }
    // The stored range, or the default [0.15, 0.85] when it has fewer than
    // two values or no width (the axis would have no finite bounds).
    std::array<double, 2> relativeAmplitudeRange() const { return relativeAmplitudeRange_; }

    // The graphs of each group, in id order.
    std::vector<PlotData> gainStagePlotData() const;
    std::vector<PlotData> auxiliaryPlotData() const;
    PlotData plotData(Instruments::Gain gain, const Instruments::GainStageDefinition& definition,
                      const Waveforms::Waveform* waveform, const std::vector<double>& timeAxis,
                      double timeSpan) const;
    PlotData plotData(Instruments::AuxiliaryChannel channel) const;

    // The processed event's overlays of one graph; nothing without a processed event.
    std::vector<WaveformsPlotMarker> peakMarkers(const Instruments::GainStageDefinition& definition,
                                                 const Waveforms::Waveform& waveform) const;
    std::optional<WaveformsPlotMarker> peakMarker(int n, const Instruments::GainStageDefinition& definition,
                                                  const Waveforms::Waveform& waveform) const;
    std::vector<WaveformsPlotMarker> meanLine(const Instruments::GainStageDefinition& gainStage) const;
    std::vector<WaveformsPlotAnnotation> processedAnnotations(const Instruments::GainStageDefinition& gainStage) const;
    std::vector<WaveformsPlotMarker> sampleMarkers(const Instruments::WaveformDefinition& channel) const;
    std::vector<WaveformsPlotMarker> meanLine(const Instruments::WaveformDefinition& channel) const;
    std::vector<WaveformsPlotAnnotation> processedAnnotations(const Instruments::WaveformDefinition& channel) const;

    // The title of every graph, white on the dark themes and black on the light ones.
    WaveformsPlotAnnotation titleAnnotation(const std::string& title) const;

    // The gain's graph id (gain1 1 … hdr 9).
    static int plotID(Instruments::Gain gain);

  private:
    std::vector<WaveformsPlotMarker> meanLine(Waveforms::WaveformType type) const;
    PlotData emptyPlot(int id, std::string title) const;

    std::shared_ptr<Events::Spectrum> spectrum_;
    std::optional<Events::ProcessedEvent> processedEvent_;
    std::shared_ptr<Instruments::Spectrometer> spectrometer_;
    std::map<Instruments::Gain, Instruments::GainStageDefinition> gainStageDefinitions_;
    std::unordered_map<Instruments::AuxiliaryChannel, Instruments::WaveformDefinition> auxiliaryDefinitions_;
    Method plotSimplifyMethod_;
    std::array<double, 2> relativeAmplitudeRange_;
    DataPlot::PlotTheme theme_;
};

// The decimated curve of (x, y), cut to their common length; the curve as
// it is when it cannot be decimated (fewer than two points).
NumericalMethods::SimplifyPolyline::Curve simplifiedCurve(const std::vector<double>& x, const std::vector<float>& y,
                                                          double xLength, float yLength,
                                                          NumericalMethods::SimplifyPolylineMethod method);

} // namespace Corvale
