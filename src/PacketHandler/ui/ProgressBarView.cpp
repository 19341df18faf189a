/*
 * Shows a fraction as a thin bar with a percentage beside it, both set by setValue().
 */
#include "PacketHandler/ui/ProgressBarView.hpp"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace PacketHandler {

ProgressBarView::ProgressBarView(QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar(this)), percent_(new QLabel(percentText(0), this)) {
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(7);
    percent_->setFixedWidth(45);
    percent_->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_, 1);
    layout->addWidget(percent_);
}

QString ProgressBarView::percentText(double fraction) {
    // Rounding first sends halves away from zero: 0.125 gives 12.5 and then "13%", where the
    // format alone would print 12.
    return QString::asprintf("%.0f", std::round(fraction * 100)) + "%";
}

void ProgressBarView::setValue(double fraction) {
    // The bar counts thousandths, so 0.256 becomes 256; clamping keeps the value within its range.
    bar_->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
    percent_->setText(percentText(fraction));
}

} // namespace PacketHandler
