#pragma once
// What one housekeeping trend plot shows: one series per selected channel,
// each in a panel of its own over a shared time axis (Julian days), with the
// executed commands as vertical lines and a title and a statistics text per
// panel. The trends view model builds a series per channel and then finishes
// the whole; the trend plot draws it and checks clicked points against it.
// Missing entries of the lines are NaN: the line breaks there.
//
//   HKTrendsPlotData data{Support::UUID(), PlotTheme::black};
//   data.plotData.push_back(HKTrendsPlotData::PlotData::make(0, days, values, {}, &timeSetup, channel,
//                                                            std::nullopt, PlotTheme::black, {0, 10}, false));
//   data.finishPlotData();

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DataPlot/PlotPoint.hpp"
#include "DataPlot/PlotRange.hpp"
#include "DataPlot/PlotThemeCase.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/commands/CommandEvent.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/settings/HKChannelConfig.hpp"
#include "colours/Color.hpp"

namespace Corvale {

class TimeSetup;

// A text of a trend panel, placed at fractions of the panel's x and y ranges.
struct TrendAnnotation {
    enum class Alignment { bottom, right };
    std::array<double, 2> location{0, 0};
    Colours::Color color{Colours::ColorCase::macOsWhite};
    float fontSize = 12;
    std::string text;
    Alignment alignment = Alignment::bottom;
    friend bool operator==(const TrendAnnotation&, const TrendAnnotation&) = default;
};

struct HKTrendsPlotData {
    struct PlotData {
        int64_t id = 0;        // the channel's position in the selection
        std::vector<double> x; // Julian days; NaN breaks the line
        std::vector<double> y; // values; NaN where x is
        bool flatline = false;
        DataPlot::PlotRange yUserRange;
        DataPlot::PlotRange yAutomaticRange;
        std::string yTitle; // "(V)", "()"
        std::string title;
        Colours::Color color{Colours::ColorCase::cornflowerBlueCrayola};
        std::vector<double> xCommands;            // t, t, NaN per command
        std::vector<double> yCommands;            // low, high, NaN per command
        std::vector<TrendAnnotation> annotations; // the title, then the statistics when there are some

        // One series: gaps wider than three times the median step break the
        // line, the automatic y range follows the values, the commands with a
        // date become lines over the effective y range. Throws the error of
        // a command's date conversion.
        static PlotData make(int64_t id, std::span<const double> times, std::span<const double> values,
                             const std::vector<CommandEvent>& commands, const TimeSetup* timeSetup,
                             const HKChannel& channel, const std::optional<HKChannelConfig>& config,
                             DataPlot::PlotTheme theme, DataPlot::PlotRange yUserRange, bool automaticYRange);

        // The automatic range when `automatic`, else the user range.
        const DataPlot::PlotRange& yRange(bool automatic) const { return automatic ? yAutomaticRange : yUserRange; }
        // Field 0 (x) or 1 (y) of a record of the values line and of the
        // command line; none for a missing entry or another field.
        std::optional<double> value(int field, size_t record) const;
        std::optional<double> commandValue(int field, size_t record) const;
    };

    Support::UUID id;
    DataPlot::PlotTheme theme = DataPlot::PlotTheme::black;
    std::vector<PlotData> plotData;
    DataPlot::PlotRange xRange;

    // Orders the series by id, the largest first, and spans `xRange` over
    // all their times ((+inf, -inf) without any).
    void finishPlotData();
    // (x, y) of a point of plot space when it lies in `xRange` and in the
    // series' effective y range (ends included), else (0, 0). The entries
    // that are no numbers are skipped; fewer than two give (0, 0).
    DataPlot::PlotPoint point(std::span<const double> from, size_t plotIndex, bool automaticYRange) const;

    // The unit symbol: "V", "A", "mA", "°C", nothing.
    static std::string unitSymbol(PacketDecoder::PacketItemUnit unit);
    // The median of the positive neighbour steps of the times; none without one.
    static std::optional<double> medianStep(std::span<const double> times);

    friend bool operator==(const HKTrendsPlotData& a, const HKTrendsPlotData& b) { return a.id == b.id; }
};

} // namespace Corvale
