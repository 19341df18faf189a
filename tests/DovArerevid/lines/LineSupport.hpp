#pragma once
// Line types registered in the process-wide line-type cache for the tests of
// this folder, and a line at a time with a type.

#include <memory>
#include <string>

#include "Chemistry/lines/LineType.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/shapes/LineShape.hpp"

namespace DovArerevid::Testing {

// A cation line type of the mass with the window mass ± margin, known to the look-up by UUID.
inline Chemistry::LineType registeredLineType(double mass, double margin = 0.5, const std::string& name = "") {
    Chemistry::LineType type;
    type.mass = mass;
    type.massRange = {mass - margin, mass, mass + margin};
    type.ionType = Support::IonType::cation;
    type.shortName = name;
    // A named type is of unknown structure: its formula is the name.
    type.descriptiveString = name;
    type.unknownStructure = !name.empty();
    type.save();
    return type;
}

inline std::shared_ptr<Line> lineAt(double time, const Chemistry::LineType* type = nullptr, float amplitude = 1) {
    auto line = Line::make();
    line->setTimeAtPeakValue(time);
    line->setAmplitudeValue(amplitude);
    line->lineShape()->setTimeOfFlightAtPeakValue(time);
    if (type) line->lineTypeUUID = type->uuid;
    return line;
}

} // namespace DovArerevid::Testing
