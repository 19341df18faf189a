/*
 * Checks how assignDataMethods picks a method for projectile values that have none yet, using the
 * rest of the spectrum. The spectrum is filled before the call, because the choice is made from
 * what its boxes hold then. Values of zero and methods already set are left alone.
 */
#include <gtest/gtest.h>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "SpectrumFields/TestSpectrum.hpp"

namespace {

using namespace CustomUnits;
using Method = Events::ProjectileDataMethod;

TEST(ProjectileDataMethods, FillsMissingMethodsFromTheSpectrum) {
    TestSpectrum::TestSpectrum spectrum;
    auto& p = *spectrum.projectileValue;
    p.setSpeed(kilometersPerSecond(5));
    p.setMass(kilograms(1e-15));
    p.setMassMethod(Method::model); // already set: kept
    p.setRadius(meters(0));         // no value: kept at none
    p.setCharge(coulombs(2e-15));
    auto accelerator = DovArerevid::Accelerator::make();
    accelerator->setSpeedQD({kilometersPerSecond(5), kilometersPerSecond(0.1)});
    spectrum.accelerator().write(accelerator);
    auto grid = Waveforms::Waveform::make();
    // With this grid present the charge counts as measured by the instrument; the next test writes
    // no auxiliary, and there charge and speed get the same method.
    grid->setPhysicalGridValue(std::vector<double>{1e-6, 2e-15});
    spectrum.auxiliary().write(DovArerevid::Auxiliary::make({grid}));
    p.assignDataMethods(spectrum);
    EXPECT_EQ(p.speedMethod(), Method::acceleratorQD);
    EXPECT_EQ(p.massMethod(), Method::model);
    EXPECT_EQ(p.radiusMethod(), Method::none);
    EXPECT_EQ(p.chargeMethod(), Method::instrumentSensor); // the grid value, not the accelerator
}

TEST(ProjectileDataMethods, WithoutQDValuesTheMetaDataSourceDecides) {
    for (const bool source : {false, true}) {
        TestSpectrum::TestSpectrum spectrum;
        auto& p = *spectrum.projectileValue;
        p.setSpeed(kilometersPerSecond(5));
        p.setCharge(coulombs(2e-15));
        spectrum.accelerator().write(DovArerevid::Accelerator::make()); // QD lists empty
        // Only the presence of an identifier differs between the rounds: with one the values are
        // put down to the accelerator, without one to other.
        if (source) spectrum.metaDataSource().write(Support::UUID());
        p.assignDataMethods(spectrum);
        const auto expected = source ? Method::acceleratorQD : Method::other;
        EXPECT_EQ(p.speedMethod(), expected);
        EXPECT_EQ(p.chargeMethod(), expected);
    }
}

} // namespace
