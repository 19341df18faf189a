/*
 * Checks the queries that start from an Auxiliary, a channel and a spectrometer instead of from a
 * waveform and a sensor. Each query has to find the grid sensor definition and the waveform
 * belonging to the channel, and gives an empty result if one is missing. The fixture holds one
 * fitted waveform shared with the auxiliary, so a test that changes it changes what later queries
 * in that test see. Times come either relative to the spectrum's reference time of 1e-3 s or as
 * absolute event times.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "AuxiliaryFixture.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "SpectrumFields/TestSpectrum.hpp"
#include "events/auxiliary/Auxiliary+GridSensor.hpp"

namespace {

using namespace AuxiliaryFixture;
using Instruments::GridFeatureType;

struct GridSensorQueryTest : ::testing::Test {
    GridSensorQueryTest() {
        grid->setIsFitted(true);
        // Speed in m/s and two charges in fC, as a triangle fit leaves them. Tests that use
        // another shape replace these values.
        grid->setFitParameters(std::vector<double>{5000, 3, 4});
        grid->setFitParameterUncertainties(std::vector<double>{50, 0.3, 0.4});
        spectrum.referenceTimeValue = 1e-3;
    }
    // The waveform stays the same whatever shape is passed; only the definition decides how its
    // parameters are read.
    std::shared_ptr<Instruments::Spectrometer> withSensor(GridFeatureType type) {
        auto d = definition(WaveformType::velocityGridWaveform, AuxiliaryChannel::wf1, "QV");
        d.gridSensorDefinition = gridSensor(type);
        return spectrometer({d});
    }
    std::shared_ptr<Waveforms::Waveform> grid = waveform(0);
    // Built from the grid member, which therefore has to be declared before it.
    std::shared_ptr<DovArerevid::Auxiliary> auxiliary = DovArerevid::Auxiliary::make({grid});
    TestSpectrum::TestSpectrum spectrum;
};

TEST_F(GridSensorQueryTest, ProjectileEstimateWithMassInKilograms) {
    const auto s = withSensor(GridFeatureType::triangle);
    // Without material and voltages the estimate still carries speed, charge and times, but no
    // mass or radius.
    const auto bare = Events::gridSensorProjectileEstimate(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(),
                                                           nullptr, std::nullopt);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->speed[0].value, 5000);
    EXPECT_EQ(bare->charge[0].value, 3);
    EXPECT_DOUBLE_EQ(bare->totalCharge, 7e-15);
    EXPECT_DOUBLE_EQ(bare->impactTime, -4e-5);
    // The absolute time adds the reference time to the relative one: 1e-3 - 4e-5 = 9.6e-4 s.
    EXPECT_DOUBLE_EQ(bare->absoluteImpactTime, 1e-3 - 4e-5);
    EXPECT_FALSE(bare->mass);
    EXPECT_FALSE(bare->radius);

    auto material = Chemistry::Material::defaultMaterial();
    material.setDensity(CustomUnits::density(2000));
    const auto full = Events::gridSensorProjectileEstimate(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(),
                                                           &material, Events::Voltages{CustomUnits::volts(1000)});
    ASSERT_TRUE(full && full->mass);
    // 2 · 1000 V · 3e-15 C / (5000 m/s)²
    EXPECT_NEAR(full->mass->front().converted(CustomUnits::UnitMass::kilograms()).value, 2.4e-19, 1e-30);
    ASSERT_TRUE(full->radius);
    // Radius of a sphere with that mass at 2000 kg/m³, about 3.06e-8 m.
    const double expectedRadius = std::cbrt(3 * 2.4e-19 / (4 * M_PI * 2000));
    EXPECT_NEAR(full->radius->front().converted(CustomUnits::UnitLength::meters()).value, expectedRadius,
                1e-6 * expectedRadius);

    // A null spectrum leaves no reference time for the absolute impact time, so the whole estimate
    // is empty and not just that field.
    EXPECT_FALSE(Events::gridSensorProjectileEstimate(*auxiliary, AuxiliaryChannel::wf1, nullptr, s.get(), nullptr,
                                                      std::nullopt));
}

TEST_F(GridSensorQueryTest, TimesSpeedAndChargeOfATriangle) {
    const auto s = withSensor(GridFeatureType::triangle);
    EXPECT_DOUBLE_EQ(*Events::gridSensorImpactTime(*auxiliary, AuxiliaryChannel::wf1, s.get()), -4e-5);
    // The overload that takes a spectrum answers in event time, the one without it relative to the
    // impact reference.
    EXPECT_DOUBLE_EQ(*Events::gridSensorImpactTime(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get()), 1e-3 - 4e-5);
    EXPECT_EQ(Events::gridSensorSpeed(*auxiliary, AuxiliaryChannel::wf1, s.get())->value, 5000);
    const auto charge = Events::gridSensorCharge(*auxiliary, AuxiliaryChannel::wf1, s.get());
    ASSERT_TRUE(charge);
    ASSERT_EQ(charge->size(), 2u);
    // This query answers in coulombs, whereas the charge in the projectile estimate above is in
    // fC.
    EXPECT_DOUBLE_EQ((*charge)[0], 3e-15);

    // With the fit in use, the event time of 0 plays no part: the window starts 8e-5 s before the
    // reference time, as the fitted speed demands.
    const auto window = Events::absoluteGridSensorTimes(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), 0, true,
                                                        Events::fitWindowGeometry);
    ASSERT_TRUE(window);
    EXPECT_NEAR((*window)[0], 1e-3 - 8e-5, 1e-15);
    // Without the fit: at the given event time, whether or not the waveform is fitted.
    grid->setIsFitted(false);
    // The given event time becomes -4e-5 s relative to the reference, and the first grid is
    // crossed 2e-5 s before that, at -6e-5 s.
    const auto crossings = Events::gridSensorTimes(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), 1e-3 - 4e-5,
                                                   false, Events::gridCrossingGeometry);
    ASSERT_TRUE(crossings);
    EXPECT_NEAR((*crossings)[0], -6e-5, 1e-15);
    const auto absolute = Events::gridCrossingTimes(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), 1e-3 - 4e-5);
    ASSERT_TRUE(absolute);
    // Same given time, but an absolute answer: the third crossing comes 2e-5 s after it, at 9.8e-4
    // s.
    EXPECT_NEAR((*absolute)[2], 1e-3 - 2e-5, 1e-15);
    // Asking for the fit on an unfitted waveform gives nothing; the event time is not used as a
    // fallback.
    EXPECT_FALSE(Events::gridSensorTimes(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get(), 0, true,
                                         Events::fitWindowGeometry));
}

TEST_F(GridSensorQueryTest, OtherShapesAndMissingSensors) {
    const auto rectangle = withSensor(GridFeatureType::rectangle);
    // For a rectangle the charge is a present but empty list, unlike the speed or impact time,
    // which are absent. Callers must check the size before indexing.
    EXPECT_EQ(Events::gridSensorCharge(*auxiliary, AuxiliaryChannel::wf1, rectangle.get()), std::vector<double>{});
    EXPECT_FALSE(Events::gridSensorImpactTime(*auxiliary, AuxiliaryChannel::wf1, rectangle.get()));
    EXPECT_FALSE(Events::gridSensorProjectileEstimate(*auxiliary, AuxiliaryChannel::wf1, &spectrum, rectangle.get(),
                                                      nullptr, std::nullopt));
    const auto qp = withSensor(GridFeatureType::qpTarvik);
    grid->setFitParameters(std::vector<double>{5000, 3, 4, 0, 0, 0, 0});
    // The model curve does not depend on an impact time, so it is available for this shape too
    // once its seven parameters are set.
    EXPECT_TRUE(Events::gridSensorModelCurve(*auxiliary, AuxiliaryChannel::wf1, qp.get(), {-1e-5, 0}, false));

    // This definition gets no grid sensor, so the waveform is found but there is nothing to
    // interpret it with.
    const auto plain = spectrometer({definition(WaveformType::velocityGridWaveform, AuxiliaryChannel::wf1)});
    EXPECT_FALSE(Events::gridSensorSpeed(*auxiliary, AuxiliaryChannel::wf1, plain.get()));
    EXPECT_FALSE(Events::gridSensorModelCurve(*auxiliary, AuxiliaryChannel::wf1, plain.get(), {0}, false));
    const auto triangle = withSensor(GridFeatureType::triangle);
    // Here the definition list has a single entry, so the position behind `undefined` does not
    // exist.
    EXPECT_FALSE(Events::gridSensorSpeed(*auxiliary, AuxiliaryChannel::undefined, triangle.get()));
    // `undefined` is position 998 and waveform 998.
    std::vector<WaveformDefinition> many(999, definition(WaveformType::other, AuxiliaryChannel::wf1));
    // Index 998 is the last of the 999 entries, just enough for the lookup to reach it. It is the
    // only entry with a grid sensor.
    many[998] = definition(WaveformType::velocityGridWaveform, AuxiliaryChannel::undefined, "QV");
    many[998].gridSensorDefinition = gridSensor(GridFeatureType::triangle);
    auto undefinedGrid = waveform(998);
    undefinedGrid->setIsFitted(true);
    // A speed of 4000 tells this waveform apart from the fixture's, which has 5000.
    undefinedGrid->setFitParameters(std::vector<double>{4000, 3, 4});
    undefinedGrid->setFitParameterUncertainties(std::vector<double>{50, 0.3, 0.4});
    const auto speed = Events::gridSensorSpeed(*DovArerevid::Auxiliary::make({grid, undefinedGrid}),
                                               AuxiliaryChannel::undefined, spectrometer(many).get());
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->value, 4000);
    // No channel at all is accepted and gives an empty result.
    EXPECT_FALSE(Events::gridSensorSpeed(*auxiliary, std::nullopt, triangle.get()));
}

} // namespace
