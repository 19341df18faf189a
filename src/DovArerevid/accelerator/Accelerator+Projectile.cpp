// Projectile values from the QD values: speed from the impact time, mass,
// kinetic energy and surface potential; the record's text form and the fixed
// definition of the accelerator's QD channel.

#include <cmath>
#include <cstdio>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"

namespace DovArerevid {

namespace {
// 4πε₀ as the system has always taken it: 4 × 3.14159 × 8.854e-12 F/m.
constexpr double fourPiEpsilon0 = 1.1126255144e-10;
} // namespace

// Speeds are held as a pair, the value at index 0 and its uncertainty at index 1. The impact time
// refines the speed through three path lengths: detector length L between the two feature times, S
// + L/2 from the first feature time to the impact, and S - L/2 from the second, so S counts from
// the middle of the detector.
void Accelerator::speedFromImpact(const Length& detectorLength, const Length& targetDistance, bool useImpactTime,
                                  double impactTime) {
    // The uncertainty is cleared before any check, so an early return below leaves the stored
    // speed with a zero spread instead of one from an earlier calculation.
    speedQD_.modify([](auto& speeds) {
        if (speeds.size() > 1) speeds[1] = Speed(0, speeds[1].unit);
    });
    if (!useImpactTime) {
        speedQD_.modify([](auto& speeds) {
            if (!speeds.empty()) speeds[0] = CustomUnits::zeroKilometersPerSecond();
        });
        return;
    }
    // The impact time is used as it comes and must be in seconds, because it is compared with
    // feature times converted to seconds.
    const double L = meters(detectorLength), S = meters(targetDistance), t = impactTime;
    const auto times = featureTimes();
    if (!isIncomplete()) {
        if (times.size() < 2) return;
        const double t0 = seconds(times[0]), t1 = seconds(times[1]), transit = t1 - t0;
        // The negated comparisons also turn away NaN, which a plain test for <= 0 would let
        // through.
        if (!(transit > 0) || !(t - t0 > 0)) return;
        const double v = L / transit;
        const double v1 = std::abs((S + L / 2) / (t - t0)), v2 = std::abs((S - L / 2) / (t - t1));
        // The value is the speed inside the detector; the spread measures how far the two
        // flight-path speeds lie from it. With L = 0.2 m, S = 1 m, feature times 0 and 20 µs and
        // impact at 110 µs, all three give 10 km/s and the spread is 0.
        const double spread = std::sqrt((v1 - v) * (v1 - v) + (v2 - v) * (v2 - v));
        speedQD_.modify([&](auto& speeds) {
            if (speeds.size() < 2) return;
            speeds[0] = kilometersPerSecondFromSI(v);
            speeds[1] = kilometersPerSecondFromSI(spread);
        });
        return;
    }
    // An incomplete record needs just one feature time, taken as the moment the projectile leaves
    // the detector, hence the path S - L/2. A single speed has nothing to be compared with, so its
    // uncertainty is 0.
    if (times.empty()) return;
    const double t1 = seconds(times[0]);
    if (!(t - t1 > 0)) return;
    speedQD_.modify([&](auto& speeds) {
        if (speeds.size() < 2) return;
        speeds[0] = kilometersPerSecondFromSI(std::abs((S - L / 2) / (t - t1)));
        speeds[1] = Speed(0, speeds[1].unit);
    });
}

// Solves q·U = m·v²/2 for the mass. A charge of 1e-15 C at 2e6 V and 10 km/s gives 2 · 2e6 · 1e-15
// / 1e8 = 4e-17 kg. A zero, negative or NaN speed gives zero mass, which avoids the division.
Mass Accelerator::projectileMass(const Charge& charge, const Speed& speed, const Voltage& voltage) {
    if (!(speed.value > 0)) return CustomUnits::zeroKilograms();
    const double v = metersPerSecond(speed);
    return CustomUnits::kilograms(2 * volts(voltage) * coulombs(charge) / (v * v));
}

std::vector<Mass> Accelerator::projectileMasses(const std::vector<Charge>& charges, const std::vector<Speed>& speeds,
                                                const std::vector<Voltage>& voltages) {
    if (charges.empty() || speeds.empty() || voltages.empty()) return zeroMasses();
    const Mass mass = projectileMass(charges[0], speeds[0], voltages[0]);
    const double m = kilograms(mass);
    // Past this line the mass is positive, so charge, voltage and speed are all nonzero and can
    // serve as divisors in the relative errors.
    if (!(m > 0)) return {mass, mass};
    if (charges.size() < 2 || speeds.size() < 2 || voltages.size() < 2) return {mass, CustomUnits::zeroKilograms()};
    const double q = coulombs(charges[0]), sq = coulombs(charges[1]);
    const double u = volts(voltages[0]), su = volts(voltages[1]);
    const double v = metersPerSecond(speeds[0]), sv = metersPerSecond(speeds[1]);
    // Relative errors add in quadrature, and the speed counts twice because the mass depends on
    // its square. Errors of 3 % in charge, 2 % in speed and none in voltage give sqrt(3² + 4²) = 5
    // %.
    const double relative = std::sqrt((sq / q) * (sq / q) + (su / u) * (su / u) + (2 * sv / v) * (2 * sv / v));
    return {mass, CustomUnits::kilograms(m * relative)};
}

// Gives m·v²/2 and its error in joules, or no value at all when mass or speed is not positive, so
// callers can tell an unknown energy from a zero one.
std::optional<std::vector<Energy>> Accelerator::kineticEnergyQD() const {
    const auto masses = massQD();
    const auto speeds = speedQD();
    if (masses.size() < 2 || speeds.size() < 2) return std::nullopt;
    if (!(masses[0].value > 0) || !(speeds[0].value > 0)) return std::nullopt;
    const double m = kilograms(masses[0]), sm = kilograms(masses[1]);
    const double v = metersPerSecond(speeds[0]), sv = metersPerSecond(speeds[1]);
    const double e = m * v * v / 2;
    const double relative = std::sqrt((2 * sv / v) * (2 * sv / v) + (sm / m) * (sm / m));
    return std::vector<Energy>{CustomUnits::joules(e), CustomUnits::joules(e * relative)};
}

// Treats the projectile as a charged sphere, with potential q / (4πε₀·r). A charge of 1e-15 C on a
// radius of 1 µm gives about 9 V. Without a positive radius the result is a pair of zeros.
std::vector<Voltage> Accelerator::surfacePotentialQD() const {
    const auto radii = radiusQD();
    const auto charges = chargeQD();
    if (radii.size() < 2 || charges.size() < 2 || !(radii[0].value > 0))
        return {CustomUnits::zeroVolts(), CustomUnits::zeroVolts()};
    const double q = coulombs(charges[0]), sq = coulombs(charges[1]);
    const double r = meters(radii[0]), sr = meters(radii[1]);
    const double phi = q / (r * fourPiEpsilon0);
    const double relative = std::sqrt((sq / q) * (sq / q) + (sr / r) * (sr / r));
    return {CustomUnits::volts(phi), CustomUnits::volts(phi * relative)};
}

Charge Accelerator::featureChargeValue() const {
    const auto charges = featureCharge();
    return charges.empty() ? CustomUnits::zeroCoulombs() : charges[0];
}

bool Accelerator::hasScopeFiles() const { return scopeFileHigh().has_value() || scopeFileLow().has_value(); }

// The stored times are in seconds and are scaled for display: a t0 of 0.00005 prints as 50.0µs and
// a dt of 1e-8 as 10ns. A record without a waveform prints zeros.
std::string Accelerator::description() const {
    char text[128];
    std::snprintf(text, sizeof text, "t0: %.1fµs  dt: %.0fns  sample #: %i", t0() * 1e6, dt() * 1e9,
                  int(numberOfSamples()));
    return text;
}

// The text is parsed once, on the first call, and the result is dereferenced unchecked, so the
// literal must remain a well-formed UUID.
const Support::UUID& Accelerator::acceleratorDefinitionID() {
    static const Support::UUID id = *Support::UUID::parse("2C9612C8-C770-48CB-BA11-91EA2F5D5078");
    return id;
}

// The definition is built once, on the first call, and all callers get a reference to that same
// constant object.
const Instruments::WaveformDefinition& Accelerator::acceleratorWaveformDefinition() {
    static const Instruments::WaveformDefinition definition = [] {
        Instruments::WaveformDefinition d;
        d.uuid = acceleratorDefinitionID();
        d.waveformType = Waveforms::WaveformType::other;
        d.channel = Instruments::AuxiliaryChannel::undefined;
        d.name = "Accelerator";
        d.shortName = "QD";
        d.electrodeType = Instruments::AuxiliaryElectrodeType::grid;
        d.signalType = Instruments::SignalType::collection;
        d.transmission = 0;
        d.rawDataSource = Waveforms::RawDataSource::waveform;
        d.rawDataConversionMethod = Waveforms::RawDataConversionMethod::factor;
        d.fixedGainRecording = true;
        d.conversion = 1;
        d.minimumNoise = std::nullopt;
        d.gridSensorDefinition = std::nullopt;
        d.gridToTargetDistance = 0;
        d.scalingFactor = 1;
        d.waveformModel = Waveforms::WaveformModel();
        d.baselineTrendModel = Waveforms::TrendingModel::none;
        return d;
    }();
    return definition;
}

// Evaluates a line anchored at the first x: p[0] is the value there and p[1] the slope. With x =
// {2, 3, 5} and p = {1, 2} the result is {1, 3, 7}. For a non-empty x, p must hold at least two
// values.
std::vector<float> Accelerator::linearValues(const std::vector<float>& x, const std::vector<float>& p) {
    std::vector<float> values;
    if (x.empty()) return values;
    values.reserve(x.size());
    for (float xi : x) values.push_back(p[0] + p[1] * (xi - x[0]));
    return values;
}

// The single-point form of linearValues; origin must not be empty, and its first element has to be
// the x[0] the parameters were fitted against to give the same line.
float Accelerator::linearValue(float x, const std::vector<float>& origin, const std::vector<float>& p) {
    return p[0] + p[1] * (x - origin[0]);
}

} // namespace DovArerevid
