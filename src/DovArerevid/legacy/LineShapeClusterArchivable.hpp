#pragma once
// The reader of an older archive's shape cluster; its member lines join it as they are read.
// Built by a LegacyUnarchiver; it only reads.

#include "DovArerevid/legacy/LegacyUnarchiver.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"

namespace DovArerevid {

class LineShapeClusterArchivable {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::lineShapeCluster;

    LineShapeClusterArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object);

    const std::shared_ptr<LineShapeCluster>& lineShapeCluster() const { return lineShapeCluster_; }

  private:
    std::shared_ptr<LineShapeCluster> lineShapeCluster_;
};

} // namespace DovArerevid
