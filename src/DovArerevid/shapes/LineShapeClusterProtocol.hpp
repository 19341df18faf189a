#pragma once
// What a line-shape cluster offers apart from its fitting: its identity and
// the six stored fields of its keyed form. LineShapeCluster adopts it; a
// conformer is also default-constructible (a new identity, no members).

#include <cstdint>
#include <vector>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "Support/core/values/UUID.hpp"

namespace DovArerevid {

class LineShapeClusterProtocol {
  public:
    virtual ~LineShapeClusterProtocol() = default;

    virtual Support::UUID uuid() const = 0;

    virtual int64_t clusterID() const = 0;
    virtual void setClusterID(int64_t clusterID) = 0;
    virtual std::vector<Support::UUID> linesUUID() const = 0;
    virtual void setLinesUUID(std::vector<Support::UUID> linesUUID) = 0;
    virtual Chemistry::LineShapeModel shapeModel() const = 0;
    virtual void setShapeModelValue(Chemistry::LineShapeModel shapeModel) = 0;
    virtual std::vector<double> massRange() const = 0;
    virtual void setMassRange(std::vector<double> massRange) = 0;
    virtual double clusterFitChi2() const = 0;
    virtual void setClusterFitChi2(double clusterFitChi2) = 0;
    virtual bool isFitted() const = 0;
    virtual void setIsFitted(bool isFitted) = 0;
};

} // namespace DovArerevid
