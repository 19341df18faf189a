#include "DataPlot/DataPlot.hpp"

#include <cmath>

#include <qcustomplot.h>

#include "DataPlot/PlotRange.hpp"
#include "DataPlot/TimeAxisLabels.hpp"

namespace DataPlot {
namespace {

struct Colours2 {
    QColor foreground;
    QColor grid;
};

void styleAxis(QCPAxis* axis, const Colours2& c, bool ticks, bool newAxis) {
    axis->setBasePen(QPen(c.foreground, 1));
    axis->setTickPen(QPen(c.foreground, 1));
    axis->setSubTickPen(QPen(c.foreground, 1));
    axis->setLabelColor(c.foreground);
    axis->setTickLabelColor(c.foreground);
    axis->setTicks(ticks);
    // Ticks point inwards on the primary axes, outwards on added ones.
    axis->setTickLength(newAxis ? 0 : 10, newAxis ? 10 : 0);
    axis->setSubTickLength(newAxis ? 0 : 5, newAxis ? 5 : 0);
}

void styleGrid(QCPAxis* axis, const Colours2& c, bool major, bool minor) {
    axis->grid()->setVisible(major);
    axis->grid()->setPen(QPen(c.grid, 0.5));
    axis->grid()->setSubGridVisible(major && minor);
    axis->grid()->setSubGridPen(QPen(c.grid, 0.5));
}

void setTextTicks(QCPAxis* axis, const std::vector<double>& ticks, const std::vector<std::pair<double, QString>>& labels) {
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (double t : ticks) ticker->addTick(t, QString());
    for (const auto& [at, text] : labels) ticker->addTick(at, text);
    ticker->setSubTickCount(0);
    axis->setTicker(ticker);
}

// A fixed step when the span gives a usable one; automatic ticks otherwise.
void setStep(QCPAxis* axis, std::optional<double> step) {
    if (step && std::isfinite(*step) && *step > 0) {
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(*step);
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples); // never thousands of ticks
        ticker->setTickCount(10);
        axis->setTicker(ticker);
    } else {
        axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
}

int fractionDigitsX(double interval) {
    if (interval <= 0.002) return 3;
    if (interval <= 0.2) return 2;
    if (interval < 1) return 1;
    return 0;
}

void setRange(QCPAxis* axis, double from, double to, double scale) {
    const double lower = from * scale;
    const double upper = to * scale;
    if (std::isfinite(lower) && std::isfinite(upper) && lower < upper) axis->setRange(lower, upper);
}

} // namespace

QCPAxis* DataPlot::setupXAxis(QCPAxisRect* graph, double from, double to, double scale, const XAxisOptions& o) {
    if (!graph) return nullptr;
    QCPAxis* axis = o.newAxis ? graph->addAxis(QCPAxis::atTop) : graph->axis(QCPAxis::atBottom);
    if (!axis) return nullptr;
    const Colours2 c{qColor(themeForegroundColor()), qColor(themeFillColor())};
    setRange(axis, from, to, scale);
    const std::optional<double> interval =
        o.majorInterval ? o.majorInterval : PlotRange(from * scale, to * scale).majorIntervalLength(1);
    if (o.title && o.titleOffset) axis->setLabelPadding(int(*o.titleOffset));
    if (o.timeAxis) {
        const TimeAxisLabels time = timeAxisLabels(from, to);
        setTextTicks(axis, time.ticks, o.hideLabels ? std::vector<std::pair<double, QString>>{} : time.labels);
        axis->setLabel(o.hideLabels ? QString() : o.title.value_or(time.title));
    } else {
        setStep(axis, interval);
        axis->ticker()->setTickStepStrategy(QCPAxisTicker::tssReadability);
        if (o.customLabels) setTextTicks(axis, {}, *o.customLabels);
        axis->setLabel(o.title.value_or(QString()));
    }
    styleAxis(axis, c, o.ticks, o.newAxis);
    if (o.ticks && o.tickLocations) setTextTicks(axis, *o.tickLocations, o.customLabels.value_or(std::vector<std::pair<double, QString>>{}));
    styleGrid(axis, c, o.gridLines, o.gridLines);
    axis->setTickLabels(!o.hideLabels);
    if (!o.hideLabels && !(o.tickLocations && o.customLabels)) {
        axis->setNumberFormat("f");
        axis->setNumberPrecision(interval ? fractionDigitsX(*interval) : 2);
    }
    return axis;
}

QCPAxis* DataPlot::setupYAxis(QCPAxisRect* graph, double from, double to, double scale, const YAxisOptions& o) {
    if (!graph) return nullptr;
    QCPAxis* axis = o.newAxis ? graph->addAxis(QCPAxis::atRight) : graph->axis(QCPAxis::atLeft);
    if (!axis) return nullptr;
    const Colours2 c{qColor(themeForegroundColor()), qColor(themeFillColor())};
    setRange(axis, from, to, scale);
    const std::optional<double> interval =
        o.majorInterval ? o.majorInterval : PlotRange(from * scale, to * scale).majorIntervalLength(1);
    if (o.title) {
        axis->setLabel(*o.title);
        if (o.titleOffset) axis->setLabelPadding(int(*o.titleOffset));
    }
    if (o.ticks) {
        setStep(axis, interval);
        axis->ticker()->setTickStepStrategy(QCPAxisTicker::tssReadability);
    }
    styleAxis(axis, c, o.ticks, o.newAxis);
    styleGrid(axis, c, o.gridLines, o.minorGridLines);
    if (o.hideLabels) {
        axis->setTickLabels(false);
    } else {
        axis->setTickLabels(true);
        if (o.customLabels) setTextTicks(axis, {}, *o.customLabels);
        axis->setNumberFormat("f");
        axis->setNumberPrecision(interval && *interval < 1 ? 1 : 0);
    }
    return axis;
}

} // namespace DataPlot
