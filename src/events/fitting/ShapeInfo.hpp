#pragma once
// A fit parameter of the event records' line-shape fit: a ParameterInfo whose
// copies and decoded forms are of this class too. Distinct from the line-shape
// models' Chemistry::ShapeInfo.

#include <memory>

#include "NumericalMethods/fitting/ParameterInfo.hpp"

namespace Events {

class ShapeInfo : public NumericalMethods::ParameterInfo {
  public:
    std::shared_ptr<ParameterInfo> makeEmpty() const override { return std::make_shared<ShapeInfo>(); }
    // The designated initialiser's settings (a new uuid, the tie of `arguments`).
    static std::shared_ptr<ShapeInfo> make(const Arguments& arguments) {
        auto info = std::make_shared<ShapeInfo>();
        info->update(*ParameterInfo::make(arguments));
        return info;
    }
};

} // namespace Events
