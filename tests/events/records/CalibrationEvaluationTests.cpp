/*
 * Checks Events::evaluate, which sets or clears one option bit of a CalibrationState according to
 * what a spectrum holds. A table pairs each tested option with a function that prepares a spectrum
 * meeting its condition and one that prepares a failing spectrum, and one loop takes each row
 * through the same four calls. A second test passes raw values that evaluate does not act on and
 * expects the state to stay as it was.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "SpectrumFields/TestSpectrum.hpp"
#include "events/records/CalibrationState+Evaluation.hpp"

namespace {

using Events::CalibrationState;
using TestSpectrum::TestSpectrum;

// Both flags are set explicitly, so no case rests on the defaults of a new line. The fitted flag
// belongs to the line's shape, not to the line itself.
std::shared_ptr<DovArerevid::Line> line(bool saturated = false, bool fitted = false) {
    auto l = DovArerevid::Line::make();
    l->setSaturated(saturated);
    l->lineShape()->setIsFitted(fitted);
    return l;
}

TEST(CalibrationEvaluation, EachOptionFollowsItsCondition) {
    struct Case {
        std::string name;
        CalibrationState option;
        // Each function gets its own new spectrum, so an empty one tests the values TestSpectrum
        // starts with.
        std::function<void(TestSpectrum&)> meets, fails;
    };
    const Case cases[] = {
        {"stretchCalibrated", CalibrationState::stretchCalibrated,
         [](TestSpectrum& s) {
             // The parameter alone is not enough: the failing function sets the same 8e-7 but
             // leaves the spectrum without lines.
             s.stretchParameterValue = 8e-7;
             s.linesValue = {line()};
         },
         [](TestSpectrum& s) { s.stretchParameterValue = 8e-7; }},
        {"noiseMeasured", CalibrationState::noiseMeasured,
         [](TestSpectrum& s) { s.rmsNoiseValue = CustomUnits::volts(1e-3); },
         [](TestSpectrum& s) { s.rmsNoiseValue = CustomUnits::volts(0); }},
        {"userBackground", CalibrationState::userBackground,
         [](TestSpectrum& s) {
             s.background().read()->setModel(NumericalMethods::Background::BackgroundModel::userAssigned);
         },
         [](TestSpectrum&) {}},
        {"linesFound", CalibrationState::linesFound, [](TestSpectrum& s) { s.linesValue = {line()}; },
         [](TestSpectrum&) {}},
        {"lineShapesFitted", CalibrationState::lineShapesFitted,
         [](TestSpectrum& s) {
             // One fitted line is enough, and it stands second so that a check of the first line
             // alone would fail.
             s.linesValue = {line(), line(false, true)};
         },
         [](TestSpectrum& s) { s.linesValue = {line()}; }},
        {"saturatedLines", CalibrationState::saturatedLines, [](TestSpectrum& s) { s.linesValue = {line(true)}; },
         [](TestSpectrum& s) { s.linesValue = {line()}; }},
        {"referenceLineSet", CalibrationState::referenceLineSet,
         [](TestSpectrum& s) {
             // The reference is the second line, so the whole list has to be searched for its id.
             s.linesValue = {line(), line()};
             s.referenceLineUUIDValue = s.linesValue[1]->id();
         },
         [](TestSpectrum& s) {
             s.linesValue = {line()};
             // This id belongs to no line in the list: a reference that is set but not found does
             // not count.
             s.referenceLineUUIDValue = Support::UUID();
         }},
        {"highDynamicRange", CalibrationState::highDynamicRange, [](TestSpectrum& s) { s.isHdrWaveform().write(true); },
         [](TestSpectrum&) {}},
        {"stretchFitted", CalibrationState::stretchFitted,
         [](TestSpectrum& s) {
             // A second value of 0 does not spoil the condition; the failing function empties the
             // value instead. For the shift in the next row, -1 counts as not fitted.
             s.stretchParameterFitValue = {1e-6, 0};
         },
         [](TestSpectrum& s) { s.stretchParameterFitValue = {}; }},
        {"shiftFitted", CalibrationState::shiftFitted, [](TestSpectrum& s) { s.shiftParameterFitValue = {2e-9}; },
         [](TestSpectrum& s) { s.shiftParameterFitValue = {-1}; }},
        {"projectileSpeed", CalibrationState::projectileSpeed,
         [](TestSpectrum& s) { s.projectileValue->setSpeed(CustomUnits::kilometersPerSecond(3)); },
         [](TestSpectrum&) {}},
        {"projectileMass", CalibrationState::projectileMass,
         [](TestSpectrum& s) { s.projectileValue->setMass(CustomUnits::kilograms(1e-15)); }, [](TestSpectrum&) {}},
        {"projectileRadius", CalibrationState::projectileRadius,
         [](TestSpectrum& s) { s.projectileValue->setRadius(CustomUnits::meters(1e-6)); }, [](TestSpectrum&) {}},
        {"projectileCharge", CalibrationState::projectileCharge,
         [](TestSpectrum& s) {
             // A negative charge counts as a known charge.
             s.projectileValue->setCharge({-1, CustomUnits::UnitElectricCharge::femtocoulombs()});
         },
         [](TestSpectrum&) {}},
        {"projectileOrigin", CalibrationState::projectileOrigin,
         [](TestSpectrum& s) { s.projectileValue->setOrigin(DovArerevid::DustOrigin::isd); }, [](TestSpectrum&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSpectrum meeting, failing;
        c.meets(meeting);
        c.fails(failing);
        // The state starts with an unrelated bit, which must survive all four calls. For
        // linesFound (16) the raw value goes from 0x800000 to 0x800010 and back.
        CalibrationState state(CalibrationState::gridSensorFitted.rawValue());
        Events::evaluate(state, c.option, meeting);
        EXPECT_EQ(state.rawValue(), CalibrationState::gridSensorFitted.rawValue() | c.option.rawValue());
        Events::evaluate(state, c.option, meeting); // present stays present
        EXPECT_TRUE(state.contains(c.option));
        Events::evaluate(state, c.option, failing);
        EXPECT_EQ(state, CalibrationState::gridSensorFitted);
        // Clearing an option that is already absent must not toggle it back on.
        Events::evaluate(state, c.option, failing);
        EXPECT_EQ(state, CalibrationState::gridSensorFitted);
    }
}

TEST(CalibrationEvaluation, OtherValuesChangeNothing) {
    TestSpectrum spectrum;
    // This spectrum meets several conditions, so a raw value wrongly taken for one of those
    // options would change the state.
    spectrum.linesValue = {line(true, true)};
    spectrum.stretchParameterValue = 1;
    // 6 combines two bits, 0 has none, and bit63 makes the raw value negative; none of them may be
    // treated as a single known option.
    for (const int64_t raw : {int64_t(6), int64_t(1), int64_t(0), CalibrationState::targetWaveformFitted.rawValue(),
                              CalibrationState::bit63.rawValue()}) {
        CalibrationState state(0x55);
        Events::evaluate(state, CalibrationState(raw), spectrum);
        EXPECT_EQ(state.rawValue(), 0x55) << raw;
    }
    // 2048 + 16 = 2064: the bit already present stays, because just the option asked for is
    // evaluated.
    CalibrationState state(2048);
    Events::evaluate(state, CalibrationState::linesFound, spectrum);
    EXPECT_EQ(state.rawValue(), 2064);
}

} // namespace
