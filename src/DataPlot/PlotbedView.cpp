/*
 * Hosts a plot inside a widget and keeps twin widgets in step with it. The plot receives its
 * container once, at construction, and later work on it runs through the update callback. Size
 * changes travel from a plot view to its delegate.
 */
#include "DataPlot/PlotbedView.hpp"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <qcustomplot.h>

namespace DataPlot {

PlotbedView::PlotbedView(std::shared_ptr<DataPlot> dataSource, Update update, QWidget* parent)
    : QWidget(parent), dataSource_(std::move(dataSource)), update_(std::move(update)), container_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container_);
    // The container is already in the layout when the plot receives it.
    if (dataSource_) dataSource_->setPlotView(container_);
}

void PlotbedView::updateView() {
    if (update_) update_(container_, dataSource_);
}

PlotView::PlotView(const QWidget* view, QWidget* parent) : QWidget(parent) {
    if (view) setGeometry(view->geometry());
}

PlotView* PlotView::matchGeometry(const QWidget* view) {
    if (view) setGeometry(view->geometry());
    return this;
}

void PlotView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The view holds its delegate weakly: one that has been destroyed is skipped, and this view
    // never keeps it alive.
    if (auto d = delegate.lock()) d->setFrameSize(e->size());
}

void syncSubviewFrames(QWidget* target, const QWidget* source) {
    if (!target || !source) return;
    const auto targets = target->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const auto sources = source->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Children are paired by index, so differing counts would match panels with the wrong
    // partners.
    if (targets.size() != sources.size()) return;
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (qobject_cast<QCustomPlot*>(targets[i]) && qobject_cast<QCustomPlot*>(sources[i]))
            targets[i]->setGeometry(sources[i]->geometry());
}

} // namespace DataPlot
