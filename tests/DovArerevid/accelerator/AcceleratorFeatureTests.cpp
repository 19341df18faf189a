/*
 * Checks the physics derived from an accelerator record: speed, mass, energy and surface potential
 * of a projectile, and the fits of its charge signal. Quantities come in pairs of a value and its
 * uncertainty, and the expected uncertainties are worked out by combining relative errors as a
 * root of squares. The projectile tests set the record's fields directly, while most feature tests
 * start from a synthetic waveform with known edges. Reference numbers for the window fit and the
 * potential are read from JSON files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "AcceleratorTestSupport.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"

using namespace DovArerevid;
namespace CU = CustomUnits;

namespace {

// A file that cannot be opened leaves an empty stream, on which parse throws, so a missing fixture
// fails the test instead of yielding empty data.
nlohmann::json fixture(const std::string& name) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/DovArerevid/" + name);
    return nlohmann::json::parse(in);
}

Duration microseconds(double value) { return Duration(value, CU::UnitDuration::microseconds()); }

// 2000 samples every 10 ns from 0: level 0, −1 from sample 500 to 1500, 0 after, with a little ripple.
std::shared_ptr<Accelerator> featureRecord() {
    std::vector<float> samples(2000);
    // The remainder is cast to int before 3 is subtracted, since the unsigned type would wrap
    // around for remainders below 3. The ripple then runs from -0.03 to 0.03.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i >= 500 && i < 1500 ? -1.0f : 0.0f) + 0.01f * float(int(i % 7) - 3);
    // With 10 ns between samples, sample 500 lies at 5 µs and sample 1500 at 15 µs, so the level
    // is low for 10 µs.
    return Accelerator::make(AcceleratorTest::waveform(samples, 0, 1e-8));
}

} // namespace

TEST(AcceleratorProjectile, SpeedFromTheImpactTime) {
    // Entry 0, exit 10 µs, detector 0.2 m, 1 m to the target, impact at 50 µs:
    // 20 km/s, v₁ = 22 000 m/s, v₂ = 22 500 m/s, spread ≈ 3.2016 km/s; the
    // same in other units of length and time.
    const struct {
        Length detector, target;
        std::vector<Duration> times;
    } cases[] = {
        {CU::meters(0.2), CU::meters(1.0), {CU::seconds(0), CU::seconds(1e-5)}},
        {CU::millimeters(200), CU::millimeters(1000), {microseconds(0), microseconds(10)}},
    };
    for (const auto& c : cases) {
        auto record = Accelerator::make();
        record->setFeatureTimes(c.times);
        record->speedFromImpact(c.detector, c.target, true, 5e-5);
        const auto speeds = record->speedQD();
        EXPECT_NEAR(speeds[0].value, 20, 1e-9);
        // The distances are counted from the middle of the detector, 0.1 m from either end. From
        // entry to impact that is 1.1 m in 50 µs, or 22 km/s; from exit to impact 0.9 m in 40 µs,
        // or 22.5 km/s. The spread combines their differences from 20 km/s, 2000 and 2500 m/s.
        EXPECT_NEAR(speeds[1].value, std::sqrt(2000.0 * 2000 + 2500.0 * 2500) / 1000, 1e-9);
        EXPECT_NEAR(speeds[1].value, 3.2016, 1e-4);
        EXPECT_EQ(speeds[0].unit->symbol(), "km/s");
        // With the flag off, the speed set by the previous call is overwritten with zeros, not
        // kept.
        record->speedFromImpact(c.detector, c.target, false, 5e-5);
        EXPECT_EQ(record->speedQD()[0].value, 0);
        EXPECT_EQ(record->speedQD()[1].value, 0);
    }
    // An incomplete feature: from the exit to the target.
    auto incomplete = Accelerator::make();
    incomplete->setIsIncomplete(true);
    // The single time of an incomplete feature is its exit, so only the second of the two speeds
    // can be formed: 0.9 m in 40 µs.
    incomplete->setFeatureTimes({CU::seconds(1e-5)});
    incomplete->speedFromImpact(CU::meters(0.2), CU::meters(1.0), true, 5e-5);
    EXPECT_NEAR(incomplete->speedQD()[0].value, 22.5, 1e-9);
}

TEST(AcceleratorProjectile, MassEnergyAndPotential) {
    // 2·U·q ÷ v²: 1 fC, 1000 V, 2 km/s → 5e-19 kg, whatever units they come in.
    const struct {
        // The columns are charge, voltage, speed, but projectileMass takes charge, speed, voltage.
        // The last row expects a mass of 0 for zero speed, where the formula would divide by zero.
        Charge q;
        Voltage u;
        Speed v;
        double kg;
    } masses[] = {
        {CU::coulombs(1e-15), CU::volts(1000), CU::kilometersPerSecond(2), 5e-19},
        {Charge(1, CU::UnitElectricCharge::femtocoulombs()), Voltage(1, CU::UnitElectricPotentialDifference::kilovolts()),
         CU::metersPerSecond(2000), 5e-19},
        {CU::coulombs(1e-15), CU::volts(1000), CU::kilometersPerSecond(0), 0},
    };
    for (const auto& m : masses) {
        const auto mass = Accelerator::projectileMass(m.q, m.v, m.u);
        EXPECT_NEAR(mass.value, m.kg, 1e-30);
        EXPECT_EQ(mass.unit->symbol(), "kg");
    }
    const auto pair = Accelerator::projectileMasses({CU::coulombs(1e-15), CU::coulombs(1e-16)},
                                                    {CU::kilometersPerSecond(2), CU::kilometersPerSecond(0.1)},
                                                    {CU::volts(1000), CU::volts(20)});
    EXPECT_NEAR(pair[0].value, 5e-19, 1e-30);
    // The relative errors are 0.1 for the charge and 20 / 1000 = 0.02 for the voltage. The speed's
    // 0.1 / 2 = 0.05 counts twice because the speed is squared, which gives the other 0.1.
    EXPECT_NEAR(pair[1].value, 5e-19 * std::sqrt(0.1 * 0.1 + 0.02 * 0.02 + 0.1 * 0.1), 1e-30);
    const auto negative = Accelerator::projectileMasses({CU::coulombs(-1e-15), CU::coulombs(1e-16)},
                                                        {CU::kilometersPerSecond(2), CU::kilometersPerSecond(0.1)},
                                                        {CU::volts(1000), CU::volts(20)});
    EXPECT_LT(negative[0].value, 0);
    EXPECT_EQ(negative[0], negative[1]);

    auto record = Accelerator::make();
    // Without a mass and a speed there is no energy at all, whereas the surface potential further
    // down falls back to zero volts.
    EXPECT_EQ(record->kineticEnergyQD(), std::nullopt);
    record->setMassQD({CU::kilograms(5e-19), CU::kilograms(5e-20)});
    record->setSpeedQD({CU::kilometersPerSecond(20), CU::kilometersPerSecond(1)});
    const auto energy = record->kineticEnergyQD();
    ASSERT_TRUE(energy.has_value());
    // Half of 5e-19 kg times (20 000 m/s)² is 1e-10 J. In the uncertainty, the speed's 1 / 20 is
    // doubled to 0.1 for the square and meets the mass's 0.1.
    EXPECT_NEAR((*energy)[0].value, 1e-10, 1e-22);
    EXPECT_NEAR((*energy)[1].value, 1e-10 * std::sqrt(0.1 * 0.1 + 0.1 * 0.1), 1e-22);

    // φ = q ÷ (r × 1.1126255144e-10): the system's 4πε₀, not scipy's.
    const auto potential = fixture("surface_potential.json");
    EXPECT_EQ(record->surfacePotentialQD(), (std::vector{CU::zeroVolts(), CU::zeroVolts()}));
    record->setChargeQD({CU::coulombs(potential["charge"]), CU::coulombs(1e-16)});
    record->setRadiusQD({Length(1, CU::UnitLength::micrometers()), Length(0.1, CU::UnitLength::micrometers())});
    const auto phi = record->surfacePotentialQD();
    EXPECT_NEAR(phi[0].value, potential["system"].get<double>(), 1e-9);
    // The two references must stay distinguishable: if the constant were replaced by the exact
    // one, the comparison above would fail by more than its tolerance.
    EXPECT_GT(std::abs(phi[0].value - potential["exact"].get<double>()), 1e-5);
    // The radius contributes 0.1² = 0.01. The other 0.01 requires the fixture's charge to be 1e-15
    // C, ten times the uncertainty set above.
    EXPECT_NEAR(phi[1].value, phi[0].value * std::sqrt(0.01 + 0.01), 1e-9);
}

TEST(AcceleratorProjectile, DerivedValuesAndDefinition) {
    auto record = Accelerator::make();
    record->setSpeedQD({CU::kilometersPerSecond(5), CU::kilometersPerSecond(0)});
    // 0.25 m at 5000 m/s takes 50 µs; the second call shows that the length is converted before
    // dividing.
    EXPECT_NEAR(record->transitTime(CU::meters(0.25)), 5e-5, 1e-18);
    EXPECT_NEAR(record->transitTime(CU::millimeters(250)), 5e-5, 1e-18);
    EXPECT_TRUE(record->hasSpeedQD());
    EXPECT_FALSE(record->hasChargeQD());
    // One time does not define a centre, so both the centre and the distance from it are 0.
    record->setFeatureTimes({CU::seconds(1e-5)});
    EXPECT_EQ(record->featureCenterTime(), 0);
    EXPECT_EQ(record->distanceFromFeatureCenter(3), 0);
    record->setFeatureTimes({microseconds(10), microseconds(20)});
    EXPECT_NEAR(record->featureCenterTime(), 15e-6, 1e-18);
    // The centre is at 15 µs, so 25 µs is 10 µs later, or 0.05 m at 5 km/s.
    EXPECT_NEAR(record->distanceFromFeatureCenter(25e-6), 5000 * 10e-6, 1e-12);

    const auto& definition = Accelerator::acceleratorWaveformDefinition();
    EXPECT_EQ(definition.uuid.uuidString(), "2C9612C8-C770-48CB-BA11-91EA2F5D5078");
    EXPECT_EQ(Accelerator::acceleratorDefinitionID(), definition.uuid);
    EXPECT_EQ(definition.name, "Accelerator");
    EXPECT_EQ(definition.shortName, "QD");
    EXPECT_EQ(definition.channel, Instruments::AuxiliaryChannel::undefined);
    EXPECT_EQ(definition.waveformType, Waveforms::WaveformType::other);
    // Comparing addresses shows that the definition is one shared object, not a copy made for each
    // call.
    EXPECT_EQ(&Accelerator::acceleratorWaveformDefinition(), &definition);
    // The line is a + b·(x - x₀), with x₀ the first element of the list of x values. For 2, 3, 5
    // the offsets are 0, 1, 3, giving 1, 3, 7; below, 1 + 2·(4 - 1) = 7.
    EXPECT_EQ(Accelerator::linearValues({2, 3, 5}, {1, 2}), (std::vector<float>{1, 3, 7}));
    EXPECT_EQ(Accelerator::linearValue(4, {1}, {1, 2}), 7);
}

TEST(AcceleratorFeatures, WindowFitAgreesWithScipy) {
    const auto reference = fixture("window_fit.json");
    const double dt = reference["dt"];
    const auto samples = reference["samples"].get<std::vector<float>>();
    auto record = Accelerator::make(AcceleratorTest::waveform(samples, 0, dt));
    const double last = dt * double(samples.size() - 1);
    // The window reaches half a sample beyond both ends, so rounding of the sample times cannot
    // exclude the first or the last one.
    const auto fitted = record->fitExponential(-dt / 2, last + dt / 2, 2);
    ASSERT_TRUE(fitted.has_value());
    const auto expected = reference["parameters"].get<std::vector<double>>();
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((*fitted)[i], expected[i], 1e-4 * std::abs(expected[i])) << i;
    // Too few samples: no fit.
    EXPECT_EQ(record->fitExponential(0.001, 0.002, 2), std::nullopt);
}

TEST(AcceleratorFeatures, QDFeatureFitByEdgeDirections) {
    // Each segment holds the mean level and a second number, here a constant 0.01. There is one
    // segment more than there are edges, and comparing neighbouring means tells whether an edge
    // falls or rises.
    const auto segments = [](std::vector<float> means) {
        std::vector<std::vector<float>> s;
        for (float m : means) s.push_back({m, 0.01f});
        return s;
    };
    const struct {
        std::vector<int64_t> edges;
        std::vector<float> means;
        bool fitted;         // a complete feature: speed and level fits
        double charge;       // featureCharge[0] in C
        int64_t units;       // progress units added
    } cases[] = {
        {{500, 1500}, {0, -1, 0}, true, 1.0, 17},   // entry then exit
        {{500}, {-1, 0}, false, 1.0, 17},          // exit only: the rise of the level
        {{500}, {0, -1}, false, 0, 17},            // entry only
        {{500, 900, 1500}, {0, -1, -2, 0}, false, 0, 0}, // falling, falling, rising
        {{500, 1500, 1800}, {0, -1, 0, 3}, true, 1.0, 17}, // falling, rising, any
    };
    for (const auto& c : cases) {
        auto record = featureRecord();
        record->setFeatureEdgeIndex(c.edges);
        record->setFeatureEdgeSegments(segments(c.means));
        record->progress()->setTotalUnitCount(40);
        // A falling edge followed by a rising one is a complete feature, and further edges do not
        // prevent the fit. Two falling edges in a row are not recognised: nothing is fitted and no
        // progress is added.
        record->fitQDFeature(CU::millimeters(200));
        const auto times = record->featureTimes();
        ASSERT_EQ(times.size(), c.edges.size());
        EXPECT_EQ(record->speedQD()[0].value > 0, c.fitted);
        if (c.fitted) {
            EXPECT_NEAR(record->speedQD()[0].value, 20, 1e-9); // 0.2 m in 10 µs
            ASSERT_EQ(record->featureFit().size(), 3u);
            EXPECT_NEAR(record->featureFit()[0][0], 0, 0.01);
            // Each fit holds a, b and c of a + b·exp(c·t), so a + b is the curve's value at t = 0.
            EXPECT_NEAR(record->featureFit()[1][0] + record->featureFit()[1][1], -1, 0.02);
        } else {
            EXPECT_TRUE(record->featureFit().empty());
        }
        EXPECT_NEAR(record->featureCharge()[0].value, c.charge, 0.02) << c.edges.size();
        EXPECT_EQ(record->progress()->completedUnitCount(), c.units);
        // This picks the lone exit, the single edge at which the level rises. Its time ends up as
        // 0, not as the 5 µs of sample 500.
        if (c.edges.size() == 1 && c.means[1] > c.means[0]) {
            EXPECT_EQ(times[0], CU::seconds(0));
        }
    }
}

TEST(AcceleratorFeatures, NoChargeWithoutTheLevelBeforeTheEntry) {
    // The entry at the first sample: no samples before it, no baseline level.
    auto record = featureRecord();
    // A charge of 5 C is put in beforehand, so the 0 expected below proves that the fit writes the
    // value and does not leave an old one.
    record->setFeatureCharge({CU::coulombs(5), CU::coulombs(5)});
    record->fitFeature(0, 10e-6);
    EXPECT_EQ(record->featureFit()[0], (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(record->featureCharge()[0].value, 0);

    // Window 3 starts at c = 0, whatever the inside fit held before.
    auto a = featureRecord(), b = featureRecord();
    b->setFeatureFit({{0, 0, 0}, {0, 0, -5e6f}, {0, 0, 0}});
    a->fitFeature(5e-6, 15e-6);
    b->fitFeature(5e-6, 15e-6);
    EXPECT_EQ(a->featureFit(), b->featureFit());
}

TEST(AcceleratorFeatures, NoiseEstimateAndTimeShift) {
    auto record = featureRecord();
    record->setFeatureTimes({CU::seconds(5e-6), CU::seconds(15e-6)});
    record->setFeatureFit({{0, 0, 0}, {-1, 0, 0}, {0, 0, 0}});
    // The factor scales samples to charge, so the noise expected below is half the deviation of
    // the raw ripple.
    record->waveform()->setConversionFactor(0.5f);
    record->estimateFeatureNoise();
    // Residuals inside [6 µs, 14 µs]: the ripple 0.01 × (i mod 7 − 3).
    std::vector<double> ripple;
    // The feature lasts from 5 to 15 µs, and 1 µs is left out at each end to keep clear of the
    // edges. At 10 ns per sample that is 600 to 1400, both included. The fit set above is the
    // constant -1, so subtracting it leaves only the ripple.
    for (size_t i = 600; i <= 1400; ++i) ripple.push_back(0.01 * double(int(i % 7) - 3));
    double mean = 0, sum = 0;
    for (double r : ripple) mean += r / double(ripple.size());
    for (double r : ripple) sum += (r - mean) * (r - mean);
    EXPECT_NEAR(record->featureCharge()[1].value, std::sqrt(sum / double(ripple.size() - 1)) / 2, 1e-5);

    // The time shift moves times and keeps the exponentials on the same curve.
    record->setEdgeTime({CU::seconds(5e-6)});
    record->setFeatureFit({{0, 0, 0}, {1, 2, -1e5f}, {3, 4, -2e5f}});
    record->shiftTime(1e-6);
    EXPECT_NEAR(record->waveform()->t0()[0], -1e-6, 1e-18);
    EXPECT_NEAR(record->featureTimes()[0].value, 4e-6, 1e-18);
    EXPECT_NEAR(record->edgeTime()[0].value, 4e-6, 1e-18);
    // With times reduced by s, the curve stays the same if b becomes b·exp(c·s): c·s is -1e5 ×
    // 1e-6 = -0.1 here and -0.2 for the third fit. The constant a and the rate c need no change.
    EXPECT_NEAR(record->featureFit()[1][1], 2 * std::exp(-0.1), 1e-6);
    EXPECT_NEAR(record->featureFit()[2][1], 4 * std::exp(-0.2), 1e-6);
    // Two fit lists: times move, parameters stay; no samples: nothing moves.
    record->setFeatureFit({{0, 0, 0}, {1, 2, -1e5f}});
    record->shiftTime(1e-6);
    EXPECT_EQ(record->featureFit()[1][1], 2);
    auto empty = Accelerator::make();
    empty->setFeatureTimes({CU::seconds(1)});
    empty->shiftTime(1);
    // The record has no waveform samples, so the shift of 1 s leaves even a time that was set by
    // hand.
    EXPECT_EQ(empty->featureTimes()[0].value, 1);
}
