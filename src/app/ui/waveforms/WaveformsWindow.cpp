/*
 * Makes a new waveforms view for each call, and gives null when the context lacks its project or
 * its time set-up.
 */
#include "app/ui/waveforms/WaveformsWindow.hpp"

#include "app/ui/waveforms/WaveformsView.hpp"

namespace Corvale {

QWidget* WaveformsWindow::content(const ViewerContext& context) {
    if (!context.project || !context.timeSetup) return nullptr;
    return new WaveformsView(context.project, context.timeSetup);
}

} // namespace Corvale
