/*
 * Holds the projectile's working parts: filling value groups, deriving impact energy and energy
 * density, copying, clearing non-finite numbers, and the stored form. Changes to published
 * properties after construction pass through their setters, so subscribers hear of them, while
 * uncertainties and other plain members are assigned directly. Derived quantities are computed on
 * each call from the current values in SI units and are never stored. A new stored member
 * therefore needs a place in the constructor, copyFrom, encode and decode, as well as a coding
 * key.
 */
#include "events/records/Projectile.hpp"

#include <cmath>

#include "CustomUnits/units/Measurement+Coding.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "events/records/ProjectileCodingKeys.hpp"

namespace Events {

namespace {

using namespace CustomUnits;
using Key = ProjectileCodingKeys;

constexpr double fourPi = 12.566370614359172;

std::string_view key(Key k) { return Support::text(k); }

// A group from [value, uncertainty, …], or its reset to 0 in the units held.
template <typename M, typename SetValue, typename SetDelta, typename SetMethod>
void setGroup(const std::optional<std::vector<M>>& values, ProjectileDataMethod method, const M& value, const M& delta,
              SetValue setValue, SetDelta setDelta, SetMethod setMethod) {
    // A lone value without an uncertainty counts as no result and resets the group; elements after
    // the second are ignored.
    if (values && values->size() >= 2) {
        setValue((*values)[0]);
        setDelta((*values)[1]);
        // The method comes last, so when it is announced the value and uncertainty are already
        // stored. When the value is announced, the uncertainty and method are still the previous
        // ones.
        setMethod(method);
    } else {
        // The parameters refer to the members being reset, so each zero is built from the held
        // unit before the setter overwrites it. A speed held in km/s becomes 0 km/s.
        setValue(M(0, value.unit));
        setDelta(M(0, delta.unit));
        setMethod(ProjectileDataMethod::none);
    }
}

// Converts to the unit's base unit, so 20 km/s enters the formulas as 20000 m/s whatever unit the
// projectile keeps.
double si(const auto& measurement) { return measurement.unit->converter().baseUnitValue(measurement.value); }

bool finite(const auto& a, const auto& b) { return std::isfinite(a.value) && std::isfinite(b.value); }

} // namespace

Projectile::Projectile()
    : Projectile(zeroKilograms(), zeroKilograms(), Method::none, std::nullopt, std::nullopt, zeroKilometersPerSecond(),
                 zeroKilometersPerSecond(), Method::none, zeroMeters(), zeroMeters(), Method::none, std::nullopt,
                 std::nullopt, zeroCoulombs(), zeroCoulombs(), Method::none, zeroDensity(), zeroCoulombs(),
                 zeroCoulombs(), zeroMeters(), zeroMeters(), DovArerevid::DustOrigin::unknown) {}

// The parameters put speed before radius, but the members are initialised in declaration order,
// radius first. A value and its uncertainty share a type, so swapping two such arguments still
// compiles.
Projectile::Projectile(Mass mass, Mass deltaMass, Method massMethod, std::optional<Mass> bulkMass,
                       std::optional<Mass> deltaBulkMass, Speed speed, Speed deltaSpeed, Method speedMethod,
                       Length radius, Length deltaRadius, Method radiusMethod, std::optional<Length> bulkRadius,
                       std::optional<Length> deltaBulkRadius, Charge charge, Charge deltaCharge, Method chargeMethod,
                       Density density, Charge impactCharge, Charge deltaImpactCharge, Length impactLocation,
                       Length deltaImpactLocation, DovArerevid::DustOrigin origin)
    : mass_(std::move(mass)), deltaMass_(std::move(deltaMass)), massMethod_(massMethod), bulkMass_(std::move(bulkMass)),
      deltaBulkMass_(std::move(deltaBulkMass)), radius_(std::move(radius)), deltaRadius_(std::move(deltaRadius)),
      radiusMethod_(radiusMethod), bulkRadius_(std::move(bulkRadius)), deltaBulkRadius_(std::move(deltaBulkRadius)),
      speed_(std::move(speed)), deltaSpeed_(std::move(deltaSpeed)), speedMethod_(speedMethod),
      charge_(std::move(charge)), deltaCharge_(std::move(deltaCharge)), chargeMethod_(chargeMethod),
      density_(std::move(density)), impactCharge_(std::move(impactCharge)),
      deltaImpactCharge_(std::move(deltaImpactCharge)), origin_(origin), impactLocation_(std::move(impactLocation)),
      deltaImpactLocation_(std::move(deltaImpactLocation)) {}

// This and the three overloads below hand setGroup the current value and uncertainty for their
// units, plus lambdas that store the results. The one-argument setter called inside is the
// published one, so a reset is announced just like a new value.
void Projectile::setMass(const std::optional<std::vector<Mass>>& values, Method method) {
    setGroup(
        values, method, mass(), deltaMass_, [this](Mass v) { setMass(std::move(v)); },
        [this](Mass v) { deltaMass_ = std::move(v); }, [this](Method m) { setMassMethod(m); });
}

void Projectile::setRadius(const std::optional<std::vector<Length>>& values, Method method) {
    setGroup(
        values, method, radius(), deltaRadius_, [this](Length v) { setRadius(std::move(v)); },
        [this](Length v) { deltaRadius_ = std::move(v); }, [this](Method m) { setRadiusMethod(m); });
}

void Projectile::setSpeed(const std::optional<std::vector<Speed>>& values, Method method) {
    setGroup(
        values, method, speed(), deltaSpeed_, [this](Speed v) { setSpeed(std::move(v)); },
        [this](Speed v) { deltaSpeed_ = std::move(v); }, [this](Method m) { setSpeedMethod(m); });
}

void Projectile::setCharge(const std::optional<std::vector<Charge>>& values, Method method) {
    setGroup(
        values, method, charge(), deltaCharge_, [this](Charge v) { setCharge(std::move(v)); },
        [this](Charge v) { deltaCharge_ = std::move(v); }, [this](Method m) { setChargeMethod(m); });
}

std::optional<Projectile::Energy> Projectile::impactEnergy() const {
    const double m = si(mass());
    const double v = si(speed());
    // Written as a negated comparison so that a NaN mass or speed also gives no energy; m <= 0
    // would let NaN through.
    if (!(m > 0) || !(v > 0)) return std::nullopt;
    // For example, 1e-15 kg at 20 km/s gives 0.5 × 1e-15 × 4e8 = 2e-7 J.
    return joules(0.5 * m * v * v);
}

std::optional<Projectile::Energy> Projectile::deltaImpactEnergy() const {
    const auto energy = impactEnergy();
    if (!energy) return std::nullopt;
    // The energy exists only when mass and speed are above 0, so neither division has a zero
    // divisor. The speed term is doubled because speed enters the energy squared.
    const double speedTerm = 2 * si(deltaSpeed_) / si(speed());
    const double massTerm = si(deltaMass_) / si(mass());
    // With 10 % uncertainty in speed and 50 % in mass the terms are 0.2 and 0.5, so the factor is
    // √0.29, about 0.54.
    return joules(energy->value * std::sqrt(speedTerm * speedTerm + massTerm * massTerm));
}

std::optional<Projectile::EnergyDensity> Projectile::impactEnergyDensity() const {
    const double m = si(mass());
    const double v = si(speed());
    const double r = si(radius());
    // The radius is a divisor below, so it must be above 0 too; a projectile can thus have an
    // impact energy but no energy density.
    if (!(m > 0) || !(v > 0) || !(r > 0)) return std::nullopt;
    return energyDensity(v * v * m / (r * fourPi));
}

std::optional<Projectile::EnergyDensity> Projectile::deltaImpactEnergyDensity() const {
    const auto density = impactEnergyDensity();
    // Past this point mass, speed and radius are all above 0, which the three divisions below rely
    // on.
    if (!density) return std::nullopt;
    const double speedTerm = 2 * si(deltaSpeed_) / si(speed());
    const double massTerm = si(deltaMass_) / si(mass());
    const double radiusTerm = si(deltaRadius_) / si(radius());
    // Relative terms of 0.2, 0.5 and 0.1 give √0.30, about 0.55 of the density.
    return energyDensity(density->value *
                         std::sqrt(speedTerm * speedTerm + massTerm * massTerm + radiusTerm * radiusTerm));
}

void Projectile::copyFrom(const Projectile& other) {
    // Without this, copying a projectile onto itself would announce all ten published properties
    // again although nothing changed.
    if (&other == this) return;
    // Members are replaced one by one, so a subscriber called during the copy sees a mix of old
    // and new values. Only values are taken over; the subscribers of both projectiles stay where
    // they are.
    setMass(other.mass());
    deltaMass_ = other.deltaMass_;
    setMassMethod(other.massMethod());
    bulkMass_ = other.bulkMass_;
    deltaBulkMass_ = other.deltaBulkMass_;
    setRadius(other.radius());
    deltaRadius_ = other.deltaRadius_;
    setRadiusMethod(other.radiusMethod());
    bulkRadius_ = other.bulkRadius_;
    deltaBulkRadius_ = other.deltaBulkRadius_;
    setSpeed(other.speed());
    deltaSpeed_ = other.deltaSpeed_;
    setSpeedMethod(other.speedMethod());
    setCharge(other.charge());
    deltaCharge_ = other.deltaCharge_;
    setChargeMethod(other.chargeMethod());
    density_ = other.density_;
    setImpactCharge(other.impactCharge());
    deltaImpactCharge_ = other.deltaImpactCharge_;
    origin_ = other.origin_;
    setImpactLocation(other.impactLocation());
    deltaImpactLocation_ = other.deltaImpactLocation_;
}

std::shared_ptr<Projectile> Projectile::copy() const {
    // The copy constructor is deleted, so a default projectile is filled instead. It keeps the
    // units of the original but none of its subscribers.
    auto copied = std::make_shared<Projectile>();
    copied->copyFrom(*this);
    return copied;
}

void Projectile::resetInvalidValues() {
    // An infinite or NaN uncertainty is enough to clear the group, even when the value itself is
    // finite. Unlike the reset in setGroup, the zeros here take fixed units, not those held
    // before.
    if (!finite(radius(), deltaRadius_)) {
        setRadius(zeroMeters());
        deltaRadius_ = zeroMeters();
        // Bulk values become a present 0, not absent, so they are later written as measurements
        // instead of null.
        bulkRadius_ = zeroMeters();
        deltaBulkRadius_ = zeroMeters();
        setRadiusMethod(Method::none);
        // The mass group follows the radius group: the test above looks at the radius pair, and
        // mass is cleared along with it.
        setMass(zeroKilograms());
        deltaMass_ = zeroKilograms();
        bulkMass_ = zeroKilograms();
        deltaBulkMass_ = zeroKilograms();
        setMassMethod(Method::none);
    }
    if (!finite(speed(), deltaSpeed_)) {
        setSpeed(zeroKilometersPerSecond());
        deltaSpeed_ = zeroKilometersPerSecond();
        setSpeedMethod(Method::none);
    }
    if (!finite(charge(), deltaCharge_)) {
        setCharge(zeroCoulombs());
        deltaCharge_ = zeroCoulombs();
        setChargeMethod(Method::none);
    }
    // Impact charge has no method to clear. Density, impact location and origin are left as they
    // are.
    if (!finite(impactCharge(), deltaImpactCharge_)) {
        setImpactCharge(zeroCoulombs());
        deltaImpactCharge_ = zeroCoulombs();
    }
}

// The calls follow the order of ProjectileCodingKeys, which is the documented order of the stored
// form, so a new key goes in the same place in both.
void Projectile::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode(key(Key::mass), mass());
    c.encode(key(Key::deltaMass), deltaMass_);
    c.encode(key(Key::massMethod), massMethod());
    c.encodeOrNil(key(Key::bulkMass), bulkMass_);
    c.encodeOrNil(key(Key::deltaBulkMass), deltaBulkMass_);
    c.encode(key(Key::speed), speed());
    c.encode(key(Key::deltaSpeed), deltaSpeed_);
    c.encode(key(Key::speedMethod), speedMethod());
    c.encode(key(Key::radius), radius());
    c.encode(key(Key::deltaRadius), deltaRadius_);
    c.encode(key(Key::radiusMethod), radiusMethod());
    c.encodeOrNil(key(Key::bulkRadius), bulkRadius_);
    c.encodeOrNil(key(Key::deltaBulkRadius), deltaBulkRadius_);
    c.encode(key(Key::charge), charge());
    c.encode(key(Key::deltaCharge), deltaCharge_);
    c.encode(key(Key::chargeMethod), chargeMethod());
    c.encode(key(Key::density), density_);
    c.encode(key(Key::impactCharge), impactCharge());
    c.encode(key(Key::deltaImpactCharge), deltaImpactCharge_);
    c.encode(key(Key::impactLocation), impactLocation());
    c.encode(key(Key::deltaImpactLocation), deltaImpactLocation_);
    c.encode(key(Key::origin), origin_);
}

