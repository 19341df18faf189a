#pragma once
// Re-evaluation of one named calibration option from the current contents of
// a spectrum: the option's bit is set when the spectrum meets its condition
// and cleared otherwise; no other bit changes. An option without an
// evaluation, a combination of options or the empty set changes nothing. The
// waveform-fit flags (target, ion grid, grid sensor) belong to the auxiliary
// fits and are not evaluated here. An empty stretch or shift fit list counts
// as not fitted.

#include "events/records/CalibrationState.hpp"

namespace Events {

class SpectrumFields;

void evaluate(CalibrationState& state, CalibrationState option, SpectrumFields& spectrum);

} // namespace Events
