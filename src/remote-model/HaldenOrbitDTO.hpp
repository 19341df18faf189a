/*
 * Keeps geometry values as a flat record in which one body is required and the planet and moons
 * are optional. Distances belonging to a moon are sibling members tied to it only by their
 * numbered names, so the struct does not enforce that they appear together. It calculates no
 * geometry; values are stored as given. The fields() table exposes every member under its key, and
 * the coder built on it is instantiated once in another source file.
 */
#pragma once
// The orbit and pointing geometry the remote research database keeps with an
// event: the spacecraft, its planet and up to three moons (NAIF codes),
// distances, speeds and instrument angles. It travels only inside an event
// record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/KeyedRecord.hpp"
#include "remote-model/OrbitObject.hpp"

namespace HaldenModels {

// Everything is held by value with no links to the owning event, so copying an orbit gives a fully
// independent record. A measurement that is missing is an empty optional, which must not be read
// as 0, since 0 is a possible angle or longitude.
struct HaldenOrbitDTO {
    std::optional<Support::UUID> id;
    // The only member that is not optional. It is value-initialised, so a default-made orbit
    // already holds some value here and this member cannot show whether a spacecraft was set.
    OrbitObject sc{};
    std::optional<OrbitObject> planet;
    std::optional<double> scPlanetDistance;
    std::optional<double> scSunDistance;
    std::optional<double> scLongitude;
    std::optional<double> scLatitude;
    std::optional<double> scElevation;
    std::optional<double> scHourAngle;
    std::optional<double> scPlanetL;
    std::optional<double> scPlanetLambda;
    // The first of three groups of a body and two distances. Each member is optional on its own,
    // so a distance may be present without its moon, and moon2 may be set while moon1 is empty;
    // code should test each one instead of stopping at the first gap.
    std::optional<OrbitObject> moon1;
    std::optional<double> scMoon1Distance;
    std::optional<double> scMoon1OrbitDistance;
    std::optional<OrbitObject> moon2;
    std::optional<double> scMoon2Distance;
    std::optional<double> scMoon2OrbitDistance;
    std::optional<OrbitObject> moon3;
    std::optional<double> scMoon3Distance;
    std::optional<double> scMoon3OrbitDistance;
    std::optional<double> scSpeed;
    // The prograde and retrograde speeds are stored separately, as are the matching ram angles
    // further down, so replacing one does not update its counterpart.
    std::optional<double> impactKeplerSpeed;
    std::optional<double> impactRetrogradeKeplerSpeed;
    std::optional<double> instrumentSunAngle;
    std::optional<double> instrumentPlanetAngle;
    std::optional<double> instrumentScApexAngle;
    std::optional<double> instrumentKeplerRamAngle;
    std::optional<double> instrumentRetrogradeKeplerRamAngle;
    std::optional<double> instrumentPlasmaRamAngle;
    std::optional<double> instrumentRingplaneAngle;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    // Needs no orbit instance and returns the table by value. Because the return type is deduced
    // from the body, the definition has to stay visible in the header for callers to use it.
    static constexpr auto fields() {
        using R = HaldenOrbitDTO;
        // The numbered keys repeat a pattern, which makes copy mistakes easy: "scMoon2Distance"
        // must point at scMoon2Distance, yet the pointer for moon 1 has the same type and would
        // also compile. The table has 32 entries for 32 members, and a new moon group would need
        // three members and three entries.
        return std::tuple(
            field("id", &R::id), field("sc", &R::sc), field("planet", &R::planet),
            field("scPlanetDistance", &R::scPlanetDistance), field("scSunDistance", &R::scSunDistance),
            field("scLongitude", &R::scLongitude), field("scLatitude", &R::scLatitude),
            field("scElevation", &R::scElevation), field("scHourAngle", &R::scHourAngle),
            field("scPlanetL", &R::scPlanetL), field("scPlanetLambda", &R::scPlanetLambda), field("moon1", &R::moon1),
            field("scMoon1Distance", &R::scMoon1Distance), field("scMoon1OrbitDistance", &R::scMoon1OrbitDistance),
            field("moon2", &R::moon2), field("scMoon2Distance", &R::scMoon2Distance),
            field("scMoon2OrbitDistance", &R::scMoon2OrbitDistance), field("moon3", &R::moon3),
            field("scMoon3Distance", &R::scMoon3Distance), field("scMoon3OrbitDistance", &R::scMoon3OrbitDistance),
            field("scSpeed", &R::scSpeed), field("impactKeplerSpeed", &R::impactKeplerSpeed),
            field("impactRetrogradeKeplerSpeed", &R::impactRetrogradeKeplerSpeed),
            field("instrumentSunAngle", &R::instrumentSunAngle),
            field("instrumentPlanetAngle", &R::instrumentPlanetAngle),
            field("instrumentScApexAngle", &R::instrumentScApexAngle),
            field("instrumentKeplerRamAngle", &R::instrumentKeplerRamAngle),
            field("instrumentRetrogradeKeplerRamAngle", &R::instrumentRetrogradeKeplerRamAngle),
            field("instrumentPlasmaRamAngle", &R::instrumentPlasmaRamAngle),
            field("instrumentRingplaneAngle", &R::instrumentRingplaneAngle), field("createdAt", &R::createdAt),
            field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenOrbitDTO>;
