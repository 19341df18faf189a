#pragma once
// The Event Waveforms window's plot: one event's WaveformsPlotData as a
// column of stacked graphs on one time axis (entry 0 at the bottom, the time
// labels and the "Time (µs)" title on the bottom graph only, the top frame
// axis on the top one), each with its data line, annotations and markers.
// The live plot sits in the plot view; the PDF export draws a second one
// over an off-screen view with the white theme.
//
// Series identifiers: the data line of graph i is i (0 … 999), marker j of
// graph i is 1,000,000 + i × 10,000 + j (graphs below 100, markers below
// 10,000), so that no marker of the bottom graph is ever answered as a data
// line; the four marker lines of the base are -111, -110, -114 and -115.
//
// GUI thread only.

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "DataPlot/DataPlotWithMarkers.hpp"
#include "DataPlot/PlotAnnotation.hpp"
#include "app/waveforms/WaveformsPlotData.hpp"

namespace Corvale {

class WaveformsPlot : public ::DataPlot::DataPlotWithMarkers {
  public:
    struct Values {
        int graph;
        friend bool operator==(const Values&, const Values&) = default;
    };
    struct Marker {
        int graph;
        int marker;
        friend bool operator==(const Marker&, const Marker&) = default;
    };
    enum class MarkerLine { permantentVerticalPlotMarker, permantentHorizontalPlotMarker, horizontalPlotMarker,
                            verticalPlotMarker };
    using PlotIdentifier = std::variant<Values, Marker, MarkerLine>;

    static constexpr int maximumGraphs = 100;
    static constexpr int maximumMarkers = 10000;
    static constexpr double topReserve = 10;
    static constexpr double bottomReserve = 55;

    // Nothing for an identifier out of the coding's limits.
    static std::optional<int> plotIdentifier(const PlotIdentifier& identifier);
    static std::optional<PlotIdentifier> identifier(const QVariant& plotIdentifier);

    // The graph annotation of a plot-data annotation (also drawn by the event catalogue's plots).
    static std::unique_ptr<::DataPlot::PlotAnnotation> annotation(const WaveformsPlotAnnotation& annotation);

    WaveformsPlot() = default;
    WaveformsPlot(QWidget* plotView, ::DataPlot::PlotTheme theme);
    ~WaveformsPlot() override;

    const std::optional<WaveformsPlotData>& plotData() const { return plotData_; }
    void setPlotData(std::optional<WaveformsPlotData> data) { plotData_ = std::move(data); }
    void setPlotTheme(::DataPlot::PlotTheme theme) { setTheme(theme); }
    double xScale() const { return xScale_; }
    std::array<double, 2> xRange() const { return xRange_; }

    // The host's new container: six empty stacked graphs.
    void setPlotView(QWidget* container) override;
    // Without a count the data's number of entries (one without data); a
    // count below 1 keeps the graphs as they are.
    void setupViews(std::optional<int> count = std::nullopt);
    // Draws every graph over (from, to) seconds; equal bounds draw the data's
    // own range. Entries beyond the hosting views are not drawn, hosting
    // views beyond the entries are emptied.
    void draw(double from, double to);
    void updatePlot(double from, double to) override { draw(from, to); }
    void reloadPlot() override;

  protected:
    int seriesRecords(const QVariant& identifier) const override;
    std::optional<double> seriesNumber(const QVariant& identifier, int field, int index) const override;
    std::optional<::DataPlot::DataLabel> dataLabel(const QVariant& identifier, int index) const override;
    QVariant markerIdentifier(::DataPlot::DataPlotMarker marker) const override;

  private:
    void drawGraph(size_t index);
    const WaveformsPlotMarker* marker(int graph, int index) const;

    std::optional<WaveformsPlotData> plotData_;
    std::array<double, 2> xRange_{0, 0};
    double xScale_ = 1e6;
    std::vector<std::unique_ptr<::DataPlot::PlotAnnotation>> annotations_;
};

// The rich text (HTML) of a subscripted label.
QString subscriptedLabelHTML(const SubscriptedLabel& label);

} // namespace Corvale
