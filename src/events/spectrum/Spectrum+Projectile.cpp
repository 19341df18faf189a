/*
 * Exposes the values of the spectrum's projectile as if they were its own, and reads the QD
 * measurements of its accelerator. The projectile accessors hold no state and do no conversion or
 * checking: each passes straight through to projectile_, which must be set. The QD readers fetch
 * the accelerator on each call and cope with its absence. They pick the value from the front of a
 * measurement list and its uncertainty from the back.
 */
#include "events/spectrum/Spectrum.hpp"

#include "CustomUnits/units/Measurement+Constructors.hpp"

namespace Events {

// Values are passed in the unit they arrive in, and related ones are not recalculated here:
// setting the mass makes no call to change radius or density.
Spectrum::Mass Spectrum::projectileMass() const { return projectile_->mass(); }
void Spectrum::setProjectileMass(Spectrum::Mass value) { projectile_->setMass(std::move(value)); }
Spectrum::Mass Spectrum::projectileDeltaMass() const { return projectile_->deltaMass(); }
void Spectrum::setProjectileDeltaMass(Spectrum::Mass value) { projectile_->setDeltaMass(std::move(value)); }
// Bulk values are optional, unlike the plain ones, so callers have to deal with a missing one. The
// setter hands an empty optional on to the projectile as it is.
std::optional<Spectrum::Mass> Spectrum::projectileBulkMass() const { return projectile_->bulkMass(); }
void Spectrum::setProjectileBulkMass(std::optional<Spectrum::Mass> value) {
    projectile_->setBulkMass(std::move(value));
}
std::optional<Spectrum::Mass> Spectrum::projectileDeltaBulkMass() const { return projectile_->deltaBulkMass(); }
void Spectrum::setProjectileDeltaBulkMass(std::optional<Spectrum::Mass> value) {
    projectile_->setDeltaBulkMass(std::move(value));
}
Spectrum::Length Spectrum::projectileRadius() const { return projectile_->radius(); }
void Spectrum::setProjectileRadius(Spectrum::Length value) { projectile_->setRadius(std::move(value)); }
Spectrum::Length Spectrum::projectileDeltaRadius() const { return projectile_->deltaRadius(); }
void Spectrum::setProjectileDeltaRadius(Spectrum::Length value) { projectile_->setDeltaRadius(std::move(value)); }
std::optional<Spectrum::Length> Spectrum::projectileBulkRadius() const { return projectile_->bulkRadius(); }
void Spectrum::setProjectileBulkRadius(std::optional<Spectrum::Length> value) {
    projectile_->setBulkRadius(std::move(value));
}
std::optional<Spectrum::Length> Spectrum::projectileDeltaBulkRadius() const { return projectile_->deltaBulkRadius(); }
void Spectrum::setProjectileDeltaBulkRadius(std::optional<Spectrum::Length> value) {
    projectile_->setDeltaBulkRadius(std::move(value));
}
// This is the same speed that getValue reports for the speed control parameter, and the delta
// speed is the one behind getUncertainty. A change made here shows up in both.
Spectrum::Speed Spectrum::projectileSpeed() const { return projectile_->speed(); }
void Spectrum::setProjectileSpeed(Spectrum::Speed value) { projectile_->setSpeed(std::move(value)); }
Spectrum::Speed Spectrum::projectileDeltaSpeed() const { return projectile_->deltaSpeed(); }
void Spectrum::setProjectileDeltaSpeed(Spectrum::Speed value) { projectile_->setDeltaSpeed(std::move(value)); }
Spectrum::Charge Spectrum::projectileCharge() const { return projectile_->charge(); }
void Spectrum::setProjectileCharge(Spectrum::Charge value) { projectile_->setCharge(std::move(value)); }
Spectrum::Charge Spectrum::projectileDeltaCharge() const { return projectile_->deltaCharge(); }
void Spectrum::setProjectileDeltaCharge(Spectrum::Charge value) { projectile_->setDeltaCharge(std::move(value)); }
Spectrum::Density Spectrum::projectileDensity() const { return projectile_->density(); }
void Spectrum::setProjectileDensity(Spectrum::Density value) { projectile_->setDensity(std::move(value)); }
// Impact charge and location belong to the projectile as well, though their names lack the prefix.
// They are separate from projectileCharge, so setting one does not set the other here.
Spectrum::Charge Spectrum::impactCharge() const { return projectile_->impactCharge(); }
void Spectrum::setImpactCharge(Spectrum::Charge value) { projectile_->setImpactCharge(std::move(value)); }
Spectrum::Charge Spectrum::deltaImpactCharge() const { return projectile_->deltaImpactCharge(); }
void Spectrum::setDeltaImpactCharge(Spectrum::Charge value) { projectile_->setDeltaImpactCharge(std::move(value)); }
Spectrum::Length Spectrum::impactLocation() const { return projectile_->impactLocation(); }
void Spectrum::setImpactLocation(Spectrum::Length value) { projectile_->setImpactLocation(std::move(value)); }
DovArerevid::DustOrigin Spectrum::projectileOrigin() const { return projectile_->origin(); }
void Spectrum::setProjectileOrigin(DovArerevid::DustOrigin value) { projectile_->setOrigin(std::move(value)); }

// Energy and energy density have readers but no setters here. Both are optional, and an empty
// result has to be handled before the value is used.
std::optional<Spectrum::Energy> Spectrum::projectileEnergy() const { return projectile_->impactEnergy(); }

std::optional<Spectrum::EnergyDensity> Spectrum::projectileEnergyDensity() const {
    return projectile_->impactEnergyDensity();
}

namespace {

// Returns a copy of the front entry, or an empty optional for an empty list, where calling front()
// would be undefined.
template <typename T> std::optional<T> firstOf(const std::vector<T>& values) {
    return values.empty() ? std::nullopt : std::optional<T>(values.front());
}
// Counterpart of firstOf for the back entry. A list of {a, b} gives a from firstOf and b from
// lastOf, while a list with one entry gives that entry from both.
template <typename T> std::optional<T> lastOf(const std::vector<T>& values) {
    return values.empty() ? std::nullopt : std::optional<T>(values.back());
}

} // namespace

std::optional<Spectrum::Speed> Spectrum::projectileSpeedQD() const {
    const auto lab = accelerator();
    // An absent accelerator and an empty measurement list look the same to the caller: both give
    // an empty optional.
    return lab ? firstOf(lab->speedQD()) : std::nullopt;
}

std::optional<Spectrum::Speed> Spectrum::projectileDeltaSpeedQD() const {
    const auto lab = accelerator();
    // The uncertainty is the last entry of the same list that supplies the speed, so the order of
    // entries in speedQD matters.
    return lab ? lastOf(lab->speedQD()) : std::nullopt;
}

// Unlike the speed readers, this returns a plain charge and uses zero coulombs when there is no
// accelerator or no measurement. A result of zero therefore does not show whether a charge was
// measured.
Spectrum::Charge Spectrum::projectileChargeQD() const {
    const auto lab = accelerator();
    if (!lab) return CustomUnits::zeroCoulombs();
    return firstOf(lab->chargeQD()).value_or(CustomUnits::zeroCoulombs());
}

Spectrum::Charge Spectrum::projectileDeltaChargeQD() const {
    const auto lab = accelerator();
    if (!lab) return CustomUnits::zeroCoulombs();
    // Takes the last entry of the charge list, with the same fallback to zero. A zero uncertainty
    // can thus mean that none was recorded.
    return lastOf(lab->chargeQD()).value_or(CustomUnits::zeroCoulombs());
}

} // namespace Events
