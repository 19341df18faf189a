#pragma once
// The reader of one per-gain line record of an older archive.
// Built by a LegacyUnarchiver; it only reads.

#include "DovArerevid/legacy/LegacyUnarchiver.hpp"
#include "DovArerevid/lines/LineAtGain.hpp"

namespace DovArerevid {

class LineAtGainArchivable {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::lineAtGain;

    LineAtGainArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object);

    const LineAtGain& lineAtGain() const { return lineAtGain_; }

  private:
    LineAtGain lineAtGain_;
};

} // namespace DovArerevid
