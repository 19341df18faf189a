#pragma once
// The housekeeping trend plot: one stacked panel per series of its
// `HKTrendsPlotData` (panel 0 at the bottom, 55 px more room below it for
// the time labels, 10 px more above the top panel), all panels over one
// time axis in Julian days. Each panel draws its values line, the command
// lines when there are commands, its title and statistics texts, and the
// vertical markers of a time-range pick. It is its own data source: plots
// are named by number, `values(i)` i, `commands(i)` 1000 + i, the markers
// -115 (moving vertical), -114 (moving horizontal), -111 (permanent
// vertical), -110 (permanent horizontal). The trend plot view owns one; the
// PDF export makes a second one off screen. GUI thread only.

#include <QColor>
#include <QPoint>

#include <memory>
#include <optional>
#include <vector>

#include "DataPlot/DataPlotWithMarkers.hpp"
#include "DataPlot/PlotAnnotation.hpp"
#include "app/models/TrendPlotTypes.hpp"
#include "app/trends/HKTrendsPlotData.hpp"

namespace Corvale {

class HKTrendsPreferences;

class HKTrendsPlot final : public ::DataPlot::DataPlotWithMarkers, public HKTrendsPlotBase {
  public:
    struct PlotIdentifier {
        enum class Case {
            values,
            commands,
            permantentVerticalPlotMarker,
            permantentHorizontalPlotMarker,
            horizontalPlotMarker,
            verticalPlotMarker
        };
        Case kind = Case::values;
        int index = 0;
        int number() const;
        // 0...99 values, 1000...1099 commands, the four marker numbers; nothing else.
        static std::optional<PlotIdentifier> fromNumber(const QVariant& number);
        friend bool operator==(const PlotIdentifier&, const PlotIdentifier&) = default;
    };

    static constexpr double paddingTop = 10;
    static constexpr double paddingBottom = 55;

    // The automatic-y-range setting is read from `preferences` (the shared
    // preference manager when none is given).
    explicit HKTrendsPlot(HKTrendsPreferences* preferences = nullptr);
    // An off-screen plot in `plotView` with `theme` (no panels yet).
    HKTrendsPlot(QWidget* plotView, ::DataPlot::PlotTheme theme, HKTrendsPreferences* preferences = nullptr);
    ~HKTrendsPlot() override;

    const std::optional<HKTrendsPlotData>& plotData() const { return plotData_; }
    // Publishes data without laying the panels out again (the PDF export).
    void setPlotData(std::optional<HKTrendsPlotData> data) { plotData_ = std::move(data); }
    // Stacks one panel per series, takes the data's theme and x range and shows the data.
    void configure(const HKTrendsPlotData& data);
    // Applies an x range to every panel that has a series; equal ends keep the stored range.
    void setRange(::DataPlot::PlotRange range);
    ::DataPlot::PlotRange xRange() const { return xRange_; }
    double xScale() const { return xScale_; }

    // DataPlot
    void updatePlot(double from, double to) override { setRange({from, to}); }
    void reloadPlot() override;
    // Lays `count` panels out in the host (the PDF export's fixed number).
    void embedPanels(int count);
    QCPAxisRect* graph(size_t index) const;

    // HKTrendsPlotBase: the panel under an event and the data point there.
    std::optional<Hit> panel(const PlotMouseEvent& event) const override;
    std::optional<PlotPoint> dataPoint(int panel, const PlotMouseEvent& event) const override;
    // The panel index under a point of the host, counted upwards from its bottom edge.
    std::optional<int> panelIndex(double yUp) const;
    void setVerticalMarker(std::optional<int> panel, double x) override;
    void setPermanentVerticalMarker(std::optional<int> panel, double x) override;
    void moveVerticalMarker(int panel, const PlotMouseEvent& event) override;
    void removeVerticalMarkers(int panel) override;

    // The data source.
    QVariant markerIdentifier(::DataPlot::DataPlotMarker marker) const override;

  protected:
    int seriesRecords(const QVariant& identifier) const override;
    std::optional<double> seriesNumber(const QVariant& identifier, int field, int index) const override;

  private:
    bool automaticYRange() const;
    QPoint hostPosition(const PlotMouseEvent& event, const QWidget* view) const;
    void setupGraph(size_t index, ::DataPlot::PlotRange range);
    void setupEmptyPanel(QCPAxisRect* graph, bool isTop, bool isBottom, ::DataPlot::PlotRange range);
    void closeFrame(QCPAxisRect* graph, bool isTop);
    QCPAxisRect* markerGraph(std::optional<int> panel);
    void addLine(QCPAxisRect* graph, const QVariant& identifier, QColor color, const ScatterOptions& options,
                 const std::vector<double>& x, const std::vector<double>& y);

    HKTrendsPreferences* preferences_;
    std::optional<HKTrendsPlotData> plotData_;
    ::DataPlot::PlotRange xRange_{0, 1};
    double xScale_ = 1;
    std::vector<std::unique_ptr<::DataPlot::PlotAnnotation>> annotations_;
};

} // namespace Corvale
