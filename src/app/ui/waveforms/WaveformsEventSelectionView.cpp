/*
 * Binds the general stepper to the model's event selection through three callbacks and keeps its
 * count equal to the number of events.
 */
#include "app/ui/waveforms/WaveformsEventSelectionView.hpp"

#include <QToolButton>

#include "app/ui/waveforms/WaveformsViewModel.hpp"

namespace Corvale {

WaveformsEventSelectionView::WaveformsEventSelectionView(WaveformsViewModel& model, QWidget* parent)
    : ViewerStepperView("event",
                        {[&model] { return model.selectPreviousEvent(); }, [&model] { return model.selectNextEvent(); },
                         [&model](double position) { model.selectEvent(position); }},
                        false, parent) {
    setObjectName("WaveformsEventSelectionView");
    previousButton()->setText("<");
    nextButton()->setText(">");
    const auto count = [this, &model] { setCount((long long)model.events().size()); };
    connect(&model, &WaveformsViewModel::eventsChanged, this, count);
    // The signal reports later changes only, so the events already there are counted here.
    count();
}

} // namespace Corvale
