#pragma once
// The reader of an older archive's auxiliary-channel record: its waveforms.
// Built by a LegacyUnarchiver; it only reads.

#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "DovArerevid/legacy/LegacyUnarchiver.hpp"

namespace DovArerevid {

class AuxiliaryArchivable {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::auxiliary;

    AuxiliaryArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object);

    const std::shared_ptr<Auxiliary>& auxiliary() const { return auxiliary_; }

  private:
    std::shared_ptr<Auxiliary> auxiliary_;
};

} // namespace DovArerevid
