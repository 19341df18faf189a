#pragma once
// The reader of a line shape of an older archive with its fit-parameter descriptions.
// Built by a LegacyUnarchiver; it only reads.

#include "DovArerevid/legacy/LegacyUnarchiver.hpp"
#include "DovArerevid/shapes/LineShape.hpp"

namespace DovArerevid {

class LineShapeArchivable {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::lineShape;

    LineShapeArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object);

    const std::shared_ptr<LineShape>& lineShape() const { return lineShape_; }

  private:
    std::shared_ptr<LineShape> lineShape_;
};

} // namespace DovArerevid
