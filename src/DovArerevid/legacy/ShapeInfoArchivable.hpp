#pragma once
// The reader of one line-shape fit parameter of an older archive.
// Built by a LegacyUnarchiver; it only reads.

#include "Chemistry/lines/ShapeInfo.hpp"
#include "DovArerevid/legacy/LegacyUnarchiver.hpp"

namespace DovArerevid {

class ShapeInfoArchivable {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::shapeInfo;

    ShapeInfoArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object);

    const std::shared_ptr<Chemistry::ShapeInfo>& shapeInfo() const { return shapeInfo_; }

  private:
    std::shared_ptr<Chemistry::ShapeInfo> shapeInfo_;
};

} // namespace DovArerevid
