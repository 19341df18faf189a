#pragma once
// Start descriptions of a line-shape fit for one line: the model's
// fit-parameter descriptions from a peak time of flight, the time range of a
// mass window around the line's mass (or a reduced-time range) and the
// amplitude. A missing input, or a mass window of fewer than two offsets,
// gives none; a failure of the model's descriptions is a LineShapeError.

#include <optional>
#include <vector>

#include "Chemistry/lines/LineShapeModel.hpp"

namespace DovArerevid {

class Line;
class LineShape;

using ShapeInfos = Chemistry::LineShapeModel::ParameterInfos;

// From the shape's time of flight at peak and amplitude; fitInfoSetupFailed on failure.
std::optional<ShapeInfos> shapeInfos(const Chemistry::LineShapeModel& model, const LineShape* shape,
                                     const std::optional<std::vector<double>>& massWindow,
                                     std::optional<double> stretch);
// From the line's peak time (0 without a shift) and amplitude; dontKnowYet on failure.
std::optional<ShapeInfos> shapeInfos(const Chemistry::LineShapeModel& model, const Line* line,
                                     const std::optional<std::vector<double>>& massWindow, std::optional<double> shift,
                                     std::optional<double> stretch);
std::optional<ShapeInfos> shapeInfos(const Chemistry::LineShapeModel& model, const Line* line,
                                     const std::vector<double>& tauRange, std::optional<double> shift);

} // namespace DovArerevid
