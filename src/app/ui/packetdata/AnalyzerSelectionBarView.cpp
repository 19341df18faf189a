/*
 * Turns button clicks and slider moves into one position from 0 to 1 and passes it to the window
 * model. User input goes through setPosition(), which moves the slider, asks the model for the
 * packet and refreshes the strip. Changes that come from the model just refresh it, and a filter
 * change also resets the slider without asking for a packet.
 */
#include "app/ui/packetdata/AnalyzerSelectionBarView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <cmath>

#include "app/ui/document/AnalyzerViewModel.hpp"

namespace Corvale {

AnalyzerSelectionBarView::AnalyzerSelectionBarView(AnalyzerViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("AnalyzerSelectionBarView");
    auto* row = new QHBoxLayout(this);
    previous_ = new QToolButton(this);
    previous_->setObjectName("previousPacket");
    previous_->setText("<");
    previous_->setAutoRaise(true);
    previous_->setToolTip("Previous packet");
    minimum_ = new QLabel(this);
    minimum_->setObjectName("sliderMinimum");
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("packetSlider");
    slider_->setAccessibleName("Slider");
    slider_->setRange(0, sliderSteps);
    maximum_ = new QLabel(this);
    maximum_->setObjectName("sliderMaximum");
    next_ = new QToolButton(this);
    next_->setObjectName("nextPacket");
    next_->setText(">");
    next_->setAutoRaise(true);
    next_->setToolTip("Next packet");
    row->addWidget(previous_);
    row->addWidget(minimum_);
    row->addWidget(slider_, 1);
    row->addWidget(maximum_);
    row->addWidget(next_);

    connect(previous_, &QToolButton::clicked, this, [this] { setPosition(model_.selectPreviousPacket()); });
    connect(next_, &QToolButton::clicked, this, [this] { setPosition(model_.selectNextPacket()); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // setValue() in moveSlider() sends this signal too. Without the check the exact position
        // would be replaced by the slider's rounded one and requested again.
        if (moving_) return;
        setPosition(double(value) / sliderSteps);
    });
    connect(&model_, &AnalyzerViewModel::filterChanged, this, [this] {
        // moveSlider() and not setPosition(), which would send a selection request of its own.
        moveSlider(0);
        refresh();
    });
    connect(&model_, &AnalyzerViewModel::packetsChanged, this, [this] { refresh(); });
    connect(&model_, &AnalyzerViewModel::selectionChanged, this, [this] { refresh(); });
    refresh();
}

void AnalyzerSelectionBarView::setPosition(double position) {
    // Compared before moveSlider() overwrites position_; an unchanged position makes no new
    // request.
    const bool changed = position != position_;
    moveSlider(position);
    // The model rounds (n - 1) x p half up and debounces the request.
    if (changed) model_.selectPacket(position);
    refresh();
}

void AnalyzerSelectionBarView::moveSlider(double position) {
    position_ = position;
    moving_ = true;
    // The slider holds whole steps while position_ keeps the exact value: 1/3 puts the slider at
    // 33333, and position() still returns 1/3.
    slider_->setValue(int(std::lround(position * sliderSteps)));
    moving_ = false;
}

void AnalyzerSelectionBarView::refresh() {
    const bool empty = model_.packetCount() == 0;
    const auto shown = model_.filteredPacketCount();
    previous_->setEnabled(!empty && !model_.isFirstPacketSelected());
    next_->setEnabled(!empty && !model_.isLastPacketSelected());
    slider_->setEnabled(!empty);
    // When the filter lets nothing through, the lower label is blank and the upper one reads 0.
    minimum_->setText(shown == 0 ? QString() : QString("1"));
    maximum_->setText(QString::number(qulonglong(shown)));
}

} // namespace Corvale
