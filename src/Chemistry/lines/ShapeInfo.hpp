#pragma once
// One fit parameter of a line-shape model: a ParameterInfo whose copies and
// decoded forms are ShapeInfo objects too.

#include <memory>

#include "NumericalMethods/fitting/ParameterInfo.hpp"

namespace Chemistry {

class ShapeInfo : public NumericalMethods::ParameterInfo {
public:
    std::shared_ptr<ParameterInfo> makeEmpty() const override { return std::make_shared<ShapeInfo>(); }
    static std::shared_ptr<ShapeInfo> make(const Arguments& arguments) {
        auto info = std::make_shared<ShapeInfo>();
        info->setValue(arguments.value);
        info->setFixed(arguments.fixed);
        info->setLimited(arguments.limited);
        info->setLimits(arguments.limits);
        info->setTieFactor(arguments.tieFactor);
        info->setSide(arguments.side);
        info->setName(arguments.name);
        info->setFormatter(arguments.formatter);
        return info;
    }
};

} // namespace Chemistry
