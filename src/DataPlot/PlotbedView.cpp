#include "DataPlot/PlotbedView.hpp"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace DataPlot {

PlotbedView::PlotbedView(std::shared_ptr<DataPlot> dataSource, Update update, QWidget* parent)
    : QWidget(parent), dataSource_(std::move(dataSource)), update_(std::move(update)), container_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container_);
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
    if (auto d = delegate.lock()) d->setFrameSize(e->size());
}

} // namespace DataPlot
