#pragma once
// The dust particle whose impact produced one event: mass, radius, speed and
// charge, each with its uncertainty and the method that gave it; optional bulk
// mass and radius; density; impact charge and location with uncertainties;
// and origin. Every spectrum object owns one (std::shared_ptr), filled by the
// auxiliary-channel processing and read by the spectrum and the viewers,
// together with the derived impact energy and energy density.
//
// Values keep the unit in which they were assigned or decoded. The ten
// properties that carry measured values and their methods are published: an
// assignment announces the new value on the property's subject just before it
// is stored. No lock: one thread at a time changes a projectile.
//
// Keyed form: all twenty-two keys in ProjectileCodingKeys order, measurements
// as {"value", "unit"}, methods as their raw integers, absent bulk values as
// null. Method and bulk keys may be missing or null; every other key is required.

#include <memory>
#include <optional>
#include <vector>

#include "CustomUnits/units/Measurement.hpp"
#include "CustomUnits/units/Units.hpp"
#include "DovArerevid/classification/DustOrigin.hpp"
#include "Support/core/coding/Coding.hpp"
#include "events/records/ProjectileDataMethod.hpp"
#include "events/records/Published.hpp"

namespace Events {

class SpectrumFields;

class Projectile {
  public:
    using Mass = CustomUnits::Measurement<CustomUnits::UnitMass>;
    using Length = CustomUnits::Measurement<CustomUnits::UnitLength>;
    using Speed = CustomUnits::Measurement<CustomUnits::UnitSpeed>;
    using Charge = CustomUnits::Measurement<CustomUnits::UnitElectricCharge>;
    using Density = CustomUnits::Measurement<CustomUnits::UnitDensity>;
    using Energy = CustomUnits::Measurement<CustomUnits::UnitEnergy>;
    using EnergyDensity = CustomUnits::Measurement<CustomUnits::UnitEnergyDensity>;
    using Method = ProjectileDataMethod;

