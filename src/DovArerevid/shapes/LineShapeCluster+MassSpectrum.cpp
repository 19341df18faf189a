// The cluster within a spectrum: its members, their forming and windows, and
// the joint fit.
//
// Still to be written here: makeCluster, add, remove, updateMassRange,
// apply, resetFit and fitAndMeasure (forming does nothing yet, the fit
// reports dontKnowYet).

#include <algorithm>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"

namespace DovArerevid {

LineShapeCluster::Lines LineShapeCluster::members(const Lines& lines) const {
    const auto ids = linesUUID();
    Lines found;
    for (const auto& line : lines)
        if (line && std::find(ids.begin(), ids.end(), line->id()) != ids.end()) found.push_back(line);
    return found;
}

LineShapeCluster::Lines LineShapeCluster::members(const MassSpectrum* spectrum) const {
    return spectrum ? members(spectrum->lines()) : Lines{};
}

std::shared_ptr<LineShapeCluster> LineShapeCluster::makeCluster(const std::shared_ptr<Line>&, const Lines&,
                                                                std::optional<double>, std::optional<double>) {
    return nullptr;
}

void LineShapeCluster::add(const std::shared_ptr<Line>&, const Lines&, std::optional<double>, std::optional<double>) {}

void LineShapeCluster::add(const std::shared_ptr<Line>& line, const MassSpectrum* spectrum) {
    if (!spectrum) return;
    add(line, spectrum->lines(), spectrum->shiftParameter(), spectrum->stretchParameter());
}

void LineShapeCluster::remove(const std::shared_ptr<Line>&, const Lines&, std::optional<double>,
                              std::optional<double>) {}

void LineShapeCluster::remove(const std::shared_ptr<Line>& line, const MassSpectrum* spectrum) {
    if (!spectrum) return;
    remove(line, spectrum->lines(), spectrum->shiftParameter(), spectrum->stretchParameter());
}

void LineShapeCluster::updateMassRange(const Lines&, std::optional<double>, std::optional<double>) {}

void LineShapeCluster::apply(const std::optional<std::vector<double>>&, const MassSpectrum*) {}

void LineShapeCluster::resetFit(MassSpectrum*) {}

void LineShapeCluster::fitAndMeasure(Chemistry::LineShapeNoiseModel, MassSpectrum*, double, double) {
    throw LineShapeError::dontKnowYet("LineShapeCluster.fitAndMeasure is not available yet");
}

} // namespace DovArerevid
