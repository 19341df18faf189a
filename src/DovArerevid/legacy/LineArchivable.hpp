#pragma once
// The reader of a line of an older archive, with its line shape, cluster and per-gain records.
// Built by a LegacyUnarchiver; it only reads.

#include "DovArerevid/legacy/LegacyUnarchiver.hpp"
#include "DovArerevid/lines/Line.hpp"

namespace DovArerevid {

class LineArchivable {
  public:
    static constexpr LegacyClass legacyClass = LegacyClass::line;

    LineArchivable(LegacyUnarchiver& archive, const Support::KeyedArchiveObject& object);

    const std::shared_ptr<Line>& line() const { return line_; }

  private:
    std::shared_ptr<Line> line_;
};

} // namespace DovArerevid
