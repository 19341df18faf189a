#pragma once
// A line type of an older archive ("LineType.LineType", "Spectrum.LineType")
// as the line reader takes it: only its uuid is used.

#include "Chemistry/catalogs/LegacyArchives.hpp"
#include "DovArerevid/legacy/LegacyUnarchiver.hpp"

namespace DovArerevid {

class ArchivedLineType {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::lineType;

    ArchivedLineType(LegacyUnarchiver&, const Support::KeyedArchiveObject& object)
        : uuid_(Chemistry::LegacyArchive::lineType(object).uuid) {}

    const Support::UUID& uuid() const { return uuid_; }

  private:
    Support::UUID uuid_;
};

} // namespace DovArerevid
