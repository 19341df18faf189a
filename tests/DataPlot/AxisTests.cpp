/*
 * Tests the axes of a plot from the calendar arithmetic up to the drawn pixels. Julian dates are
 * split into calendar parts, these give the ticks and titles of time axes, and setupXAxis and
 * setupYAxis put them on the axes of a graph. Settings are read back from the axes where that is
 * enough; where ticks, grid lines or titles have to be seen, the plot is rendered and its pixels
 * are searched. Most cases create a container widget, attach a plot to it with setPlotView and
 * work on its first graph, which only then is at hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <qcustomplot.h>

#include "DataPlot/DataPlot.hpp"
#include "DataPlot/TimeAxisLabels.hpp"
#include "InkBox.hpp"
#include "SinglePanelPlot.hpp"
#include "Support/core/values/Calendar.hpp"
#include "Support/formatting/EmptyFormatter.hpp"

using namespace DataPlot;

namespace {

// Julian dates of UT instants, computed with Python's datetime:
// (datetime(...) - datetime(2000, 1, 1, 12)).total_seconds() / 86400 + 2451545.0
constexpr double march1Noon = 2460371.0;        // 2024-03-01 12:00
// Julian days begin at noon, so a noon is a whole number and a midnight ends in .5; one hour is
// 1/24, about 0.0417.
constexpr double march3Noon = 2460373.0;        // 2024-03-03 12:00
constexpr double march1At1300 = 2460371.0416666665;
constexpr double march1At1900 = 2460371.2916666665;
constexpr double march1At1000 = 2460370.9166666665;
constexpr double march1At1130 = 2460370.9791666665;
constexpr double march1At1004 = 2460370.9194444446;
constexpr double dec28At0600 = 2460306.75;      // 2023-12-28 06:00
constexpr double jan5At0600 = 2460314.75;       // 2024-01-05 06:00
constexpr double mid2020 = 2459015.5;           // 2020-06-15 00:00
constexpr double mid2023 = 2460110.5;           // 2023-06-15 00:00
constexpr double newYear2024 = 2460310.5;       // 2024-01-01 00:00
constexpr double march1Midnight = 2460370.5;    // 2024-03-01 00:00

// Drops the positions and keeps the label texts, so that they can be compared with a plain list.
QStringList texts(const TimeAxisLabels& l) {
    QStringList out;
    for (const auto& [at, text] : l.labels) out << text;
    return out;
}

using AxisPlot = SinglePanelPlot;

using XOptions = DataPlot::DataPlot::XAxisOptions;
using YOptions = DataPlot::DataPlot::YAxisOptions;

// Starts from the default options and lets the callable change single fields, so each call shows
// only what differs from the defaults. Options has to be named, as it appears in no argument that
// could deduce it.
template <typename Options, typename F>
Options options(F&& set) {
    Options o;
    set(o);
    return o;
}

} // namespace

TEST(Calendar, JulianDates) {
    const auto c = Support::julianDayComponents(march1At1130);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->year, 2024);
    EXPECT_EQ(c->month, 3);
    EXPECT_EQ(c->day, 1);
    EXPECT_EQ(c->hour, 11);
    EXPECT_EQ(c->minute, 30);
    // julianDayNumber gives the number of the day's noon; half a day less is the midnight at which
    // the day starts.
    EXPECT_EQ(Support::julianDayNumber(2024, 3, 1) - 0.5, march1Midnight);
    // The arguments are day, month, year: 31 + 29 + 1 = 61 in a leap year.
    EXPECT_EQ(Support::dayOfYear(1, 3, 2024), 61);
    // Despite the name the day comes first in the pair: day 32 is 1 February. Day 60 is 29
    // February in a leap year.
    EXPECT_EQ(Support::monthAndDay(32, 2023), std::make_pair(int64_t(1), int64_t(2)));
    EXPECT_EQ(Support::monthAndDay(60, 2024), std::make_pair(int64_t(29), int64_t(2)));
    // NaN and dates too large to split give no result.
    EXPECT_FALSE(Support::julianDayComponents(NAN));
    EXPECT_FALSE(Support::julianDayComponents(1e300));
    // 2000 is divisible by 400 and so a leap year; 1900 is divisible only by 100 and is not.
    EXPECT_TRUE(Support::isLeapYear(2000));
    EXPECT_FALSE(Support::isLeapYear(1900));
}

TEST(TimeAxisLabels, Cases) {
    // The length of the span selects the kind of label: years, days of the year, hours or minutes.
    // Day numbers start again at 001 after 365 in 2023. Four minutes still get a title but no
    // labels, while reversed and NaN spans get neither.
    const struct {
        double from, to;
        QString title;
        QStringList labels;
    } cases[] = {
        {march1Noon, march3Noon, "Days of 2024", {"061", "062", "063"}},
        {march1At1300, march1At1900, "Hours 2024-061", {"13:00", "14:00", "15:00", "16:00", "17:00", "18:00", "19:00"}},
        {march1At1000, march1At1130, "2024-061", {"10:00", "10:15", "10:30", "10:45", "11:00", "11:15", "11:30"}},
        {march1At1000, march1At1004, "2024-061", {}},
        {dec28At0600, jan5At0600, "Days of 2023-2024", {"363", "364", "365", "001", "002", "003", "004", "005"}},
        {mid2020, mid2023, "2020-2023", {"2020", "2021", "2022", "2023"}},
        {march3Noon, march1Noon, "", {}},
        {NAN, march1Noon, "", {}},
    };
    for (const auto& c : cases) {
        const auto labels = timeAxisLabels(c.from, c.to);
        EXPECT_EQ(labels.title, c.title) << c.title.toStdString();
        EXPECT_EQ(texts(labels), c.labels) << c.title.toStdString();
        // Ticks and labels belong together in pairs, so their counts must agree.
        EXPECT_EQ(labels.ticks.size(), size_t(c.labels.size()));
    }
    const auto days = timeAxisLabels(march1Noon, march3Noon);
    EXPECT_NEAR(days.ticks[0], march1Midnight, 1e-5); // before `from`
    // The fourth tick stands for 2023, which began 365 days before 1 January 2024.
    EXPECT_NEAR(timeAxisLabels(mid2020, mid2023).ticks[3], newYear2024 - 365, 1e-9);

    // Hour steps: 30 hours → 3 → 4; 200 hours → 12. Minute steps: 40 → 15, 39 → 10, 10 → 1.
    const auto hourStep = [](double hours) {
        const auto t = hourTickLocations(march1Noon, march1Noon + hours / 24);
        // Dates count in days, so the distance of two neighbouring ticks times 24 is the step in
        // hours; rounding removes the error of the subtraction.
        return std::lround((t[1] - t[0]) * 24);
    };
    EXPECT_EQ(hourStep(30), 4);
    EXPECT_EQ(hourStep(200), 12);
    EXPECT_EQ(hourStep(6), 1);
    const auto minuteStep = [](double minutes) {
        // The added 1e-9 day, less than a millisecond, keeps a span of exactly 40 minutes from
        // being computed as slightly less and falling into the 10-minute step.
        const auto t = minuteTickLocations(march1Noon, march1Noon + minutes / 1440 + 1e-9);
        return std::lround((t[1] - t[0]) * 1440);
    };
    EXPECT_EQ(minuteStep(40), 15);
    EXPECT_EQ(minuteStep(39), 10);
    EXPECT_EQ(minuteStep(10), 1);
}

TEST(Axes, ThemedAndBoundedForEmptySpans) {
    // Declared before the plot, so it is destroyed after it and outlives everything the plot has
    // put into it.
    QWidget container;
    container.resize(300, 200);
    AxisPlot plot(PlotTheme::white);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    QCPAxis* x = plot.setupXAxis(graph, 0, 0.01, 1, XOptions{});
    ASSERT_TRUE(x);
    // The decimals follow the tick spacing: a span of 0.01 needs three, an interval of 0.5 needs
    // one and an interval of 2 none.
    EXPECT_EQ(x->numberPrecision(), 3);
    EXPECT_EQ(x->basePen().color(), QColor(Qt::black));
    EXPECT_EQ(x->grid()->pen().color(), qColor(Colours::Color(Colours::ColorCase::macOsLightGray)));
    EXPECT_EQ(plot.setupXAxis(graph, 0, 1, 1, options<XOptions>([](auto& o) { o.majorInterval = 0.5; }))->numberPrecision(), 1);
    EXPECT_EQ(plot.setupXAxis(graph, 0, 10, 1, options<XOptions>([](auto& o) { o.majorInterval = 2.0; }))->numberPrecision(), 0);
    // The fourth argument scales the limits: 0 to 1000 times 0.001 is a range of 0 to 1.
    EXPECT_EQ(plot.setupXAxis(graph, 0, 1000, 0.001, options<XOptions>([](auto& o) { o.title = QString("Time"); }))->range(), QCPRange(0, 1));
    EXPECT_EQ(x->label(), "Time");
    plot.setupXAxis(graph, 0, 1, 1, XOptions{});
    EXPECT_EQ(x->label(), ""); // no title clears it
    QCPAxis* y = plot.setupYAxis(graph, -1, 1, 1, options<YOptions>([](auto& o) { o.title = QString("Charge"); }));
    plot.setupYAxis(graph, -1, 1, 1, YOptions{});
    EXPECT_EQ(y->label(), "Charge"); // kept
    EXPECT_EQ(plot.setupXAxis(nullptr, 0, 1, 1, XOptions{}), nullptr);

    // Empty, reversed and non-finite spans keep automatic ticks: a render
    // draws a handful of them, never a step's worth of millions.
    for (const auto& [from, to] : std::vector<std::pair<double, double>>{{5, 5}, {5, 1}, {0, INFINITY}, {NAN, 1}}) {
        QCPAxis* xAxis = plot.setupXAxis(graph, from, to, 1, XOptions{});
        QCPAxis* yAxis = plot.setupYAxis(graph, from, to, 1, YOptions{});
        // Ticks are only generated when the plot is laid out, so it has to be rendered before they
        // can be counted.
        plot.plotViews()[0]->toPixmap(300, 200);
        EXPECT_LE(xAxis->tickVector().size(), 20) << from << " " << to;
        EXPECT_LE(yAxis->tickVector().size(), 20) << from << " " << to;
    }
    // A time axis takes its ticks and title from the calendar.
    QCPAxis* time = plot.setupXAxis(graph, march1Noon, march3Noon, 1, options<XOptions>([](auto& o) { o.timeAxis = true; }));
    EXPECT_EQ(time->label(), "Days of 2024");
    // A text ticker holds exactly the ticks it was given, here one for each of the three days.
    EXPECT_EQ(time->ticker().dynamicCast<QCPAxisTickerText>()->ticks().size(), 3);
}

TEST(Axes, MinorTicksFormattersAndFurtherAxes) {
    QWidget container;
    container.resize(300, 200);
    AxisPlot plot(PlotTheme::black);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    // Four minor ticks per x interval; the y axis takes its count or 3.
    QCPAxis* x = plot.setupXAxis(graph, 0, 10, 1, XOptions{});
    QVector<double> ticks, subTicks;
    QVector<QString> labels;
    // Asking the ticker directly gives ticks, sub-ticks and labels without a render.
    x->ticker()->generate(x->range(), QLocale::c(), 'f', 0, ticks, &subTicks, &labels);
    ASSERT_GE(ticks.size(), 2);
    // n major ticks enclose n - 1 intervals with four minor ticks each: 6 major ticks would give 5
    // * 4 = 20.
    EXPECT_EQ(subTicks.size(), (ticks.size() - 1) * 4);
    QCPAxis* y = plot.setupYAxis(graph, 0, 10, 1, YOptions{});
    subTicks.clear();
    y->ticker()->generate(y->range(), QLocale::c(), 'f', 0, ticks, &subTicks, &labels);
    EXPECT_EQ(subTicks.size(), (ticks.size() - 1) * 3);
    plot.setupYAxis(graph, 0, 10, 1, options<YOptions>([](auto& o) { o.minorTicks = 1; }));
    subTicks.clear();
    y->ticker()->generate(y->range(), QLocale::c(), 'f', 0, ticks, &subTicks, &labels);
    EXPECT_EQ(subTicks.size(), ticks.size() - 1);

    // A formatter writes the labels (the empty one switches them off).
    plot.setupYAxis(graph, 0, 10, 1, options<YOptions>([](auto& o) {
        o.formatter = std::make_shared<Support::EmptyFormatter>();
    }));
    labels.clear();
    y->ticker()->generate(y->range(), QLocale::c(), 'f', 0, ticks, nullptr, &labels);
    // Needed first, because all_of is also true for an empty list and would then prove nothing.
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(std::all_of(labels.begin(), labels.end(), [](const QString& l) { return l.isEmpty(); }));

    // A further axis in the graph's plot space follows its range; one with a
    // plot space of its own keeps its range.
    QCPAxis* top = plot.setupXAxis(graph, 0, 5, 1, options<XOptions>([](auto& o) { o.newAxis = true; }));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->axisType(), QCPAxis::atTop);
    // Only the graph's own axis is given a new range here; the top axis must take it over.
    plot.setupXAxis(graph, 2, 4, 1, XOptions{});
    EXPECT_EQ(top->range(), QCPRange(2, 4));
    QCPAxis* own = plot.setupXAxis(graph, 100, 200, 1, options<XOptions>([](auto& o) {
        o.newAxis = true;
        o.newPlotSpace = true;
    }));
    EXPECT_NE(own, top); // every further axis is a new one
    EXPECT_EQ(own->range(), QCPRange(100, 200));
    // The axis with its own plot space was set to 100 to 200, and that must not reach the graph's
    // own axis.
    EXPECT_EQ(x->range(), QCPRange(2, 4));
    // Without ticks an axis shows no labels of its own.
    EXPECT_FALSE(plot.setupXAxis(graph, 0, 1, 1, options<XOptions>([](auto& o) { o.ticks = false; }))->tickLabels());
}

TEST(Axes, FrameAxesAndTheirPlaces) {
    QWidget container;
    container.resize(300, 200);
    AxisPlot plot(PlotTheme::white);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    // Both ranges are moved away from 0 to 1 first, so that the checks below show addFrameAxes
    // setting them.
    graph->axis(QCPAxis::atBottom)->setRange(0, 10);
    graph->axis(QCPAxis::atLeft)->setRange(0, 10);
    plot.addFrameAxes(graph, QString("Time"), std::nullopt);
    QCPAxis* bottom = graph->axis(QCPAxis::atBottom);
    QCPAxis* top = graph->axis(QCPAxis::atTop);
    QCPAxis* left = graph->axis(QCPAxis::atLeft);
    QCPAxis* right = graph->axis(QCPAxis::atRight);
    EXPECT_EQ(bottom->range(), QCPRange(0, 1));
    EXPECT_EQ(left->range(), QCPRange(0, 1));
    EXPECT_TRUE(top->visible());
    EXPECT_TRUE(right->visible());
    // Still one axis on each side: the frame uses the axes at hand and adds no second ones.
    EXPECT_EQ(graph->axes().size(), 4);
    // The far axes stand just inside the end of the range they cross, at 0.9999 on a range of 0 to
    // 1.
    EXPECT_EQ(DataPlot::DataPlot::orthogonalPosition(top), 0.9999);
    EXPECT_EQ(DataPlot::DataPlot::orthogonalPosition(right), 0.9999);
    EXPECT_EQ(DataPlot::DataPlot::orthogonalPosition(bottom), 0.0);
    EXPECT_EQ(bottom->label(), "Time");
    EXPECT_TRUE(bottom->tickLabels());
    EXPECT_FALSE(top->tickLabels());
    EXPECT_FALSE(right->tickLabels());
    EXPECT_FALSE(right->ticks());
    EXPECT_FALSE(top->grid()->visible());
    EXPECT_EQ(left->label(), "");

    // Places at the ranges' ends, scale types set, completion called even without far axes.
    bottom->setRange(2, 4);
    left->setRange(-1, 1);
    plot.positionFrameAxes(graph, {bottom, top, left, right}, ScaleType::linear, ScaleType::linear);
    // Each axis is placed on the range of the axis it crosses. The bottom one sits at -1, the
    // lower end of the left axis. The top one stays a ten-thousandth of the span below the upper
    // end: 1 - 0.0001 * 2 = 0.9998. On the range 2 to 4 the right one is at 4 - 0.0002 = 3.9998.
    EXPECT_DOUBLE_EQ(*DataPlot::DataPlot::orthogonalPosition(bottom), -1);
    EXPECT_DOUBLE_EQ(*DataPlot::DataPlot::orthogonalPosition(top), 0.9998);
    EXPECT_DOUBLE_EQ(*DataPlot::DataPlot::orthogonalPosition(left), 2);
    EXPECT_DOUBLE_EQ(*DataPlot::DataPlot::orthogonalPosition(right), 3.9998);
    QCPAxis* calledWith = nullptr;
    // A logarithmic axis cannot show zero or a change of sign, so the range -1 to 1 is replaced
    // before the scale type changes.
    left->setRange(1, 1000);
    plot.positionFrameAxes(graph, {bottom, nullptr, left, nullptr}, ScaleType::linear, ScaleType::logarithmic,
                           [&](QCPAxis* b, QCPAxis*) { calledWith = b; });
    // The callback has to run even though both far axes were passed as null.
    EXPECT_EQ(calledWith, bottom);
    EXPECT_EQ(left->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(right->scaleType(), QCPAxis::stLogarithmic); // the far axis shares the plot space
    EXPECT_TRUE(left->ticker().dynamicCast<QCPAxisTickerLog>());
    plot.plotViews()[0]->toPixmap(300, 200);

    // Titles in the theme's colour with their displacement.
    plot.setAxisTitle("Counts", left, {3, -4});
    EXPECT_EQ(left->label(), "Counts");
    EXPECT_EQ(left->labelColor(), QColor(Qt::black));
    EXPECT_EQ(DataPlot::DataPlot::titleDisplacement(left), QPointF(3, -4));
    // A null graph must be tolerated; the call only has to return.
    plot.addFrameAxes(nullptr, std::nullopt, std::nullopt);
}

// Columns (or rows) of a line of pixels that differ from white, as runs of neighbours: their middles.
std::vector<int> inkRuns(const QImage& image, QPoint start, QPoint step, int length) {
    std::vector<int> middles;
    int runStart = -1;
    // Runs one step past the last pixel, where ink is false without reading the image, so that a
    // run reaching the end of the line is closed as well.
    for (int i = 0; i <= length; ++i) {
        const QPoint at = start + step * i;
        const bool ink = i < length && image.pixelColor(at) != QColor(Qt::white);
        if (ink && runStart < 0) runStart = i;
        if (!ink && runStart >= 0) {
            // i is the first pixel after the run, so a run over 5 to 7 ends at i = 8 and its
            // middle is (5 + 8 - 1) / 2 = 6.
            middles.push_back((runStart + i - 1) / 2);
            runStart = -1;
        }
    }
    return middles;
}

TEST(Axes, GridLinesOnlyWhereTheAxisHasTicks) {
    QWidget container;
    container.resize(400, 200);
    AxisPlot plot(PlotTheme::white);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    // 12:30 to 18:30: calendar ticks at 13:00 ... 18:00. The further axes
    // have no ticks, so they draw no grid of their own beside the hours.
    const double from = march1Noon + 0.5 / 24;
    // 6.5 hours after noon is 18:30, so neither end of the axis falls on a full hour.
    const double to = march1Noon + 6.5 / 24;
    QCPAxis* time = plot.setupXAxis(graph, from, to, 1, options<XOptions>([](auto& o) { o.timeAxis = true; }));
    plot.setupXAxis(graph, from, to, 1, options<XOptions>([](auto& o) {
        o.newAxis = true;
        o.ticks = false;
        o.hideLabels = true;
    }));
    // Horizontal grid lines are switched off, as one lying on the scanned row would make the whole
    // row one run of ink.
    plot.setupYAxis(graph, 0, 1, 1, options<YOptions>([](auto& o) { o.gridLines = false; }));
    plot.setupYAxis(graph, 0, 1, 1, options<YOptions>([](auto& o) {
        o.newAxis = true;
        o.ticks = false;
        o.hideLabels = true;
    }));
    const QImage image = plot.plotViews()[0]->grab().toImage();
    // Two pixels less on each side keep the lines at the border of the plot area out of the scan.
    const QRect area = graph->rect().adjusted(2, 2, -2, -2);
    std::vector<int> hours;
    for (double tick : time->tickVector()) {
        const int x = int(std::floor(time->coordToPixel(tick)));
        // Ticks outside the scanned stretch are skipped. The others are stored relative to its
        // start, 10 pixels inside the area, because inkRuns counts from there.
        if (x > area.left() + 10 && x < area.right()) hours.push_back(x - area.left() - 10);
    }
    // The full hours from 13:00 to 18:00. A wrong count here would make the index of the hours
    // used below unreliable.
    ASSERT_EQ(hours.size(), 6u);
    // A row through the middle, right of the value axis's ticks, crosses the
    // six hour lines and nothing else.
    const std::vector<int> vertical = inkRuns(image, {area.left() + 10, area.center().y()}, {1, 0}, area.width() - 10);
    ASSERT_EQ(vertical.size(), hours.size()) << ::testing::PrintToString(vertical);
    // One pixel of difference is allowed, since rounding and the width of the line can shift its
    // middle.
    for (size_t i = 0; i < hours.size(); ++i) EXPECT_LE(std::abs(vertical[i] - hours[i]), 1) << i;
    // A column between two hour lines crosses no line at all.
    const int between = area.left() + 10 + (hours[2] + hours[3]) / 2;
    // Starting 12 pixels below the top and stopping as far above the bottom leaves out the border
    // and the ticks that stand on it.
    EXPECT_TRUE(inkRuns(image, {between, area.top() + 12}, {0, 1}, area.height() - 24).empty());
}

TEST(Axes, FrameTicksPointIntoThePlot) {
    QWidget container;
    container.resize(300, 200);
    AxisPlot plot(PlotTheme::white);
    plot.setPlotView(&container);
    QCPAxisRect* graph = plot.plotGraphs()[0];
    plot.addFrameAxes(graph, QString("Time"), QString("Counts"));
    const QImage image = plot.plotViews()[0]->grab().toImage();
    const QRect area = graph->rect();
    QCPAxis* bottom = graph->axis(QCPAxis::atBottom);
    QCPAxis* top = graph->axis(QCPAxis::atTop);
    // Dark means a gray value below 100 of 255, so white and light gray do not count as a tick.
    const auto darkAt = [&](int x, int y) { return qGray(image.pixelColor(x, y).rgb()) < 100; };
    // The first inner tick of each horizontal axis, clear of the titles in the middle.
    const auto firstInner = [&](QCPAxis* axis) {
        // Ticks at the left edge are passed over because the vertical axis line there would look
        // like a tick. Without an inner tick the result is -1, and the assertion below stops the
        // test.
        for (double tick : axis->tickVector()) {
            const int x = int(std::lround(axis->coordToPixel(tick)));
            if (x > area.left() + 3) return x;
        }
        return -1;
    };
    for (QCPAxis* axis : {bottom, top}) {
        const int x = firstInner(axis);
        ASSERT_GT(x, 0);
        const int edge = axis == top ? area.top() : area.bottom();
        // Pixel rows count downwards, so from the top edge the plot lies at larger y and from the
        // bottom edge at smaller y.
        const int inwards = axis == top ? 1 : -1;
        int inside = 0, outside = 0;
        // The first rows are left out because the axis line itself covers them. Distances 3 to 8
        // are six rows, which is where the expected 6 comes from.
        for (int d = 3; d <= 8; ++d) {
            // Neighbouring columns are looked at too, as the tick may be drawn a pixel beside its
            // rounded position. However many of the three are dark, a row counts once.
            inside += std::max({darkAt(x - 1, edge + inwards * d), darkAt(x, edge + inwards * d), darkAt(x + 1, edge + inwards * d)});
            outside += std::max({darkAt(x - 1, edge - inwards * d), darkAt(x, edge - inwards * d), darkAt(x + 1, edge - inwards * d)});
        }
        EXPECT_EQ(inside, 6) << (axis == top ? "top" : "bottom");
        // Below the bottom axis stand its labels; above the top axis nothing.
        if (axis == top) {
            EXPECT_EQ(outside, 0);
        }
    }
}

TEST(Axes, RangesThatPlaceValuesAtFractions) {
    // With only positive values the range is laid out from 0: 0 at 0.1 and 10 at 0.9 give a span
    // of 10 / 0.8 = 12.5, so it runs from 0 - 0.1 * 12.5 = -1.25 to 11.25.
    const auto linear = linearRange({2, 10}, {0.1f, 0.9f});
    EXPECT_FLOAT_EQ(linear[0], -1.25f); // from 0, not from 2
    EXPECT_FLOAT_EQ(linear[1], 11.25f);
    // A negative lower value is used as it is: 10 / 0.5 = 20 is the span, and it starts at -5 -
    // 0.25 * 20 = -10.
    const auto negative = linearRange({-5, 5}, {0.25f, 0.75f});
    EXPECT_FLOAT_EQ(negative[0], -10);
    EXPECT_FLOAT_EQ(negative[1], 10);
    // 1 at a quarter and 100 at three quarters of a logarithmic axis: 10^-1 ... 10^3.
    const auto log = logRange({0.25f, 0.75f}, 1, 100);
    // The limits are returned as exponents. 1 and 100 are 0 and 2, half the axis apart, so the
    // span is 4 and the lower end is 0 - 0.25 * 4 = -1.
    EXPECT_NEAR(log[0], -1, 1e-5);
    EXPECT_NEAR(log[1], 3, 1e-5);
}

TEST(Axes, TitleDisplacementMovesOnlyTheTitle) {
    // A side of the graph and the shift of its title in pixels.
    struct Case {
        QCPAxis::AxisType side;
        std::array<int, 2> displacement; // x right, y up
    };
    const Case cases[] = {{QCPAxis::atBottom, {30, 8}}, {QCPAxis::atLeft, {-6, 25}}};
    for (const Case& c : cases) {
        QWidget container;
        container.resize(300, 200);
        AxisPlot plot(PlotTheme::white);
        plot.setPlotView(&container);
        QCPAxisRect* graph = plot.plotGraphs()[0];
        graph->setAutoMargins(QCP::msNone); // a title must not move the plot area
        // Wide margins on the left and at the bottom leave room for the titles on these two sides
        // after their shift.
        graph->setMargins(QMargins(70, 20, 20, 60));
        QCPAxis* axis = graph->axis(c.side);
        const auto render = [&](const QString& title, std::array<int, 2> displacement) {
            plot.setAxisTitle(title, axis, displacement);
            return plot.plotViews()[0]->toPixmap(300, 200).toImage();
        };
        // The image without a title serves as background: what differs from it in the other two
        // renders is the title alone.
        const QImage untitled = render("", {0, 0});
        const auto inPlace = differenceBox(render("Counts", {0, 0}), untitled);
        const auto moved = differenceBox(render("Counts", c.displacement), untitled);
        // Both boxes are dereferenced below, so a title that was not drawn at all has to stop the
        // test here. The shift counts upwards while image rows count downwards, which is why the
        // expected box uses the negative of the second number: {30, 8} moves it 30 pixels right
        // and 8 up.
        ASSERT_TRUE(inPlace && moved);
        // The title alone moved; axis line, ticks and tick labels stay.
        EXPECT_EQ(*moved, inPlace->translated(c.displacement[0], -c.displacement[1])) << int(c.side);
        EXPECT_EQ(DataPlot::DataPlot::titleDisplacement(axis), QPointF(c.displacement[0], c.displacement[1]));
    }
}
