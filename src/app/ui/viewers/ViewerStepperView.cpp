/*
 * Keeps a relative position, the slider thumb and the owner's seek in step. Moving the slider sets
 * the position and seeks at once; a button first asks its step for the new position, which
 * `setPosition` then shows and seeks.
 */
#include "app/ui/viewers/ViewerStepperView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace Corvale {

ViewerStepperView::ViewerStepperView(const QString& name, Steps steps, bool seeksOnlyWhenMoved, QWidget* parent)
    : QWidget(parent), steps_(std::move(steps)), seeksOnlyWhenMoved_(seeksOnlyWhenMoved) {
    QString capitalised = name;
    // The name "event" gives "eventSlider" but "previousEventButton"; the check keeps an empty
    // name from being indexed.
    if (!capitalised.isEmpty()) capitalised[0] = capitalised[0].toUpper();
    previous_ = new QToolButton(this);
    previous_->setObjectName("previous" + capitalised + "Button");
    previous_->setAutoRaise(true);
    next_ = new QToolButton(this);
    next_->setObjectName("next" + capitalised + "Button");
    next_->setAutoRaise(true);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(name + "Slider");
    slider_->setRange(0, sliderSteps);
    slider_->setTracking(true);
    auto* minimum = new QLabel("1", this);
    maximum_ = new QLabel(this);
    maximum_->setObjectName(name + "CountLabel");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(previous_);
    layout->addWidget(minimum);
    layout->addWidget(slider_, 1);
    layout->addWidget(maximum_);
    layout->addWidget(next_);

    connect(previous_, &QToolButton::clicked, this, [this] { setPosition(steps_.previous()); });
    connect(next_, &QToolButton::clicked, this, [this] { setPosition(steps_.next()); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // A slider value of 250000 out of 1000000 becomes 0.25.
        position_ = double(value) / sliderSteps;
        steps_.seek(position_);
    });
}

void ViewerStepperView::setCount(long long count) { maximum_->setText(QString::asprintf("%lld", count)); }

void ViewerStepperView::setPosition(double position) {
    // Compared before the assignment; a step that returns the present position counts as not
    // moved.
    const bool moved = position != position_;
    position_ = position;
    {
        // Unblocked, the slider's own handler would seek as well and overwrite the position with
        // the rounded one: 1/3 would become 0.333333.
        const QSignalBlocker blocker(slider_);
        slider_->setValue(int(std::lround(position * sliderSteps)));
    }
    if (moved || !seeksOnlyWhenMoved_) steps_.seek(position_);
}

} // namespace Corvale
