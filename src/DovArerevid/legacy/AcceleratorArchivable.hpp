#pragma once
// The reader of an accelerator record in an older archive (QD and PSU values, edges, features, the QD waveform).
// Built by a LegacyUnarchiver; it only reads.

#include "DovArerevid/accelerator/Accelerator.hpp"
#include "DovArerevid/legacy/LegacyUnarchiver.hpp"

namespace DovArerevid {

class AcceleratorArchivable {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::accelerator;

    AcceleratorArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object);

    const std::shared_ptr<Accelerator>& accelerator() const { return accelerator_; }

  private:
    std::shared_ptr<Accelerator> accelerator_;
};

} // namespace DovArerevid
