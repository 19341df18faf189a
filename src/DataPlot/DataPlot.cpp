/*
 * Keeps a plot's panels, each a QCustomPlot widget, inside a container widget and writes them out
 * as PDF. embedHostingViews fills plotViews_ from the bottom panel up, and layout, hit testing and
 * export all work from that list, so the container must be set by resetGraph first. makeGraph
 * styles a panel's axis rect and records it in plotGraphs_. Both lists are emptied together when
 * the panels are removed.
 */
#include "DataPlot/DataPlot.hpp"

#include <QBuffer>
#include <QEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>
#include <map>

#include <qcustomplot.h>

#include "DataPlot/PlotAxis.hpp"

namespace DataPlot {

PlotError PlotError::writeFailed(const QString& path, const QString& reason) {
    return PlotError("writeFailed", ("The file " + path + " could not be written: " + reason).toStdString());
}

// Re-lays the panels out whenever the container changes size.
class DataPlot::LayoutWatcher : public QObject {
public:
    LayoutWatcher(DataPlot* plot, QObject* parent) : QObject(parent), plot_(plot) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The layout call is virtual, so a subclass with its own arrangement is laid out its own
        // way. The event is not consumed and still reaches the container.
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) plot_->layoutHostingViews();
        return QObject::eventFilter(watched, e);
    }
    DataPlot* plot_;
};

// The filter holds a plain pointer to this plot, so it has to go before the plot does. The panels
// are left alone here: they are children of the container.
DataPlot::~DataPlot() {
    if (watcher_ && plotView_) plotView_->removeEventFilter(watcher_);
    delete watcher_;
}

Colours::Color DataPlot::themeForegroundColor() const {
    return Colours::Color(isLight(theme_) ? Colours::ColorCase::macOsBlack : Colours::ColorCase::macOsWhite);
}

Colours::Color DataPlot::themeFillColor() const {
    return Colours::Color(isLight(theme_) ? Colours::ColorCase::macOsLightGray : Colours::ColorCase::macOsDarkGray);
}

void DataPlot::resetGraph(QWidget* container, PlotTheme theme) {
    // The panels go first, while the pointers in plotViews_ are still valid; deleting the
    // container's children before that would make this call delete them a second time.
    removeHostingViews();
    if (container)
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    if (watcher_ && plotView_) plotView_->removeEventFilter(watcher_);
    plotView_ = container;
    theme_ = theme;
    if (container) {
        if (!watcher_) watcher_ = new LayoutWatcher(this, nullptr);
        container->installEventFilter(watcher_);
    }
    // Comes last because the reload relies on the new container and theme.
    reloadPlot();
}

// Styles the axis rect the view already has instead of creating one. The two padding arrays are
// ordered differently: graph paddings 10, 20, 5, 8 mean left 10, right 20, top 5, bottom 8.
// Fractions are cut off.
QCPAxisRect* DataPlot::makeGraph(QCustomPlot* hostingView, std::array<double, 4> graph, std::array<double, 4> area,
                                 bool plotAreaOnlyTheme) {
    if (!hostingView) return nullptr;
    QCPAxisRect* rect = hostingView->axisRect();
    if (!rect) return nullptr;
    if (!plotAreaOnlyTheme) applyTheme(theme_, *hostingView);
    else if (theme_ != PlotTheme::none) rect->setBackground(isLight(theme_) ? Qt::white : Qt::black);
    // Graph paddings (left, right, top, bottom) and plot-area paddings (left, top, right, bottom).
    hostingView->plotLayout()->setMargins(QMargins(int(graph[0]), int(graph[2]), int(graph[1]), int(graph[3])));
    // These are lower bounds: automatic margins can still grow beyond them to make room for
    // labels.
    rect->setMinimumMargins(QMargins(int(area[0]), int(area[1]), int(area[2]), int(area[3])));
    plotGraphs_.push_back(rect);
    return rect;
}

std::optional<QColor> DataPlot::plotColor(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    const auto grey = [](double level) { return QColor::fromRgbF(float(level), float(level), float(level), 1.0f); };
    static const std::vector<std::pair<QString, QColor>> colours = {
        {"red", QColor::fromRgbF(1, 0, 0, 1)},      {"green", QColor::fromRgbF(0, 1, 0, 1)},
        {"blue", QColor::fromRgbF(0, 0, 1, 1)},     {"cyan", QColor::fromRgbF(0, 1, 1, 1)},
        {"yellow", QColor::fromRgbF(1, 1, 0, 1)},   {"magenta", QColor::fromRgbF(1, 0, 1, 1)},
        {"orange", QColor::fromRgbF(1, 0.5f, 0, 1)}, {"purple", QColor::fromRgbF(0.5f, 0, 0.5f, 1)},
        {"brown", QColor::fromRgbF(0.6f, 0.4f, 0.2f, 1)}, {"verylightgray", grey(0.8)},
        {"lightgray", grey(2.0 / 3)},                {"gray", grey(0.5)},
        {"darkgray", grey(1.0 / 3)},                 {"white", grey(1)},
        {"black", grey(0)},
    };
    // Names must match exactly, including lower case: "Red" gives no colour, just like an unknown
    // name.
    for (const auto& [text, colour] : colours)
        if (text == *name) return colour;
    return std::nullopt;
}

