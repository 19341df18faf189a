/*
 * Checks how charge assignment turns the levels stored on auxiliary waveforms into the
 * projectile's charge, uncertainty, method and impact charge. Each test puts levels on waveforms,
 * wraps them in an Auxiliary, pairs them with a spectrometer's definitions and reads the result
 * from the spectrum's projectile. The overload without a channel works over all the waveforms, the
 * one with a channel on that one alone, and they differ in the sign they give the impact charge.
 * Several tests reuse the spectrum between calls, so their later checks also show that an earlier
 * charge is replaced or reset.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "AuxiliaryFixture.hpp"
#include "SpectrumFields/TestSpectrum.hpp"
#include "events/auxiliary/Auxiliary+Spectrometer.hpp"

namespace {

using namespace AuxiliaryFixture;
using Method = Events::ProjectileDataMethod;

// GoogleTest builds a new fixture object for each test, so the spectrum starts fresh per test but
// carries its projectile from one assignment to the next within a test.
struct AuxiliaryChargeTest : ::testing::Test {
    TestSpectrum::TestSpectrum spectrum;
    Events::Projectile& projectile() { return *spectrum.projectileValue; }
};

TEST_F(AuxiliaryChargeTest, DustChargesWithoutGridSensorsLastChannelWins) {
    auto first = waveform(0), second = waveform(1), third = waveform(2);
    // A level is a pair of time in seconds and value, so the charge offered here is -2e-15 C at 1
    // µs.
    first->setPhysicalDustValue(std::vector<double>{1e-6, -2e-15});
    first->setPhysicalRmsNoise(1e-16f);
    second->setPhysicalDustValue(std::vector<double>{1e-6, 3e-15});
    second->setPhysicalRmsNoise(2e-16f);
    third->setPhysicalDustValue(std::vector<double>{1e-6, 0}); // a zero amplitude is no charge
    const auto auxiliary = DovArerevid::Auxiliary::make({first, second, third});
    // Two definitions serve three waveforms, and neither has a grid sensor, which is what lets the
    // dust values count.
    auto s = spectrometer({definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1),
                           definition(WaveformType::ionGridWaveform, AuxiliaryChannel::wf2)});
    Events::assignCharges(*auxiliary, &spectrum, s.get());
    // The first channel offers 2e-15, the second replaces it with 3e-15, and the zero of the third
    // does not replace that. The uncertainty is the noise of the channel that won, 2e-16.
    EXPECT_DOUBLE_EQ(projectile().charge().value, 3e-15);
    EXPECT_FLOAT_EQ(float(projectile().deltaCharge().value), 2e-16f);
    EXPECT_EQ(projectile().chargeMethod(), Method::instrumentSensor);
    EXPECT_EQ(projectile().impactCharge().value, 0); // no reference channel

    const auto negative = DovArerevid::Auxiliary::make({first});
    Events::assignCharges(*negative, &spectrum, s.get());
    EXPECT_DOUBLE_EQ(projectile().charge().value, 2e-15); // its magnitude

    const auto zero = DovArerevid::Auxiliary::make({third});
    // The projectile still holds 2e-15 from the call before, so the zero and the method none show
    // a reset and not just an untouched start.
    Events::assignCharges(*zero, &spectrum, s.get());
    EXPECT_EQ(projectile().charge().value, 0);
    EXPECT_EQ(projectile().chargeMethod(), Method::none);
}

TEST_F(AuxiliaryChargeTest, GridFitsGiveTheChargeForTrianglesAndResetOtherwise) {
    auto grid = waveform(0);
    grid->setIsFitted(true);
    // Parameter 1 is the projectile's charge in femtocoulombs, so 3 becomes 3e-15 C. Its
    // uncertainty joins those of parameters 1 and 2 as the root of the sum of squares: sqrt(0.3² +
    // 0.4²) = 0.5, or 0.5e-15 C.
    grid->setFitParameters(std::vector<double>{5000, 3, 4});
    grid->setFitParameterUncertainties(std::vector<double>{10, 0.3, 0.4});
    // Differs from the fitted 3e-15 so that the checks can tell which source gave the charge.
    grid->setPhysicalGridValue(std::vector<double>{1e-6, 9e-15});
    const auto auxiliary = DovArerevid::Auxiliary::make({grid});
    auto velocity = definition(WaveformType::velocityGridWaveform, AuxiliaryChannel::wf1, "QV");
    velocity.gridSensorDefinition = gridSensor(Instruments::GridFeatureType::triangle);
    Events::assignCharges(*auxiliary, &spectrum, spectrometer({velocity}).get());
    EXPECT_DOUBLE_EQ(projectile().charge().value, 3e-15);
    EXPECT_NEAR(projectile().deltaCharge().value, 0.5e-15, 1e-30);

    velocity.gridSensorDefinition = gridSensor(Instruments::GridFeatureType::rectangle);
    Events::assignCharges(*auxiliary, &spectrum, spectrometer({velocity}).get());
    EXPECT_EQ(projectile().charge().value, 0); // reset, not the grid value
    EXPECT_EQ(projectile().chargeMethod(), Method::none);

    // Without a fit the same rectangle sensor falls back to the stored grid value, so it is the
    // fitted state together with the shape that leads to the reset above.
    grid->setIsFitted(false);
    Events::assignCharges(*auxiliary, &spectrum, spectrometer({velocity}).get());
    EXPECT_DOUBLE_EQ(projectile().charge().value, 9e-15); // the grid value
}

TEST_F(AuxiliaryChargeTest, ImpactChargeSignDependsOnTheAssignment) {
    auto target = waveform(0);
    target->setPhysicalImpactValue(std::vector<double>{2e-6, -5e-15});
    const auto auxiliary = DovArerevid::Auxiliary::make({target});
    auto reference = definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1);
    reference.isReference = true;
    reference.hasImpactChargeFeature = true;
    const auto s = spectrometer({reference});
    // The one-channel form keeps the sign of the stored value, -5e-15; the form over all channels
    // below stores its magnitude.
    Events::assignCharges(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get());
    EXPECT_DOUBLE_EQ(projectile().impactCharge().value, -5e-15);
    Events::assignCharges(*auxiliary, &spectrum, s.get());
    EXPECT_DOUBLE_EQ(projectile().impactCharge().value, 5e-15);
}

// Over all channels the reference flag is the one of the definition naming the
// channel, wherever it stands; the features are those of the definition at the
// channel's position. With a grid sensor anywhere, dust values give no charge.
TEST_F(AuxiliaryChargeTest, ReferenceByChannelAndNoDustChargeBesideAGridSensor) {
    auto target = waveform(0);
    target->setPhysicalImpactValue(std::vector<double>{1e-6, -5e-15});
    target->setPhysicalDustValue(std::vector<double>{1e-6, 3e-15});
    const auto auxiliary = DovArerevid::Auxiliary::make({target});
    auto wf1 = definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1);
    auto wf2 = definition(WaveformType::velocityGridWaveform, AuxiliaryChannel::wf2, "QV");
    wf2.isReference = true;
    wf2.gridSensorDefinition = gridSensor(Instruments::GridFeatureType::triangle);
    Events::assignCharges(*auxiliary, &spectrum, spectrometer({wf2, wf1}).get());
    EXPECT_EQ(projectile().impactCharge().value, 0); // wf1 stands first, but it names wf2
    EXPECT_EQ(projectile().charge().value, 0);       // no grid value, and dust does not count
    // Flagging the entry that names wf1 is enough, though it stands second in the list while the
    // waveform stands first.
    wf1.isReference = true;
    Events::assignCharges(*auxiliary, &spectrum, spectrometer({wf2, wf1}).get());
    EXPECT_DOUBLE_EQ(projectile().impactCharge().value, 5e-15);
}

TEST_F(AuxiliaryChargeTest, OneChannelDustChargeFromRawValues) {
    auto target = waveform(0, {0, 1, 2, 3}, 0, 1e-6, 1e-15f);
    target->setBaseLine(10);
    target->setRawDustValue(std::vector<double>{1e-6, 30});
    target->setPhysicalRmsNoise(1e-16f);
    const auto auxiliary = DovArerevid::Auxiliary::make({target});
    auto dust = definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1);
    dust.auxiliaryHasDustChargeFeature = true;
    const auto s = spectrometer({dust});
    Events::assignCharges(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get());
    // Raw values are converted over the baseline: (30 - 10) DN × 1e-15 C = 20e-15 C. The tolerance
    // leaves room for the factor being a float.
    EXPECT_NEAR(projectile().charge().value, 20e-15, 1e-21);
    EXPECT_EQ(projectile().chargeMethod(), Method::instrumentSensor);

    // An empty charge with another method goes in between, so the table case does not start from
    // the sensor charge just checked.
    Events::setProjectileCharge(&spectrum, {}, Method::model);
    target->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::table);
    Events::assignCharges(*auxiliary, AuxiliaryChannel::wf1, &spectrum, s.get());
    EXPECT_EQ(projectile().charge().value, 0); // a table-converted channel gives none
    EXPECT_EQ(projectile().chargeMethod(), Method::none);

    // These three calls have no expectation after them; they pass by returning, with a channel
    // that has no definition, with no channel, and with no spectrometer.
    Events::assignCharges(*auxiliary, AuxiliaryChannel::wf2, &spectrum, s.get()); // no definition: nothing
    Events::assignCharges(*auxiliary, std::nullopt, &spectrum, s.get());
    Events::assignCharges(*auxiliary, AuxiliaryChannel::wf1, &spectrum, nullptr);
}

TEST_F(AuxiliaryChargeTest, ProcessingAChannelEndsWithTheAssignmentOverAllChannels) {
    auto target = waveform(0, {0, 1, 5, 3}, 0, 1e-6, 1e-15f);
    const auto auxiliary = DovArerevid::Auxiliary::make({target});
    auto d = definition(WaveformType::targetWaveform, AuxiliaryChannel::wf1);
    d.hasImpactChargeFeature = true;
    // Makes the maximum amplitude serve as the impact value, which is why passing a maximum to
    // processChannel is enough to produce an impact charge.
    d.impactChargeFeatureIsMaximumAmplitude = true;
    d.isReference = true;
    const auto s = spectrometer({d});
    // The maximum passed in is the waveform's largest sample: 5 at index 2, so at 2 × 1e-6 s.
    Events::processChannel(*auxiliary, std::vector<double>{2e-6, 5}, AuxiliaryChannel::wf1, &spectrum, s.get());
    EXPECT_EQ(target->rawMaximumAmplitude(), (std::vector<double>{2e-6, 5}));
    const auto impact = target->physicalImpactValue();
    ASSERT_TRUE(impact);
    // The magnitude is expected because the last step is the assignment over all channels, which
    // drops the sign.
    EXPECT_DOUBLE_EQ(projectile().impactCharge().value, std::abs(impact->back()));
}

} // namespace
