#pragma once
// How a projectile value was obtained: from the accelerator's charge detector
// (QD) or power supply (PSU), an instrument sensor, the impact ionisation or
// spectrum, orbital mechanics, a model, another projectile or otherwise.
// Stored by its raw value 0 to 9; the table's text is its description.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Events {

enum class ProjectileDataMethod {
    none,
    acceleratorQD,
    acceleratorPSU,
    instrumentSensor,
    instrumentImpactIonisation,
    instrumentSpectrum,
    orbitalMechanics,
    model,
    projectile,
    other,
};

} // namespace Events

template <> struct Support::EnumTable<Events::ProjectileDataMethod> {
    using M = Events::ProjectileDataMethod;
    static constexpr std::string_view name = "ProjectileDataMethod";
    static constexpr std::array<EnumEntry<M, int64_t>, 10> entries{{
        {M::none, 0, "None"},
        {M::acceleratorQD, 1, "QD"},
        {M::acceleratorPSU, 2, "PSU"},
        {M::instrumentSensor, 3, "Instrument Sensor"},
        {M::instrumentImpactIonisation, 4, "Impact Ionisation"},
        {M::instrumentSpectrum, 5, "Impact Spectrum"},
        {M::orbitalMechanics, 6, "Orbit"},
        {M::model, 7, "Model"},
        {M::projectile, 8, "Projectile"},
        {M::other, 9, "Other"},
    }};
};
