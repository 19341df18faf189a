#pragma once
// The reader of one bulge of an older archive: its window, peak time,
// integral and ion fraction (0 when absent), its fit model (1 slow decay,
// 2 log-normal, anything else gauss), whether it is fitted and its fit
// parameters (empty when absent or not all numbers). Built by a
// LegacyUnarchiver; it only reads.

#include <memory>

#include "DovArerevid/integration/Bulge.hpp"
#include "DovArerevid/legacy/LegacyUnarchiver.hpp"

namespace DovArerevid {

class BulgeArchivable {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::bulge;

    BulgeArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object);

    const std::shared_ptr<Bulge>& bulge() const { return bulge_; }

  private:
    std::shared_ptr<Bulge> bulge_;
};

} // namespace DovArerevid
