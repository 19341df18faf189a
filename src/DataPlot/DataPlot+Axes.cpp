#include "DataPlot/DataPlot.hpp"

#include <cmath>
#include <functional>

#include <qcustomplot.h>

#include "DataPlot/PlotAxis.hpp"
#include "DataPlot/PlotRange.hpp"
#include "DataPlot/TimeAxisLabels.hpp"
#include "Support/formatting/Formatter.hpp"

namespace DataPlot {
namespace {

const char* const orthogonalPositionProperty = "orthogonalPosition";
const char* const ownPlotSpaceProperty = "ownPlotSpace";

// A ticker with a fixed number of minor ticks per interval and, when given,
// labels written by a formatter.
struct TickerSettings {
    virtual ~TickerSettings() = default;
    std::optional<int> subTicks;
    std::shared_ptr<const Support::Formatter> formatter;
};

template <typename Base>
class Ticker : public Base, public TickerSettings {
protected:
    int getSubTickCount(double step) override { return subTicks ? *subTicks : Base::getSubTickCount(step); }
    QString getTickLabel(double tick, const QLocale& locale, QChar format, int precision) override {
        if (formatter) return QString::fromStdString(formatter->string(std::any(tick)));
        return Base::getTickLabel(tick, locale, format, precision);
    }
};

struct ThemeColours {
    QColor foreground;
    QColor grid;
};

void styleAxis(QCPAxis* axis, const ThemeColours& c, bool ticks) {
    axis->setBasePen(QPen(c.foreground, 1));
    axis->setTickPen(QPen(c.foreground, 1));
    axis->setSubTickPen(QPen(c.foreground, 1));
    axis->setLabelColor(c.foreground);
    axis->setTicks(ticks);
    // Ticks point into the plot area: upwards and to the right from the axis
    // set's axes, downwards and to the left from the added ones at the far
    // edges, while the labels stay outside.
    axis->setTickLength(10, 0);
    axis->setSubTickLength(5, 0);
}

// Grid lines stand at the axis's tick locations; an axis that has none
// (no ticks of its own and no calendar ticks) draws no grid, whatever its
// ticker would offer.
void styleGrid(QCPAxis* axis, const ThemeColours& c, bool major, bool minor, bool hasTickLocations) {
    axis->grid()->setVisible(major && hasTickLocations);
    axis->grid()->setPen(QPen(c.grid, 0.5));
    axis->grid()->setSubGridVisible(major && minor && hasTickLocations);
    axis->grid()->setSubGridPen(QPen(c.grid, 0.5));
}

// Fixed ticks at the given places with labels only where a label is given.
void setTextTicks(QCPAxis* axis, const std::vector<double>& ticks, const std::vector<std::pair<double, QString>>& labels) {
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (double t : ticks) ticker->addTick(t, QString());
    for (const auto& [at, text] : labels) ticker->addTick(at, text);
    ticker->setSubTickCount(0);
    axis->setTicker(ticker);
}

// Ticks at multiples of a usable step, automatic ones otherwise (an empty,
// reversed or infinite span never reaches a ticker as a step), on a
// logarithmic axis per decade.
void setStep(QCPAxis* axis, std::optional<double> step, std::optional<int> subTicks,
             std::shared_ptr<const Support::Formatter> formatter) {
    if (axis->scaleType() == QCPAxis::stLogarithmic) {
        auto ticker = QSharedPointer<Ticker<QCPAxisTickerLog>>::create();
        ticker->formatter = std::move(formatter);
        axis->setTicker(ticker);
    } else if (step && std::isfinite(*step) && *step > 0) {
        auto ticker = QSharedPointer<Ticker<QCPAxisTickerFixed>>::create();
        ticker->setTickStep(*step);
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples); // never thousands of ticks
        ticker->setTickStepStrategy(QCPAxisTicker::tssReadability);
        ticker->setTickCount(10);
        ticker->subTicks = subTicks;
        ticker->formatter = std::move(formatter);
        axis->setTicker(ticker);
    } else {
        auto ticker = QSharedPointer<Ticker<QCPAxisTicker>>::create();
        ticker->formatter = std::move(formatter);
        axis->setTicker(ticker);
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

QCPAxis::AxisType primarySide(QCPAxis::AxisType side) {
    return side == QCPAxis::atTop || side == QCPAxis::atBottom ? QCPAxis::atBottom : QCPAxis::atLeft;
}
QCPAxis::AxisType otherSide(QCPAxis::AxisType side) {
    return side == QCPAxis::atTop || side == QCPAxis::atBottom ? QCPAxis::atTop : QCPAxis::atRight;
}

// The axis of a direction: the axis set's own, or a further one on the other
// side (the rect's hidden second axis first, then added ones). A further axis
// in the graph's plot space follows the axis set's range and scale type; one
// with a plot space of its own keeps its own range.
QCPAxis* prepareAxis(QCPAxisRect* graph, QCPAxis::AxisType side, bool newAxis, bool newPlotSpace, double from,
                     double to, double scale) {
    QCPAxis* primary = graph->axis(primarySide(side));
    if (!primary) return nullptr;
    if (!newAxis) {
        if (!newPlotSpace) setRange(primary, from, to, scale);
        return primary;
    }
    QCPAxis* axis = graph->axis(otherSide(side));
    if (!axis || axis->visible()) axis = PlotAxis::add(graph, otherSide(side));
    axis->setVisible(true);
    axis->setProperty(ownPlotSpaceProperty, newPlotSpace);
    if (newPlotSpace) {
        setRange(axis, from, to, scale);
    } else {
        setRange(primary, from, to, scale);
        axis->setScaleType(primary->scaleType());
        axis->setRange(primary->range());
        QObject::connect(primary, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), axis,
                         qOverload<const QCPRange&>(&QCPAxis::setRange), Qt::UniqueConnection);
        QObject::connect(primary, &QCPAxis::scaleTypeChanged, axis, &QCPAxis::setScaleType, Qt::UniqueConnection);
    }
    return axis;
}

// A new scale type; ticks per decade on a logarithmic axis, automatic ones
// on a linear axis that had them per decade; the label formatter stays.
void setScaleType(QCPAxis* axis, ScaleType scaleType) {
    if (!axis) return;
    const bool log = scaleType == ScaleType::logarithmic;
    axis->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (axis->ticker().dynamicCast<QCPAxisTickerText>()) return; // fixed places stay
    const bool logTicks = !axis->ticker().dynamicCast<QCPAxisTickerLog>().isNull();
    if (log == logTicks) return;
    const auto* old = dynamic_cast<const TickerSettings*>(axis->ticker().data());
    setStep(axis, std::nullopt, std::nullopt, old ? old->formatter : nullptr);
}

} // namespace

QCPAxis* DataPlot::setupXAxis(QCPAxisRect* graph, double from, double to, double scale, const XAxisOptions& o) {
    if (!graph) return nullptr;
    QCPAxis* axis = prepareAxis(graph, QCPAxis::atBottom, o.newAxis, o.newPlotSpace, from, to, scale);
    if (!axis) return nullptr;
    const ThemeColours c{qColor(themeForegroundColor()), qColor(themeFillColor())};
    const std::optional<double> interval =
        o.majorInterval ? o.majorInterval : PlotRange(from * scale, to * scale).majorIntervalLength(1);
    if (o.title && o.titleOffset) axis->setLabelPadding(int(std::lround(*o.titleOffset)));
    // Labels of the axis's own making: none without ticks, none when hidden.
    const bool fixedLabels = o.tickLocations && o.customLabels;
    const std::shared_ptr<const Support::Formatter> formatter = o.hideLabels || fixedLabels ? nullptr : o.formatter;
    bool labelsOfItsOwn = o.ticks;
    if (o.timeAxis) {
        const TimeAxisLabels time = timeAxisLabels(from, to);
        setTextTicks(axis, time.ticks, o.hideLabels ? std::vector<std::pair<double, QString>>{} : time.labels);
        axis->setLabel(o.hideLabels ? axis->label() : o.title.value_or(time.title));
        labelsOfItsOwn = true;
    } else {
        setStep(axis, interval, 4, formatter);
        if (o.customLabels) {
            setTextTicks(axis, {}, *o.customLabels);
            labelsOfItsOwn = true;
        }
        axis->setLabel(o.title.value_or(QString()));
    }
    styleAxis(axis, c, o.ticks);
    if (o.ticks && o.tickLocations) {
        setTextTicks(axis, *o.tickLocations, o.customLabels.value_or(std::vector<std::pair<double, QString>>{}));
        labelsOfItsOwn = o.customLabels.has_value();
    }
    styleGrid(axis, c, o.gridLines, o.gridLines, o.ticks || o.timeAxis);
    axis->setTickLabels(!o.hideLabels && labelsOfItsOwn);
    if (!o.hideLabels && !fixedLabels) {
        axis->setTickLabelColor(c.foreground);
        axis->setNumberFormat("f");
        axis->setNumberPrecision(interval ? fractionDigitsX(*interval) : 2);
    }
    return axis;
}

QCPAxis* DataPlot::setupYAxis(QCPAxisRect* graph, double from, double to, double scale, const YAxisOptions& o) {
    if (!graph) return nullptr;
    QCPAxis* axis = prepareAxis(graph, QCPAxis::atLeft, o.newAxis, false, from, to, scale);
    if (!axis) return nullptr;
    const ThemeColours c{qColor(themeForegroundColor()), qColor(themeFillColor())};
    const std::optional<double> interval =
        o.majorInterval ? o.majorInterval : PlotRange(from * scale, to * scale).majorIntervalLength(1);
    if (o.title) {
        axis->setLabel(*o.title);
        if (o.titleOffset) axis->setLabelPadding(int(std::lround(*o.titleOffset)));
    }
    const std::shared_ptr<const Support::Formatter> formatter = o.hideLabels ? nullptr : o.formatter;
    if (o.ticks) setStep(axis, interval, std::max(0, o.minorTicks.value_or(3)), formatter);
    else setStep(axis, std::nullopt, std::nullopt, formatter);
    styleAxis(axis, c, o.ticks);
    styleGrid(axis, c, o.gridLines, o.minorGridLines, o.ticks);
    if (o.hideLabels) {
        axis->setTickLabels(false);
    } else {
        if (o.customLabels) setTextTicks(axis, {}, *o.customLabels);
        axis->setTickLabels(o.ticks || o.customLabels);
        axis->setTickLabelColor(c.foreground);
        axis->setNumberFormat("f");
        axis->setNumberPrecision(interval && *interval < 1 ? 1 : 0);
    }
    return axis;
}

void DataPlot::addFrameAxes(QCPAxisRect* graph, const std::optional<QString>& xTitle,
                            const std::optional<QString>& yTitle) {
    if (!graph) return;
    XAxisOptions bottom;
    bottom.title = xTitle.value_or(QString());
    QCPAxis* bottomAxis = setupXAxis(graph, 0, 1, 1, bottom);
    XAxisOptions top;
    top.title = xTitle.value_or(QString());
    top.titleOffset = -2;
    top.gridLines = false;
    top.hideLabels = true;
    top.newAxis = true;
    QCPAxis* topAxis = setupXAxis(graph, 0, 1, 1, top);
    YAxisOptions left;
    left.title = yTitle.value_or(QString());
    QCPAxis* leftAxis = setupYAxis(graph, 0, 1, 1, left);
    YAxisOptions right;
    right.hideLabels = true;
    right.ticks = false;
    right.newAxis = true;
    QCPAxis* rightAxis = setupYAxis(graph, 0, 1, 1, right);
    positionFrameAxes(graph, {bottomAxis, topAxis, leftAxis, rightAxis}, ScaleType::linear, ScaleType::linear);
}

void DataPlot::positionFrameAxes(QCPAxisRect* graph, const FrameAxes& axes, ScaleType xScaleType, ScaleType yScaleType,
                                 const std::function<void(QCPAxis* bottom, QCPAxis* left)>& completion) {
    if (!graph) return;
    QCPAxis* x = graph->axis(QCPAxis::atBottom);
    QCPAxis* y = graph->axis(QCPAxis::atLeft);
    if (!x || !y) return;
    // The far axes stand a hair inside the far ends; Qt draws every axis on
    // the rect's edge, the places are kept with the axes.
    const QCPRange xr = x->range();
    const QCPRange yr = y->range();
    if (axes.bottom) axes.bottom->setProperty(orthogonalPositionProperty, yr.lower);
    if (axes.top) axes.top->setProperty(orthogonalPositionProperty, yr.lower + 0.9999 * yr.size());
    if (axes.left) axes.left->setProperty(orthogonalPositionProperty, xr.lower);
    if (axes.right) axes.right->setProperty(orthogonalPositionProperty, xr.lower + 0.9999 * xr.size());
    // The scale types of the graph's plot space: its axes and the further
    // axes that share it.
    for (QCPAxis* axis : graph->axes()) {
        if (axis->property(ownPlotSpaceProperty).toBool()) continue;
        const bool horizontal = axis->orientation() == Qt::Horizontal;
        setScaleType(axis, horizontal ? xScaleType : yScaleType);
    }
    if (completion) completion(axes.bottom, axes.left);
}

std::optional<double> DataPlot::orthogonalPosition(const QCPAxis* axis) {
    if (!axis) return std::nullopt;
    const QVariant value = axis->property(orthogonalPositionProperty);
    return value.isValid() ? std::optional(value.toDouble()) : std::nullopt;
}

void DataPlot::setAxisTitle(const QString& title, QCPAxis* axis, std::array<int, 2> displacement) {
    const QColor colour = qColor(themeForegroundColor());
    if (!axis) return;
    axis->setLabelColor(colour);
    axis->setLabel(title);
    if (auto* plotAxis = dynamic_cast<PlotAxis*>(axis))
        plotAxis->setTitleDisplacement(QPointF(double(displacement[0]), double(displacement[1])));
}

QPointF DataPlot::titleDisplacement(const QCPAxis* axis) {
    const auto* plotAxis = dynamic_cast<const PlotAxis*>(axis);
    return plotAxis ? plotAxis->titleDisplacement() : QPointF();
}

std::array<float, 2> linearRange(std::array<float, 2> values, std::array<float, 2> fractions) {
    const float lo = std::min(values[0], 0.0f);
    const float hi = values[1];
    const float f0 = fractions[0];
    const float f1 = fractions[1];
    const float lower = (lo * f1 - f0 * hi) / (f1 - f0);
    const float upper = lo / f0 - ((1 - f0) / f0) * lower;
    return {lower, upper};
}

std::array<float, 2> logRange(std::array<float, 2> fractions, float low, float high) {
    const float l = std::log(low);
    const float h = std::log(high);
    const float f0 = fractions[0];
    const float f1 = fractions[1];
    const float a = (l * f1 - h * f0) / (f1 - f0);
    const float b = l / f0 + ((f0 - 1) / f0) * a;
    return {std::log10(std::exp(a)), std::log10(std::exp(b))};
}

} // namespace DataPlot
