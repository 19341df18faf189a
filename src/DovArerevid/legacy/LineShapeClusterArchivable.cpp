/*
 * Reads a cluster's own values into a new `LineShapeCluster` without its member lines, which
 * `LineArchivable` adds one by one as it reads them.
 */
#include "DovArerevid/legacy/LineShapeClusterArchivable.hpp"

namespace DovArerevid {

LineShapeClusterArchivable::LineShapeClusterArchivable(LegacyUnarchiver& archive,
                                                       const Support::KeyedArchiveObject& object) {
    archive.registerClass("Spectrum.Line", LegacyClass::line);
    LineShapeCluster::Values values;
    values.clusterID = LegacyUnarchiver::decodeInteger(object, "id");
    // An index without a model falls back to the default model, and an absent key counts as index
    // 0.
    values.shapeModel = Chemistry::LineShapeModel::fromIndex(LegacyUnarchiver::decodeInteger(object, "shapeModel"))
                            .value_or(Chemistry::LineShapeModel());
    values.massRange = archive.doubles(object, "massRange").value_or(std::vector<double>{});
    values.clusterFitChi2 = LegacyUnarchiver::decodeDouble(object, "clusterFitChi2");
    values.isFitted = LegacyUnarchiver::decodeBool(object, "isFitted");
    lineShapeCluster_ = LineShapeCluster::make(std::move(values));
}

} // namespace DovArerevid
