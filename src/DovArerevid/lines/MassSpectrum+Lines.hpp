#pragma once
// The bookkeeping of a spectrum's lines, written once for every MassSpectrum:
// finding lines by line type, time or mass, adding and removing lines in
// peak-time order, the saturation limit, dropping identifications that left
// their mass window, and the composition type's place in a catalog.
// The isotopologue group is MassSpectrum::isotopologueGroup's default.

#include <memory>
#include <optional>
#include <vector>

#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"

namespace DovArerevid {

std::shared_ptr<Line> line(const MassSpectrum& spectrum, const std::optional<Chemistry::LineType>& lineType);
std::optional<size_t> indexOfLine(const MassSpectrum& spectrum, double time);
std::shared_ptr<Line> line(const MassSpectrum& spectrum, double nearestTime);
std::shared_ptr<Line> line(const MassSpectrum& spectrum, const std::vector<double>& massRange);
// A line made at the peak time, added in peak-time order; failedToAddLine when its shape cannot be made.
std::shared_ptr<Line> addLine(MassSpectrum& spectrum, double timeAtPeak, NumericalMethods::NoiseFilter filter,
                              int filterDepth, Chemistry::LineShapeModel model, const std::vector<double>& massOffsets);
void removeLine(MassSpectrum& spectrum, size_t index);
// A stable ascending sort of the lines by peak time.
void sortByTimeAtPeak(LineList& lines);
void updateSaturation(MassSpectrum& spectrum, double limit);
// False when an identified line lies outside its type's mass window (its
// type is cleared unless it is locked and ignored; it is re-graded).
bool checkLineTypeMasses(MassSpectrum& spectrum, const Line::QualityThresholds& thresholds);
size_t compositionTypeIndex(const MassSpectrum& spectrum, const Chemistry::CompositionTypeLibrary* library);
void setCompositionType(MassSpectrum& spectrum, size_t index, const Chemistry::CompositionTypeLibrary* library);

} // namespace DovArerevid
