// A spectrum that carries another spectrum's projectile and accelerator
// values: keeping it in step and unlinking it, the composition type from its
// number, and the list row's refresh.

#include "events/spectrum/Spectrum.hpp"

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/concurrency/MainQueue.hpp"
#include "events/spectrum/SpectrumInfo.hpp"

namespace Events {

void Spectrum::copyAcceleratorValues(const Spectrum& source) {
    // A source without an accelerator changes nothing here; values already held by this spectrum
    // stay.
    const auto from = source.accelerator();
    if (!from) return;
    // An accelerator is created only when none is held, and the check and the creation happen in
    // one modify call. An existing one is kept, so the values not copied below survive.
    accelerator_.modify([](std::shared_ptr<DovArerevid::Accelerator>& lab) {
        if (!lab) lab = DovArerevid::Accelerator::make(WaveformPtr());
    });
    // Each value goes to the accelerator held at that moment.
    const auto assign = [&](auto&& set) {
        if (const auto lab = accelerator()) set(*lab);
    };
    assign([&](DovArerevid::Accelerator& lab) { lab.setSpeedQD(from->speedQD()); });
    assign([&](DovArerevid::Accelerator& lab) { lab.setChargeQD(from->chargeQD()); });
    assign([&](DovArerevid::Accelerator& lab) { lab.setRadiusQD(from->radiusQD()); });
    assign([&](DovArerevid::Accelerator& lab) { lab.setMassQD(from->massQD()); });
    assign([&](DovArerevid::Accelerator& lab) { lab.setSpeedPSU(from->speedPSU()); });
    assign([&](DovArerevid::Accelerator& lab) { lab.setMassPSU(from->massPSU()); });
    assign([&](DovArerevid::Accelerator& lab) { lab.setRadiusPSU(from->radiusPSU()); });
    assign([&](DovArerevid::Accelerator& lab) { lab.setIdentifierPSU(from->identifierPSU()); });
    assign([&](DovArerevid::Accelerator& lab) { lab.setChargePSU(from->chargePSU()); });
}

// Pulls values from the spectrum this one is linked to. The call does nothing unless the stored
// link names the source's UUID, so it can be offered spectra that are not linked.
void Spectrum::update(const Spectrum& source) {
    const auto linked = metaDataSource();
    if (!linked || *linked != source.uuid()) return;
    using Method = Projectile::Method;
    const auto& from = *source.projectile_;
    auto& to = *projectile_;
    // A quantity is copied only if this spectrum's own method for it is acceleratorQD. A radius
    // set by another method therefore stays, even while the speed follows the source. The source's
    // methods are not consulted.
    if (to.speedMethod() == Method::acceleratorQD) {
        to.setSpeed(from.speed());
        to.setDeltaSpeed(from.deltaSpeed());
    }
    if (to.radiusMethod() == Method::acceleratorQD) {
        to.setRadius(from.radius());
        to.setDeltaRadius(from.deltaRadius());
        to.setDeltaBulkRadius(from.deltaBulkRadius());
    }
    if (to.massMethod() == Method::acceleratorQD) {
        to.setMass(from.mass());
        to.setDeltaMass(from.deltaMass());
        to.setBulkMass(from.bulkMass());
        to.setDeltaBulkMass(from.deltaBulkMass());
    }
    if (to.chargeMethod() == Method::acceleratorQD) {
        to.setCharge(from.charge());
        to.setDeltaCharge(from.deltaCharge());
    }
    // The accelerator's values are copied whatever the four methods above say.
    copyAcceleratorValues(source);
}

// Returns the projectile values set below to zero, the origin to unknown and the event type to
// target impact. The accelerator is dropped as well, since copyAcceleratorValues may have filled
// it from the source.
void Spectrum::unlinkMetaData() {
    setEventType(DovArerevid::EventType::targetImpact);
    auto& grain = *projectile_;
    grain.setSpeed(CustomUnits::zeroKilometersPerSecond());
    grain.setDeltaSpeed(CustomUnits::zeroKilometersPerSecond());
    grain.setRadius(CustomUnits::zeroMeters());
    grain.setDeltaRadius(CustomUnits::zeroMeters());
    grain.setDeltaBulkRadius(CustomUnits::zeroMeters());
    grain.setMass(CustomUnits::zeroKilograms());
    grain.setDeltaMass(CustomUnits::zeroKilograms());
    grain.setBulkMass(CustomUnits::zeroKilograms());
    grain.setDeltaBulkMass(CustomUnits::zeroKilograms());
    grain.setDensity(CustomUnits::zeroDensity());
    grain.setCharge(CustomUnits::zeroCoulombs());
    grain.setDeltaCharge(CustomUnits::zeroCoulombs());
    grain.setImpactLocation(CustomUnits::zeroMeters());
    grain.setImpactCharge(CustomUnits::zeroCoulombs());
    grain.setOrigin(DovArerevid::DustOrigin::unknown);
    setAccelerator(nullptr);
    // With the link cleared, later calls to update return at once and cannot bring the source's
    // values back.
    setMetaDataSource(std::nullopt);
}

void Spectrum::migrateCompositionType(const Chemistry::CompositionTypeLibrary& library) {
    const int64_t id = compositionTypeID();
    // An id of -1 stands for no number and skips the lookup. A number the library does not know
    // ends the same way, with the composition type cleared, so an earlier type does not survive a
    // failed migration.
    if (id != -1)
        if (const auto type = library.compositionType(id)) return setCompositionType(type);
    setCompositionType(std::nullopt);
}

void Spectrum::invalidateInfo() {
    // The captured shared pointer keeps the spectrum alive until the queued call has run.
    // shared_from_this requires that a shared_ptr already owns the spectrum; calling this from a
    // constructor would throw.
    Support::MainQueue::async([self = shared_from_this()] { self->info()->invalidate(); });
}

} // namespace Events
