/*
 * Checks that shapeInfos turns a line or a line shape, a window and the calibration into the peak
 * time, time range and amplitude that getParameterInfo of the model expects. The tests work out
 * those three inputs by hand and compare the two lists of descriptions entry by entry. Time
 * follows from mass as shift + stretch · √mass, and the values handed to the model have the shift
 * taken off.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DovArerevid/assignment/LineShapeModel+ShapeInfos.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"

using namespace DovArerevid;

namespace {

// The model's own descriptions for the inputs worked out by hand.
void expectDescriptions(const std::optional<ShapeInfos>& got, const Chemistry::LineShapeModel& model, double peak,
                        std::vector<double> range, double amplitude) {
    const auto expected = model.getParameterInfo(peak, range, amplitude);
    ASSERT_TRUE(got && expected);
    ASSERT_EQ(got->size(), expected->size());
    // Two empty lists would have equal sizes and pass the loop without a single comparison.
    ASSERT_FALSE(got->empty());
    for (size_t i = 0; i < got->size(); ++i) {
        EXPECT_DOUBLE_EQ((*got)[i]->value(), (*expected)[i]->value()) << i;
        EXPECT_DOUBLE_EQ((*got)[i]->limits()[0], (*expected)[i]->limits()[0]) << i;
        EXPECT_DOUBLE_EQ((*got)[i]->limits()[1], (*expected)[i]->limits()[1]) << i;
    }
}

} // namespace

TEST(ShapeInfos, MassWindowAroundTheLineBecomesATimeRange) {
    const auto model = Chemistry::LineShapeModel::fromIndex(1).value();
    const double stretch = 1e-6, shift = 1e-7;
    const auto line = Line::make();
    // Places the line at mass 23, so the window of ±0.5 covers masses 22.5 to 23.5, or about 4.743
    // to 4.848 µs without the shift.
    line->setTimeAtPeakValue(shift + stretch * std::sqrt(23.0));
    line->setAmplitudeValue(0.5f);
    const std::vector<double> window{-0.5, 0.5};

    expectDescriptions(shapeInfos(model, line.get(), window, shift, stretch), model, stretch * std::sqrt(23.0),
                       {stretch * std::sqrt(22.5), stretch * std::sqrt(23.5)}, 0.5);
    // Without a shift: mass 0, peak time 0, the lower bound raised to 0.
    expectDescriptions(shapeInfos(model, line.get(), window, std::nullopt, stretch), model, 0,
                       {0, stretch * std::sqrt(0.5)}, 0.5);
    // This overload takes a window already in time: it reaches the model unchanged, and just the
    // peak time is reduced by the shift.
    expectDescriptions(shapeInfos(model, line.get(), std::vector<double>{0.9, 1.1}, shift), model,
                       stretch * std::sqrt(23.0), {0.9, 1.1}, 0.5);

    const auto shape = LineShape::make();
    shape->setTimeOfFlightAtPeakValue(-1e-6); // mass 0, passed on as the peak time
    shape->setAmplitudeAtPeakValue(0.25f);
    // The window is added to mass 0, giving masses 1 and 2 and so the times stretch and stretch ·
    // √2.
    expectDescriptions(shapeInfos(model, shape.get(), std::vector<double>{1, 2}, stretch), model, -1e-6,
                       {stretch, stretch * std::sqrt(2.0)}, 0.25);
}

TEST(ShapeInfos, MissingInputsGiveNone) {
    const auto model = Chemistry::LineShapeModel::fromIndex(1).value();
    const auto line = Line::make();
    const auto shape = LineShape::make();
    EXPECT_FALSE(shapeInfos(model, line.get(), std::vector<double>{0.5}, 0.0, 1e-6)); // a window of one offset
    EXPECT_FALSE(shapeInfos(model, shape.get(), std::vector<double>{}, 1e-6));
    EXPECT_FALSE(shapeInfos(model, line.get(), std::nullopt, 0.0, 1e-6));
    // A missing shift was accepted in the test above, but without a stretch a mass cannot become a
    // time.
    EXPECT_FALSE(shapeInfos(model, line.get(), std::vector<double>{-1, 1}, 0.0, std::nullopt));
    // The casts choose between the overloads for Line and LineShape; a bare nullptr would fit
    // both.
    EXPECT_FALSE(shapeInfos(model, static_cast<const Line*>(nullptr), std::vector<double>{0.9, 1.1}, 0.0));
    EXPECT_FALSE(shapeInfos(model, static_cast<const LineShape*>(nullptr), std::vector<double>{-1, 1}, 1e-6));
}