void DataPlot::embedHostingViews(int count, double topInset, double bottomInset) {
    // Old panels are removed even if no new ones can follow, so a count of zero clears the plot.
    removeHostingViews();
    if (!plotView_ || count < 1) return;
    topInset_ = topInset;
    bottomInset_ = bottomInset;
    for (int i = 0; i < count; ++i) addHostingView();
    layoutHostingViews();
}

QCustomPlot* DataPlot::addHostingView() {
    if (!plotView_) return nullptr;
    auto* view = new QCustomPlot(plotView_);
    PlotAxis::replaceDefaultAxes(*view);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A child widget created after its parent became visible stays hidden until it is shown
    // explicitly.
    view->show();
    plotViews_.push_back(view);
    return view;
}

void DataPlot::layoutHostingViews() {
    if (!plotView_ || plotViews_.empty()) return;
    const int count = int(plotViews_.size());
    const double height = plotView_->height();
    const int width = plotView_->width();
    // A single panel fills the container; the insets are not applied.
    if (count == 1) {
        plotViews_[0]->setGeometry(0, 0, width, int(height));
        return;
    }
    // Bottom up, in y counted from the top; edges rounded to whole pixels.
    double bottom = height;
    for (int i = 0; i < count; ++i) {
        // With height 300, three panels, top inset 10 and bottom inset 20, the common height is
        // 100 - 1 - 10 = 89. The bottom panel gets 109 and the top one 99, which leaves 3 pixels
        // free at the top.
        double h = height / count - 1 - (topInset_ + bottomInset_) / count;
        if (i == 0) h += bottomInset_;
        if (i == count - 1) h += topInset_;
        const double top = bottom - h;
        const int roundedBottom = int(std::lround(bottom));
        const int roundedTop = int(std::lround(top));
        // Rounding the edges, not the heights, lets neighbouring panels meet without gap or
        // overlap. Insets too large for the container give a height of zero, never a negative one.
        plotViews_[size_t(i)]->setGeometry(0, roundedTop, width, std::max(0, roundedBottom - roundedTop));
        bottom = top;
    }
}

void DataPlot::removeHostingViews() {
    for (QCustomPlot* view : plotViews_) delete view;
    plotViews_.clear();
    // The axis rects are destroyed with their views, so their list must be emptied as well.
    plotGraphs_.clear();
}

std::pair<double, double> DataPlot::visibleXRange(const QCPAxisRect* graph, double scale) {
    if (!graph) return {0, 0};
    const QCPRange range = graph->axis(QCPAxis::atBottom)->range();
    // Undoes the factor setupXAxis applied: a range of 0 to 5000 at scale 1000 reads as 0 to 5.
    // The scale must not be zero.
    return {range.lower / scale, range.upper / scale};
}

std::optional<int> DataPlot::plotViewIndex(QPoint point) const {
    if (plotViews_.empty() || !plotView_) return std::nullopt;
    const double height = plotView_->height();
    const double y = height - point.y(); // upwards from the bottom edge
    if (y < 0 || y > height) return std::nullopt;
    for (size_t i = 0; i < plotViews_.size(); ++i) {
        const QRect frame = plotViews_[i]->geometry();
        const double minY = height - (frame.y() + frame.height());
        // Both ends count, so a point on the edge shared by two panels belongs to the lower one,
        // which has the smaller index.
        if (minY <= y && y <= minY + frame.height()) return int(i);
    }
    return std::nullopt;
}

bool DataPlot::containsEvent(QPoint point, const QWidget* reference) const {
    if (!plotView_ || !reference) return false;
    const QPoint local = plotView_->mapFrom(reference, point);
    return local.x() >= 0 && local.x() <= plotView_->width() && local.y() >= 0 && local.y() <= plotView_->height();
}

std::optional<QByteArray> DataPlot::pdfData(QRectF mediaBox) const {
    // Written as negations so that a NaN size is refused too.
    if (!(mediaBox.width() > 0) || !(mediaBox.height() > 0)) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    {
        // Writer and painter live in a scope of their own, so both have finished with the buffer
        // before the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one point per pixel
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Exactly the media box: a size near a standard paper size must not snap to it.
        writer.setPageSize(QPageSize(mediaBox.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        QCPPainter painter;
        if (!painter.begin(&writer)) return std::nullopt;
        painter.setMode(QCPPainter::pmVectorized);
        // The modes add up; this call does not replace the vectorized mode set before it.
        painter.setMode(QCPPainter::pmNoCaching);
        for (QCustomPlot* view : plotViews_) {
            painter.save();
            // Each panel is drawn at its place in the container. Saving and restoring keeps the
            // shifts from accumulating. Only the size of the media box matters, not its origin.
            painter.translate(view->pos());
            view->toPainter(&painter, view->width(), view->height());
            painter.restore();
        }
        painter.end();
    }
    return bytes;
}

void DataPlot::writePDF(const QString& path, QRectF mediaBox) const {
    const auto data = pdfData(mediaBox);
    // Without PDF data nothing is written and no error is raised.
    if (!data) return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw PlotError::writeFailed(path, file.errorString());
    if (file.write(*data) != data->size()) {
        file.cancelWriting();
        throw PlotError::writeFailed(path, file.errorString());
    }
    if (!file.commit()) throw PlotError::writeFailed(path, file.errorString());
}

} // namespace DataPlot
