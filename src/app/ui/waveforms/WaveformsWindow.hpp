#pragma once
// The content of an Event Waveforms viewer window: the waveforms view of the
// project of the document the window chose (the one its locator names while
// it is open, as for every viewer window), with that document's time set-up.
//
//   viewers.setContentFactory(Corvale::WindowLocatorKind::waveforms, Corvale::WaveformsWindow::content);

#include <QWidget>

#include "app/ui/viewers/ViewerContext.hpp"

namespace Corvale {

struct WaveformsWindow {
    static QWidget* content(const ViewerContext& context);
};

} // namespace Corvale
