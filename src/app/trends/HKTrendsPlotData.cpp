/*
 * Prepares what the trend plot draws: a series per channel with its line, y ranges, command lines
 * and captions, then the drawing order and the common time range. The series are made first and
 * finishPlotData() runs once all are in place, because the time range spans them all; point()
 * relies on that range and order. In the coordinate lists NaN marks a break in the line, so code
 * that reads them has to skip it or treat it as no value.
 */
#include "app/trends/HKTrendsPlotData.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "NumericalMethods/Numerics.hpp"
#include "Support/core/errors/Logging.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {

using DataPlot::PlotRange;

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

std::optional<double> entry(const std::vector<double>& list, size_t record) {
    // A record past the end and a break mark both read as no value.
    if (record >= list.size() || std::isnan(list[record])) return std::nullopt;
    return list[record];
}

} // namespace

std::string HKTrendsPlotData::unitSymbol(PacketDecoder::PacketItemUnit unit) {
    using PacketDecoder::PacketItemUnit;
    switch (unit) {
    case PacketItemUnit::volt:
        return "V";
    case PacketItemUnit::ampere:
        return "A";
    case PacketItemUnit::milliAmpere:
        return "mA";
    case PacketItemUnit::celcius:
        return "°C";
    case PacketItemUnit::none:
        // No symbol: leaves the switch for the empty text below.
        break;
    }
    return {};
}

// Steps of zero or less are left out, so repeated or backward times do not pull the median down.
// Without a positive step there is no median.
std::optional<double> HKTrendsPlotData::medianStep(std::span<const double> times) {
    std::vector<double> steps;
    steps.reserve(times.size());
    for (size_t i = 0; i + 1 < times.size(); ++i)
        if (const double step = times[i + 1] - times[i]; step > 0) steps.push_back(step);
    if (steps.empty()) return std::nullopt;
    const size_t middle = steps.size() / 2;
    // Puts the middle step at its sorted place with no larger one in front, without a full sort.
    // For an even count the lower middle is therefore the largest of the front part: steps 1, 2,
    // 3, 4 have the upper middle 3 and the lower 2, giving 2.5.
    std::nth_element(steps.begin(), steps.begin() + middle, steps.end());
    const double upper = steps[middle];
    if (steps.size() % 2) return upper;
    const double lower = *std::max_element(steps.begin(), steps.begin() + middle);
    return (lower + upper) / 2;
}

