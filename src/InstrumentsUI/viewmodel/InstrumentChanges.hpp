#pragma once
// Which groups of an instrument definition the unsaved edits of the editor
// touched: the flags that decide which change notifications a save posts.

#include "Instruments/spectrometer/Spectrometer+Notifications.hpp"

namespace InstrumentsUI {

using InstrumentChanges = Instruments::SpectrometerNotification::InstrumentChanges;

} // namespace InstrumentsUI
