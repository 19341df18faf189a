/*
 * Reads the archived waveforms in their stored order into a new Auxiliary, after registering both
 * class names under which a waveform may appear.
 */
#include "DovArerevid/legacy/AuxiliaryArchivable.hpp"

#include "DovArerevid/legacy/ArchivedWaveform.hpp"

namespace DovArerevid {

AuxiliaryArchivable::AuxiliaryArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object) {
    archive.registerClass("Waveform.Waveform", LegacyClass::waveform);
    archive.registerClass("Spectrum.Waveform", LegacyClass::waveform);
    std::vector<Auxiliary::WaveformPtr> waveforms;
    if (const auto elements = archive.elements(object, "waveforms")) {
        for (const auto& element : *elements) {
            const auto waveform = archive.object<ArchivedWaveform>(element);
            // One unreadable waveform discards all of them, so positions never shift; the record
            // then has an empty list.
            if (!waveform) {
                waveforms.clear();
                break;
            }
            waveforms.push_back(waveform->waveform());
        }
    }
    auxiliary_ = Auxiliary::make();
    auxiliary_->setWaveforms(std::move(waveforms));
}

} // namespace DovArerevid
