#pragma once
// The event stepper of the Event Waveforms window: a button to the previous
// event, a slider over the event list (its ends labelled "1" and the number
// of events) and a button to the next event. Every change of the position,
// by either button or by the slider, selects the event at that relative
// place; the buttons move the thumb to where the model says the new event is.

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace Corvale {

class WaveformsViewModel;

class WaveformsEventSelectionView : public QWidget {
  public:
    static constexpr int sliderSteps = 1000000;

    explicit WaveformsEventSelectionView(WaveformsViewModel& model, QWidget* parent = nullptr);

    double position() const { return position_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QSlider* slider() const { return slider_; }
    QLabel* maximumLabel() const { return maximum_; }

  private:
    void setPosition(double position);

    WaveformsViewModel& model_;
    double position_ = 0;
    QToolButton* previous_;
    QToolButton* next_;
    QSlider* slider_;
    QLabel* maximum_;
};

} // namespace Corvale
