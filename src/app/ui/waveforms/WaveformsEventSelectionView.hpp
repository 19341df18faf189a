#pragma once
// The event stepper of the Event Waveforms window: a button to the previous
// event, a slider over the event list (its ends labelled "1" and the number
// of events) and a button to the next event. Every change of the position,
// by either button or by the slider, selects the event at that relative
// place; the buttons move the thumb to where the model says the new event is.

#include "app/ui/viewers/ViewerStepperView.hpp"

namespace Corvale {

class WaveformsViewModel;

class WaveformsEventSelectionView : public ViewerStepperView {
  public:
    explicit WaveformsEventSelectionView(WaveformsViewModel& model, QWidget* parent = nullptr);
};

} // namespace Corvale