std::shared_ptr<Projectile> Projectile::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // Decoding fills a fresh projectile that nobody subscribes to yet, so the setters notify no
    // one. If a required key fails, the exception discards the half-filled object.
    auto p = std::make_shared<Projectile>();
    // A missing or null method reads as none, which assignDataMethods can later fill in if the
    // value is positive.
    const auto method = [&](Key k) { return c.decodeIfPresent<Method>(key(k)).value_or(Method::none); };
    p->setMass(c.decode<Mass>(key(Key::mass)));
    p->deltaMass_ = c.decode<Mass>(key(Key::deltaMass));
    p->setMassMethod(method(Key::massMethod));
    // Absent bulk values stay absent, so encoding the projectile again writes null for them.
    p->bulkMass_ = c.decodeIfPresent<Mass>(key(Key::bulkMass));
    p->deltaBulkMass_ = c.decodeIfPresent<Mass>(key(Key::deltaBulkMass));
    p->setSpeed(c.decode<Speed>(key(Key::speed)));
    p->deltaSpeed_ = c.decode<Speed>(key(Key::deltaSpeed));
    p->setSpeedMethod(method(Key::speedMethod));
    p->setRadius(c.decode<Length>(key(Key::radius)));
    p->deltaRadius_ = c.decode<Length>(key(Key::deltaRadius));
    p->setRadiusMethod(method(Key::radiusMethod));
    p->bulkRadius_ = c.decodeIfPresent<Length>(key(Key::bulkRadius));
    p->deltaBulkRadius_ = c.decodeIfPresent<Length>(key(Key::deltaBulkRadius));
    p->setCharge(c.decode<Charge>(key(Key::charge)));
    p->deltaCharge_ = c.decode<Charge>(key(Key::deltaCharge));
    p->setChargeMethod(method(Key::chargeMethod));
    p->density_ = c.decode<Density>(key(Key::density));
    p->setImpactCharge(c.decode<Charge>(key(Key::impactCharge)));
    p->deltaImpactCharge_ = c.decode<Charge>(key(Key::deltaImpactCharge));
    p->setImpactLocation(c.decode<Length>(key(Key::impactLocation)));
    p->deltaImpactLocation_ = c.decode<Length>(key(Key::deltaImpactLocation));
    p->origin_ = c.decode<DovArerevid::DustOrigin>(key(Key::origin));
    return p;
}

} // namespace Events