HKTrendsPlotData::PlotData
HKTrendsPlotData::PlotData::make(int64_t id, std::span<const double> times, std::span<const double> values,
                                 const std::vector<CommandEvent>& commands, const TimeSetup* timeSetup,
                                 const HKChannel& channel, const std::optional<HKChannelConfig>& config,
                                 DataPlot::PlotTheme theme, PlotRange yUserRange, bool automaticYRange) {
    PlotData series;
    series.id = id;
    // Surplus entries of the longer list are ignored.
    const size_t count = std::min(times.size(), values.size());

    // Gaps: steps wider than three median steps break the line.
    std::vector<size_t> gaps;
    // Two samples have a single step, which cannot exceed three times itself, so the search starts
    // at three. Times 0, 1, 2, 10, 11 have a median step of 1; the step of 8 is a gap recorded at
    // index 2, and the line becomes 0, 1, 2, NaN, 10, 11.
    if (count >= 3)
        if (const auto median = medianStep(times.first(count)))
            for (size_t i = 0; i + 1 < count; ++i)
                if (times[i + 1] - times[i] > 3 * *median) gaps.push_back(i);
    series.x.reserve(count + gaps.size());
    series.y.reserve(count + gaps.size());
    auto gap = gaps.begin();
    for (size_t i = 0; i < count; ++i) {
        series.x.push_back(times[i]);
        series.y.push_back(values[i]);
        // The gap indices ascend, so one iterator keeps pace with the samples. The mark goes into
        // both lists to keep x and y aligned.
        if (gap != gaps.end() && *gap == i) {
            series.x.push_back(missing);
            series.y.push_back(missing);
            ++gap;
        }
    }

    const auto symbol = unitSymbol(channel.unit);
    series.yTitle = "(" + symbol + ")";
    if (config) {
        series.title = config->label;
        series.color = Colours::Color::custom(config->color.r, config->color.g, config->color.b, config->color.a);
    } else {
        series.title = channel.description;
        series.color = Colours::Color(Colours::ColorCase::cornflowerBlueCrayola, 1);
    }

    // Automatic y range.
    double minimum = 0;
    double maximum = 1;
    // Taken from the incoming values and not from series.y, whose break marks would upset the
    // comparisons. Without samples the limits stay 0 and 1.
    if (count > 0) {
        const auto [low, high] = std::minmax_element(values.begin(), values.begin() + ptrdiff_t(count));
        minimum = *low;
        maximum = *high;
    }
    // Equal values have no height to derive a range from, so a fiftieth of the user range serves
    // as the step. For a value of 3 and a user range of 0 to 10 the step is 0.2 and the range 2.8
    // to 4, with the line a sixth of the way up.
    if (count > 0 && minimum == maximum) {
        const double step = (yUserRange.x1 - yUserRange.x0) / 50;
        series.flatline = true;
        // A user range of no height would leave the line on a range of none.
        if (step == 0 || !std::isfinite(step))
            series.yAutomaticRange = {minimum - 0.5, minimum + 1.5};
        else
            series.yAutomaticRange = {minimum - step, minimum + 5 * step};
    } else {
        // Half the span is added on either side: values from 2 to 6 give 0 to 8, so the data fill
        // the middle half. Without samples the range is -0.5 to 1.5.
        const double half = (maximum - minimum) * 0.5;
        series.yAutomaticRange = {minimum - half, maximum + half};
    }
    series.yUserRange = yUserRange;

    // Command lines over the effective y range.
    const auto& lines = automaticYRange ? series.yAutomaticRange : series.yUserRange;
    const auto log = Support::namedLogger<"HKTrendsPlotData">();
    for (const auto& command : commands) {
        const auto date = command.date(timeSetup);
        if (!date) continue;
        const auto day = Spice::date2jd(*date);
        if (!day) continue;
        if (log->should_log(spdlog::level::debug)) log->debug("command @ {}: {}", date->iso8601String(true), *day);
        // Each command is a vertical line of two points at the same day, followed by a mark that
        // keeps it from being joined to the next one. Commands without a date or Julian day add
        // nothing.
        series.xCommands.insert(series.xCommands.end(), {*day, *day, missing});
        series.yCommands.insert(series.yCommands.end(), {lines.x0, lines.x1, missing});
    }

    // Annotations in the theme's text colour.
    const bool dark = theme == DataPlot::PlotTheme::black || theme == DataPlot::PlotTheme::none;
    const Colours::Color text(dark ? Colours::ColorCase::macOsWhite : Colours::ColorCase::macOsBlack, 1);
    series.annotations.push_back({{0.02, 0.8}, text, 14, series.title, TrendAnnotation::Alignment::bottom});
    // This caption is left out for fewer than two samples or when moment() gives no result.
    if (count >= 2) {
        const auto moments =
            NumericalMethods::Numerics::moment(std::vector<double>(values.begin(), values.begin() + ptrdiff_t(count)));
        if (moments)
            series.annotations.push_back({{0.975, 0.8},
                                          text,
                                          12,
                                          fmt::format("({:.1f}±{:.1f}){}", (*moments)[0], (*moments)[1], symbol),
                                          TrendAnnotation::Alignment::right});
    }
    return series;
}

// Field 0 is the time and field 1 the value, break marks included in the record count; other
// fields have no value.
std::optional<double> HKTrendsPlotData::PlotData::value(int field, size_t record) const {
    if (field == 0) return entry(x, record);
    if (field == 1) return entry(y, record);
    return std::nullopt;
}

std::optional<double> HKTrendsPlotData::PlotData::commandValue(int field, size_t record) const {
    if (field == 0) return entry(xCommands, record);
    if (field == 1) return entry(yCommands, record);
    return std::nullopt;
}

void HKTrendsPlotData::finishPlotData() {
    // Highest id first: ids 0, 1, 2 end up as 2, 1, 0. A position in plotData is then no longer
    // the channel's place in the selection; the id still is.
    std::stable_sort(plotData.begin(), plotData.end(),
                     [](const PlotData& a, const PlotData& b) { return a.id > b.id; });
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const auto& series : plotData)
        for (const double day : series.x)
            if (!std::isnan(day)) {
                low = std::min(low, day);
                high = std::max(high, day);
            }
    // Without samples this is an inverted range from plus to minus infinity, in which point()
    // finds nothing.
    xRange = {low, high};
}

// Takes the first two numbers that are not NaN as x and y, so NaN, 5, 3 is read as the point (5,
// 3). plotIndex counts in the order left by finishPlotData(). Too few numbers, an unknown index or
// a point outside the ranges gives a default point; the range ends count as inside.
DataPlot::PlotPoint HKTrendsPlotData::point(std::span<const double> from, size_t plotIndex,
                                            bool automaticYRange) const {
    std::vector<double> numbers;
    for (const double number : from)
        if (!std::isnan(number)) numbers.push_back(number);
    if (numbers.size() < 2 || plotIndex >= plotData.size()) return {};
    const double x = numbers[0];
    const double y = numbers[1];
    const auto& yRange = plotData[plotIndex].yRange(automaticYRange);
    if (xRange.x0 <= x && x <= xRange.x1 && yRange.x0 <= y && y <= yRange.x1) return {x, y};
    return {};
}

} // namespace Corvale
