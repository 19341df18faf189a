/*
 * Creates the events view for a viewer window, or gives null when the context lacks a project or a
 * time set-up.
 */
#include "app/ui/events/InstrumentEventsWindow.hpp"

#include "app/ui/events/InstrumentEventsView.hpp"

namespace Corvale {

QWidget* InstrumentEventsWindow::content(const ViewerContext& context) {
    if (!context.project || !context.timeSetup) return nullptr;
    return new InstrumentEventsView(context.project, context.timeSetup, context.appModel);
}

} // namespace Corvale
