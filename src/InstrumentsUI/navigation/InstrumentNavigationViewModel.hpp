#pragma once
// The navigation model of one instrument editor window: whether a page shows
// its own back button, whether the shown page is scrolled to its top, and the
// window's key-down monitor (F12 shows and hides the Developer page). The
// editor shares the view kit's model with the application's settings window.

#include "viewkit/navigation/NavigationViewModel.hpp"

namespace InstrumentsUI {

using InstrumentNavigationViewModel = ViewKit::NavigationViewModel;

} // namespace InstrumentsUI
