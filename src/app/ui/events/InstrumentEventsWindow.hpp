#pragma once
// The content of an Instrument Events viewer window: the events view of the
// project of the document the window chose (the one its locator names while
// it is open, else the current document), with that document's time set-up.
//
//   viewers.setContentFactory(Corvale::WindowLocatorKind::instrumentEvents, Corvale::InstrumentEventsWindow::content);

#include <QWidget>

#include "app/ui/viewers/ViewerContext.hpp"

namespace Corvale {

struct InstrumentEventsWindow {
    static QWidget* content(const ViewerContext& context);
};

} // namespace Corvale
