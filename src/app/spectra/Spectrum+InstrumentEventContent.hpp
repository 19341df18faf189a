#pragma once
// One spectrum per dust-impact event: the event's identity, counters, clock
// time and readings, its event time (the clock epoch plus the instrument
// time; no SPICE call), the three time-of-flight channels as gain-stage
// waveforms merged into the spectrum's waveform, the charge channels as
// auxiliary waveforms, the electrode voltages, the polarity and a flat
// background, all as the spectrometer definition prescribes. Tavo and Ruma
// events only.
//
// The channels pair with the definitions of lowest gain, low first; with
// fewer than three definitions fewer channels get one. A channel without a
// full-scale value converts by factor 1 and the spectrum records an
// invalidEventContent issue naming it. An electrode index outside 0 to 2 is
// logged and skipped.

#include <memory>
#include <vector>

#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Support/core/values/Date.hpp"

namespace Events {
class Spectrum;
}
namespace Instruments {
class Spectrometer;
}

namespace Corvale {

// Throws PacketDataError: unsuportedInstrument (another family),
// undefinedEvent (an event of another family), incorrectSpectrometer (no
// gain stages, no auxiliary waveform definitions).
std::shared_ptr<Events::Spectrum> makeSpectrum(const Shardmill::InstrumentEventContent& content,
                                               const Instruments::Spectrometer& spectrometer, Support::Date clockEpoch);

// The spectra of all events, built side by side on the machine's cores and
// returned in event order; the first event (in order) whose spectrum cannot
// be built fails the call with its error.
std::vector<std::shared_ptr<Events::Spectrum>>
makeSpectra(const std::vector<Shardmill::InstrumentEventContentPointer>& contents,
            const Instruments::Spectrometer& spectrometer, Support::Date clockEpoch);

// Drops the list's references side by side on the machine's cores, so that
// the spectra nobody else holds are taken apart in parallel (a project's
// spectra are many megabytes of waveforms each thousand events); the list is
// empty afterwards.
void releaseSpectra(std::vector<std::shared_ptr<Events::Spectrum>>& spectra);

} // namespace Corvale
