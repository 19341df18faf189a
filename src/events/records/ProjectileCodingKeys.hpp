#pragma once
// The keys of a projectile's stored form, in the order they are written. Each
// key's text is its case name and each carries an integer, which differs from
// its position for the four method keys (18 to 21); keys compare by it.
// Support::fromText and Support::fromRaw find a key by text or by integer.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Events {

enum class ProjectileCodingKeys {
    mass,
    deltaMass,
    massMethod,
    bulkMass,
    deltaBulkMass,
    speed,
    deltaSpeed,
    speedMethod,
    radius,
    deltaRadius,
    radiusMethod,
    bulkRadius,
    deltaBulkRadius,
    charge,
    deltaCharge,
    chargeMethod,
    density,
    impactCharge,
    deltaImpactCharge,
    impactLocation,
    deltaImpactLocation,
    origin
};

} // namespace Events

template <> struct Support::EnumTable<Events::ProjectileCodingKeys> {
    using K = Events::ProjectileCodingKeys;
    static constexpr std::string_view name = "ProjectileCodingKeys";
    static constexpr std::array<EnumEntry<K, int64_t>, 22> entries{{
        {K::mass, 0, "mass"},
        {K::deltaMass, 1, "deltaMass"},
        {K::massMethod, 18, "massMethod"},
        {K::bulkMass, 2, "bulkMass"},
        {K::deltaBulkMass, 3, "deltaBulkMass"},
        {K::speed, 4, "speed"},
        {K::deltaSpeed, 5, "deltaSpeed"},
        {K::speedMethod, 19, "speedMethod"},
        {K::radius, 6, "radius"},
        {K::deltaRadius, 7, "deltaRadius"},
        {K::radiusMethod, 20, "radiusMethod"},
        {K::bulkRadius, 8, "bulkRadius"},
        {K::deltaBulkRadius, 9, "deltaBulkRadius"},
        {K::charge, 10, "charge"},
        {K::deltaCharge, 11, "deltaCharge"},
        {K::chargeMethod, 21, "chargeMethod"},
        {K::density, 12, "density"},
        {K::impactCharge, 13, "impactCharge"},
        {K::deltaImpactCharge, 14, "deltaImpactCharge"},
        {K::impactLocation, 15, "impactLocation"},
        {K::deltaImpactLocation, 16, "deltaImpactLocation"},
        {K::origin, 17, "origin"},
    }};
};
