#pragma once
// A waveform of an older archive ("Waveform.Waveform", "Spectrum.Waveform")
// as the accelerator and auxiliary readers take it.

#include <memory>

#include "DovArerevid/legacy/LegacyUnarchiver.hpp"
#include "Waveforms/Waveform.hpp"

namespace DovArerevid {

class ArchivedWaveform {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::waveform;

    ArchivedWaveform(LegacyUnarchiver&, const Support::KeyedArchiveObject& object)
        : waveform_(Waveforms::Waveform::fromArchivedObject(object)) {}

    const std::shared_ptr<Waveforms::Waveform>& waveform() const { return waveform_; }

  private:
    std::shared_ptr<Waveforms::Waveform> waveform_;
};

} // namespace DovArerevid
