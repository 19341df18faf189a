#include "app/ui/waveforms/WaveformsEventSelectionView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

#include "app/ui/waveforms/WaveformsViewModel.hpp"

namespace Corvale {

WaveformsEventSelectionView::WaveformsEventSelectionView(WaveformsViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("WaveformsEventSelectionView");
    previous_ = new QToolButton(this);
    previous_->setObjectName("previousEventButton");
    previous_->setText("<");
    previous_->setAutoRaise(true);
    next_ = new QToolButton(this);
    next_->setObjectName("nextEventButton");
    next_->setText(">");
    next_->setAutoRaise(true);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("eventSlider");
    slider_->setRange(0, sliderSteps);
    slider_->setTracking(true);
    auto* minimum = new QLabel("1", this);
    maximum_ = new QLabel(this);
    maximum_->setObjectName("eventCountLabel");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(previous_);
    layout->addWidget(minimum);
    layout->addWidget(slider_, 1);
    layout->addWidget(maximum_);
    layout->addWidget(next_);

    connect(previous_, &QToolButton::clicked, this, [this] { setPosition(model_.selectPreviousEvent()); });
    connect(next_, &QToolButton::clicked, this, [this] { setPosition(model_.selectNextEvent()); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        position_ = double(value) / sliderSteps;
        model_.selectEvent(position_);
    });
    const auto count = [this] { maximum_->setText(QString::asprintf("%lld", (long long)model_.events().size())); };
    connect(&model_, &WaveformsViewModel::eventsChanged, this, count);
    count();
}

void WaveformsEventSelectionView::setPosition(double position) {
    position_ = position;
    {
        const QSignalBlocker blocker(slider_);
        slider_->setValue(int(std::lround(position * sliderSteps)));
    }
    model_.selectEvent(position_);
}

} // namespace Corvale
