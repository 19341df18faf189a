// The line shape's flows within a spectrum: the cleaned amplitudes of its
// window, its fit and measures, and the line updates that follow them.
//
// Still to be written here: getAmplitudes, computeLineIntegral,
// updateAbundances, updateAreaMeasures and fitAndMeasure report that they are
// not available yet (dontKnowYet); clearFitAndUpdateAbundances clears the
// fit and the measures without the abundance computation.

#include <cmath>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"

namespace DovArerevid {

namespace {

[[noreturn]] void notAvailable(const char* what) {
    throw LineShapeError::dontKnowYet(std::string(what) + " is not available yet");
}

} // namespace

LineShapeAmplitudes LineShape::getAmplitudes(const std::vector<double>&, const Line*, const MassSpectrum*,
                                             std::array<double, 2>, std::optional<double>, bool) {
    notAvailable("LineShape.getAmplitudes");
}

void LineShape::computeLineIntegral(Line&, const MassSpectrum*, bool) { notAvailable("LineShape.computeLineIntegral"); }

void LineShape::clearFitAndUpdateAbundances(Line& line, MassSpectrum* spectrum) {
    box_.modifyAll([](Fields& f) {
        f.values.isFitted = false;
        f.values.lineArea.reset();
        f.values.lineAreaCorrected.reset();
        f.values.abundance.reset();
        f.values.abundanceCorrected.reset();
    });
    line.setArea(0);
    line.setTimesAtFWHM({0, 0});
    line.setTemperature(0);
    if (!spectrum) return;
    double total = 0;
    for (const auto& other : spectrum->lines())
        if (other) total += other->area();
    if (total != spectrum->spectrumArea()) spectrum->setSpectrumArea(total);
}

void LineShape::updateAbundances(Line&, const MassSpectrum*) {}

void LineShape::updateAreaMeasures(Line&, MassSpectrum*, double) { notAvailable("LineShape.updateAreaMeasures"); }

double LineShape::relativeLineArea(const MassSpectrum* spectrum) const {
    const auto area = lineArea();
    if (!area || area->empty() || !spectrum) return 0;
    const double total = spectrum->spectrumArea();
    return total > 0 ? (*area)[0] / total : 0;
}

void LineShape::updatePeakTime(const Line* line, const MassSpectrum* spectrum) {
    setTimeOfFlightAtPeak(line ? std::optional(line->timeAtPeak()) : std::nullopt,
                          spectrum ? std::optional(spectrum->shiftParameter()) : std::nullopt);
}

void LineShape::fitAndMeasure(Line&, MassSpectrum*, Chemistry::LineShapeNoiseModel, std::array<double, 2>, bool, double,
                              double) {
    notAvailable("LineShape.fitAndMeasure");
}

std::shared_ptr<LineShape> LineShape::makeShape(Line& line, Chemistry::LineShapeModel model,
                                                const std::vector<double>& deltaMassRange, const MassSpectrum* spectrum,
                                                bool computeIntegral) {
    auto shape = make(line, model, deltaMassRange, spectrum ? spectrum->lines() : Lines{},
                      spectrum ? std::optional(spectrum->shiftParameter()) : std::nullopt,
                      spectrum ? std::optional(spectrum->stretchParameter()) : std::nullopt);
    if (computeIntegral) shape->computeLineIntegral(line, spectrum, false);
    return shape;
}

void LineShape::shiftRinging(double delta) {
    box_.modifyAll([&](Fields& f) {
        auto& range = f.values.ringingRange;
        if (range.size() == 2) {
            range[0] += delta;
            range[1] += delta;
        }
        auto& parameters = f.values.ringingFitParameters;
        if (f.values.isRingingFitted && parameters && parameters->size() > 1) (*parameters)[1] += delta;
    });
}

} // namespace DovArerevid