    // Every value 0 (speeds in km/s), methods none, bulk values absent, origin unknown.
    Projectile();
    Projectile(Mass mass, Mass deltaMass, Method massMethod, std::optional<Mass> bulkMass,
               std::optional<Mass> deltaBulkMass, Speed speed, Speed deltaSpeed, Method speedMethod, Length radius,
               Length deltaRadius, Method radiusMethod, std::optional<Length> bulkRadius,
               std::optional<Length> deltaBulkRadius, Charge charge, Charge deltaCharge, Method chargeMethod,
               Density density, Charge impactCharge, Charge deltaImpactCharge, Length impactLocation,
               Length deltaImpactLocation, DovArerevid::DustOrigin origin);
    Projectile(const Projectile&) = delete;
    Projectile& operator=(const Projectile&) = delete;

#define EVENTS_PUBLISHED(Type, name, Name)                                                                             \
    const Type& name() const { return name##_.value(); }                                                               \
    void set##Name(Type value) { name##_.set(std::move(value)); }                                                      \
    const Published<Type>::Publisher& name##Publisher() const { return name##_.publisher(); }                          \
    void set##Name##Publisher(Published<Type>::Publisher publisher) { name##_.setPublisher(std::move(publisher)); }
#define EVENTS_PLAIN(Type, name, Name)                                                                                 \
    const Type& name() const { return name##_; }                                                                       \
    void set##Name(Type value) { name##_ = std::move(value); }

    EVENTS_PUBLISHED(Mass, mass, Mass)
    EVENTS_PLAIN(Mass, deltaMass, DeltaMass)
    EVENTS_PUBLISHED(Method, massMethod, MassMethod)
    EVENTS_PLAIN(std::optional<Mass>, bulkMass, BulkMass)
    EVENTS_PLAIN(std::optional<Mass>, deltaBulkMass, DeltaBulkMass)
    EVENTS_PUBLISHED(Length, radius, Radius)
    EVENTS_PLAIN(Length, deltaRadius, DeltaRadius)
    EVENTS_PUBLISHED(Method, radiusMethod, RadiusMethod)
    EVENTS_PLAIN(std::optional<Length>, bulkRadius, BulkRadius)
    EVENTS_PLAIN(std::optional<Length>, deltaBulkRadius, DeltaBulkRadius)
    EVENTS_PUBLISHED(Speed, speed, Speed)
    EVENTS_PLAIN(Speed, deltaSpeed, DeltaSpeed)
    EVENTS_PUBLISHED(Method, speedMethod, SpeedMethod)
    EVENTS_PUBLISHED(Charge, charge, Charge)
    EVENTS_PLAIN(Charge, deltaCharge, DeltaCharge)
    EVENTS_PUBLISHED(Method, chargeMethod, ChargeMethod)
    EVENTS_PLAIN(Density, density, Density)
    EVENTS_PUBLISHED(Charge, impactCharge, ImpactCharge)
    EVENTS_PLAIN(Charge, deltaImpactCharge, DeltaImpactCharge)
    EVENTS_PLAIN(DovArerevid::DustOrigin, origin, Origin)
    EVENTS_PUBLISHED(Length, impactLocation, ImpactLocation)
    EVENTS_PLAIN(Length, deltaImpactLocation, DeltaImpactLocation)
#undef EVENTS_PUBLISHED
#undef EVENTS_PLAIN

    // A group from [value, uncertainty, …]: with two or more elements value,
    // uncertainty and method are set (in that order); otherwise value and
    // uncertainty become 0 in the units they had and the method none.
    void setMass(const std::optional<std::vector<Mass>>& values, Method method);
    void setRadius(const std::optional<std::vector<Length>>& values, Method method);
    void setSpeed(const std::optional<std::vector<Speed>>& values, Method method);
    void setCharge(const std::optional<std::vector<Charge>>& values, Method method);

    // ½ m v² from the mass in kg and the speed in m/s; absent unless both are above 0.
    std::optional<Energy> impactEnergy() const;
    // E × √((2 Δv / v)² + (Δm / m)²).
    std::optional<Energy> deltaImpactEnergy() const;
    // v² m / (4π r) in J/m² (SI values); absent unless mass, speed and radius are above 0.
    std::optional<EnergyDensity> impactEnergyDensity() const;
    // The density × √((2 Δv / v)² + (Δm / m)² + (Δr / r)²).
    std::optional<EnergyDensity> deltaImpactEnergyDensity() const;

    // Every stored value of `other` (published ones through their setters);
    // nothing when `other` is this projectile.
    void copyFrom(const Projectile& other);
    std::shared_ptr<Projectile> copy() const;

    // Clears the groups holding a value or uncertainty that is not finite:
    // radius (and with it mass, bulk values present at 0), speed, charge,
    // impact charge.
    void resetInvalidValues();

    // Fills in the method of each value group (speed, radius, mass, charge)
    // that holds a positive value but no method: instrumentSensor for a charge
    // when an auxiliary waveform has a grid value, acceleratorQD when the
    // spectrum's accelerator has a positive first QD value for the group,
    // otherwise acceleratorQD with a meta-data source and other without.
    void assignDataMethods(SpectrumFields& spectrum);

    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<Projectile> decode(const Support::Decoder& decoder);

  private:
    Published<Mass> mass_;
    Mass deltaMass_;
    Published<Method> massMethod_;
    std::optional<Mass> bulkMass_;
    std::optional<Mass> deltaBulkMass_;
    Published<Length> radius_;
    Length deltaRadius_;
    Published<Method> radiusMethod_;
    std::optional<Length> bulkRadius_;
    std::optional<Length> deltaBulkRadius_;
    Published<Speed> speed_;
    Speed deltaSpeed_;
    Published<Method> speedMethod_;
    Published<Charge> charge_;
    Charge deltaCharge_;
    Published<Method> chargeMethod_;
    Density density_;
    Published<Charge> impactCharge_;
    Charge deltaImpactCharge_;
    DovArerevid::DustOrigin origin_ = DovArerevid::DustOrigin::unknown;
    Published<Length> impactLocation_;
    Length deltaImpactLocation_;
};

} // namespace Events

template <> struct Support::Coding<std::shared_ptr<Events::Projectile>> {
    static void encode(Encoder& encoder, const std::shared_ptr<Events::Projectile>& value) { value->encode(encoder); }
    static std::shared_ptr<Events::Projectile> decode(const Decoder& decoder) {
        return Events::Projectile::decode(decoder);
    }
};
