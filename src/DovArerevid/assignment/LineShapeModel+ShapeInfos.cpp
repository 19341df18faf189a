/*
 * Gathers the inputs for a model's parameter descriptions from a shape or a line and hands them to
 * the model. Each overload checks its inputs and derives a peak time; where a mass window is
 * given, windowTimes turns it into a time range. describe then makes the one call to the model and
 * translates its exceptions into the error the overload chose.
 */
#include "DovArerevid/assignment/LineShapeModel+ShapeInfos.hpp"

#include <algorithm>
#include <exception>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"

namespace DovArerevid {

namespace {

constexpr const char* modelFailure =
    "Apparently getParameterInfo has thrown an error, which can only be userModelFailed in Python.";

std::vector<double> windowTimes(double mass, const std::vector<double>& window, double stretch) {
    // The lower edge is held at mass 0 so that no negative mass is turned into a time: mass 1 with
    // window {-2, 2} gives the masses 0 and 3. The window needs two entries, which the callers
    // check first.
    const std::vector<double> masses{std::max(mass + window[0], 0.0), mass + window[1]};
    return TimeOfFlight::times(masses, stretch);
}

template <typename Failure>
std::optional<ShapeInfos> describe(const Chemistry::LineShapeModel& model, double peakTime,
                                   std::vector<double> timeRange, double amplitude, Failure failure) {
    try {
        return model.getParameterInfo(peakTime, std::move(timeRange), amplitude);
    } catch (const std::exception&) {
        // failure is a callable, so the error is built only once the model has thrown; anything
        // not derived from std::exception passes through unchanged.
        throw failure();
    }
}

} // namespace

std::optional<ShapeInfos> shapeInfos(const Chemistry::LineShapeModel& model, const LineShape* shape,
                                     const std::optional<std::vector<double>>& massWindow,
                                     std::optional<double> stretch) {
    if (!shape || !massWindow || massWindow->size() < 2 || !stretch) return std::nullopt;
    const double peak = shape->timeOfFlightAtPeak();
    // The mass comes from the peak clamped at 0 and a shift of 0, while the model still receives
    // the unclamped peak.
    const double mass = TimeOfFlight::mass(std::max(peak, 0.0), 0, *stretch);
    return describe(model, peak, windowTimes(mass, *massWindow, *stretch), double(shape->amplitudeAtPeak()),
                    [] { return LineShapeError::fitInfoSetupFailed(); });
}

std::optional<ShapeInfos> shapeInfos(const Chemistry::LineShapeModel& model, const Line* line,
                                     const std::optional<std::vector<double>>& massWindow, std::optional<double> shift,
                                     std::optional<double> stretch) {
    if (!line || !massWindow || massWindow->size() < 2 || !stretch) return std::nullopt;
    // Without a shift both mass and peak are 0, so the time range follows from the window offsets
    // alone.
    const double mass = shift ? TimeOfFlight::mass(line->timeAtPeak(), *shift, *stretch) : 0;
    const double peak = shift ? line->timeAtPeak() - *shift : 0;
    return describe(model, peak, windowTimes(mass, *massWindow, *stretch), double(line->amplitude()),
                    [] { return LineShapeError::dontKnowYet(modelFailure); });
}

std::optional<ShapeInfos> shapeInfos(const Chemistry::LineShapeModel& model, const Line* line,
                                     const std::vector<double>& tauRange, std::optional<double> shift) {
    if (!line) return std::nullopt;
    const double peak = shift ? line->timeAtPeak() - *shift : 0;
    return describe(model, peak, tauRange, double(line->amplitude()),
                    [] { return LineShapeError::dontKnowYet(modelFailure); });
}

} // namespace DovArerevid
