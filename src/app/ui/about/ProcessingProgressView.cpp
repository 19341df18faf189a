/*
 * Binds a bar to one value and watches a second one, closing the surrounding window when that goes
 * from false to true.
 */
#include "app/ui/about/ProcessingProgressView.hpp"

#include <QVBoxLayout>

#include "viewkit/controls/ProgressBarView.hpp"

namespace Corvale {

ProcessingProgressView::ProcessingProgressView(ViewKit::Binding<bool> showProgress, ViewKit::Binding<double> value,
                                               QWidget* parent)
    : QWidget(parent), showProgress_(std::move(showProgress)) {
    auto* layout = new QVBoxLayout(this);
    QColor track = palette().color(QPalette::PlaceholderText);
    track.setAlphaF(0.3f);
    bar_ = new ViewKit::ProgressBarView(std::move(value), palette().color(QPalette::Highlight), track,
                                        ViewKit::ProgressBarView::Animation::linear(), this);
    bar_->setFixedHeight(7);
    layout->addWidget(bar_);
    setFixedSize(250, 40);
    // The starting value is the first one compared with, so a flag that is already true closes
    // nothing until it has turned false and then true again.
    shown_ = showProgress_.get();
    observation_ = showProgress_.observe([this] {
        const bool now = showProgress_.get();
        const bool changed = now != shown_;
        shown_ = now;
        if (changed && now) window()->close();
    });
}

} // namespace Corvale
