/*
 * Declares the vocabularies as scoped enumerations and gives each a table that pairs its cases
 * with an 8-bit raw value and a name, and picks a fallback case. The enumerators carry no explicit
 * numbers, so a cast yields the position in the declaration, which in some types differs from the
 * raw value; the table is the authority. A new case therefore needs both an enumerator and a row,
 * with the array's length raised to match. The tables stand outside HaldenModels because a
 * specialization of a Support template cannot be declared inside an unrelated namespace.
 */
#pragma once
// The event, sample and classification vocabularies of the remote research
// database's records, as wire enumerations: see WireEnumeration.hpp for their
// coding and name rules. CompressionAlgorithm has a header of its own.

#include <array>
#include <cstdint>

#include "remote-model/WireEnumeration.hpp"

namespace HaldenModels {

// The classification of a recorded event.
enum class EventType {
    targetImpact,
    gridImpact,
    wallImpact,
    qdImpact,
    missingQd,
    noise,
    multipleQd,
    detectorImpact,
    altTargetImpact,
    test,
    wrongQd
};

// How the dust of a data set was produced.
enum class ImpactType { unknown, space, accelerator, laser, waterBeam, iceAccelerator };

// The dust sources without unknown and ice accelerator, with raw values of their own.
enum class DustSource { space, accelerator, laser, waterBeam };

// The kind of target material.
enum class TargetType { metal, ice };

// The charge sign of ions, also a data set's polarity (raw 0 is cation). Not
// Support::IonType, whose raw values differ.
enum class IonType { anion, cation, undefined };

// The chemical category of a line type; raw 13 names no case.
enum class MoleculeCategory {
    // Positions equal raw values only up to alkaliMetal (12) and again at organicCluster (18).
    // Elsewhere they part: hydrocarbon has position 13 but raw value 14, and fattyAcidFragment
    // position 17 but raw value 19.
    undefined,
    waterCluster,
    saltWaterCluster,
    metalCluster,
    carboxylicAcid,
    aminoAcid,
    fattyAcid,
    metal,
    hydrogenCluster,
    carbonCluster,
    metalOxide,
    organicWaterCluster,
    alkaliMetal,
    hydrocarbon,
    peptide,
    functionalGroup,
    aminoAcidFragment,
    fattyAcidFragment,
    organicCluster,
    metalWaterCluster,
    cluster,
    ammoniaCluster,
    heavyWaterCluster,
    heavyAmmoniaCluster,
    heavyOrganicCluster,
    pah
};

// A rating from best (5) to not applicable (0).
enum class Quality { excellent, veryGood, good, fair, fail, notApplicable };

// Where an instrument-state snapshot came from.
enum class SnapshotSource { undefined, state, event, catalog };

// Where a status record came from.
enum class StatusSource { undefined, packets, reconstruct };

// The sequence flags of a CCSDS primary header as the packet record carries
// them. Kept apart from Shardmill::CCSDSSequenceFlag.
enum class CCSDSSequenceFlag { continuationSegment, firstSegment, lastSegment, unsegmented };

} // namespace HaldenModels

// Raw values run from 0 to 10 without a gap, in the order of the enumerators.
template <> struct Support::EnumTable<HaldenModels::EventType> {
    using E = HaldenModels::EventType;
    static constexpr std::string_view name = "EventType";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // There is no unknown case here: the fallback is a real classification, the one with raw value
    // 0.
    static constexpr E fallback = E::targetImpact;
    // The length must equal the number of rows. A smaller one does not compile, while a larger one
    // would pad the table with value-initialised entries that describe no case.
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 11> entries{{
        {E::targetImpact, 0, "targetImpact"},
        {E::gridImpact, 1, "gridImpact"},
        {E::wallImpact, 2, "wallImpact"},
        {E::qdImpact, 3, "qdImpact"},
        {E::missingQd, 4, "missingQd"},
        {E::noise, 5, "noise"},
        {E::multipleQd, 6, "multipleQd"},
        {E::detectorImpact, 7, "detectorImpact"},
        {E::altTargetImpact, 8, "altTargetImpact"},
        {E::test, 9, "test"},
        {E::wrongQd, 10, "wrongQd"},
    }};
};

// Has a case of its own for an unknown origin, which is also the fallback and the
// value-initialised state.
template <> struct Support::EnumTable<HaldenModels::ImpactType> {
    using E = HaldenModels::ImpactType;
    static constexpr std::string_view name = "ImpactType";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::unknown;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 6> entries{{
        {E::unknown, 0, "unknown"},
        {E::space, 1, "space"},
        {E::accelerator, 2, "accelerator"},
        {E::laser, 3, "laser"},
        {E::waterBeam, 4, "waterBeam"},
        {E::iceAccelerator, 5, "iceAccelerator"},
    }};
};

// The four names shared with ImpactType have raw values one lower here: laser is 2 in this table
// and 3 in that one. Convert between the two types by case, never by number.
template <> struct Support::EnumTable<HaldenModels::DustSource> {
    using E = HaldenModels::DustSource;
    static constexpr std::string_view name = "DustSource";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // The fallback has raw value 1, not 0, so a value-initialised DustSource is space and not the
    // fallback.
    static constexpr E fallback = E::accelerator;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 4> entries{{
        {E::space, 0, "space"},
        {E::accelerator, 1, "accelerator"},
        {E::laser, 2, "laser"},
        {E::waterBeam, 3, "waterBeam"},
    }};
};

// Both cases name a real material; the fallback is metal, so metal does not by itself show that a
// material was stated.
template <> struct Support::EnumTable<HaldenModels::TargetType> {
    using E = HaldenModels::TargetType;
    static constexpr std::string_view name = "TargetType";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::metal;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 2> entries{{
        {E::metal, 0, "metal"},
        {E::ice, 1, "ice"},
    }};
};

// The rows follow the enumerators, not the numbers: anion is declared first but has raw value 1,
// and cation second with raw value 0. A cast would swap the two signs. A value-initialised IonType
// is anion, while the fallback is undefined.
template <> struct Support::EnumTable<HaldenModels::IonType> {
    using E = HaldenModels::IonType;
    static constexpr std::string_view name = "IonType";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::undefined;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 3> entries{{
        {E::anion, 1, "anion"},
        {E::cation, 0, "cation"},
        {E::undefined, 2, "undefined"},
    }};
};

// The raw values reach 26 with 26 rows, since 13 is left out. An index into the rows is therefore
// not a raw value: row 13, counted from 0, is hydrocarbon with raw value 14.
template <> struct Support::EnumTable<HaldenModels::MoleculeCategory> {
    using E = HaldenModels::MoleculeCategory;
    static constexpr std::string_view name = "MoleculeCategory";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::undefined;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 26> entries{{
        {E::undefined, 0, "undefined"},
        {E::waterCluster, 1, "waterCluster"},
        {E::saltWaterCluster, 2, "saltWaterCluster"},
        {E::metalCluster, 3, "metalCluster"},
        {E::carboxylicAcid, 4, "carboxylicAcid"},
        {E::aminoAcid, 5, "aminoAcid"},
        {E::fattyAcid, 6, "fattyAcid"},
        {E::metal, 7, "metal"},
        {E::hydrogenCluster, 8, "hydrogenCluster"},
        {E::carbonCluster, 9, "carbonCluster"},
        {E::metalOxide, 10, "metalOxide"},
        {E::organicWaterCluster, 11, "organicWaterCluster"},
        {E::alkaliMetal, 12, "alkaliMetal"},
        {E::hydrocarbon, 14, "hydrocarbon"},
        {E::peptide, 15, "peptide"},
        {E::functionalGroup, 16, "functionalGroup"},
        {E::aminoAcidFragment, 17, "aminoAcidFragment"},
        {E::fattyAcidFragment, 19, "fattyAcidFragment"},
        {E::organicCluster, 18, "organicCluster"},
        {E::metalWaterCluster, 20, "metalWaterCluster"},
        {E::cluster, 21, "cluster"},
        {E::ammoniaCluster, 22, "ammoniaCluster"},
        {E::heavyWaterCluster, 23, "heavyWaterCluster"},
        {E::heavyAmmoniaCluster, 24, "heavyAmmoniaCluster"},
        {E::heavyOrganicCluster, 25, "heavyOrganicCluster"},
        {E::pah, 26, "pah"},
    }};
};

// Raw values run against the declaration: position plus raw value is 5 in each row. Comparing the
// enumerators with < puts excellent before fail, while their raw values 5 and 1 order the other
// way.
template <> struct Support::EnumTable<HaldenModels::Quality> {
    using E = HaldenModels::Quality;
    static constexpr std::string_view name = "Quality";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    // The fallback is the last enumerator. A value-initialised Quality is excellent, so a member
    // without a rating needs notApplicable set explicitly.
    static constexpr E fallback = E::notApplicable;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 6> entries{{
        {E::excellent, 5, "excellent"},
        {E::veryGood, 4, "veryGood"},
        {E::good, 3, "good"},
        {E::fair, 2, "fair"},
        {E::fail, 1, "fail"},
        {E::notApplicable, 0, "notApplicable"},
    }};
};

// Undefined has raw value 0 and is the fallback, so a value-initialised source and the fallback
// agree.
template <> struct Support::EnumTable<HaldenModels::SnapshotSource> {
    using E = HaldenModels::SnapshotSource;
    static constexpr std::string_view name = "SnapshotSource";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::undefined;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 4> entries{{
        {E::undefined, 0, "undefined"},
        {E::state, 1, "state"},
        {E::event, 2, "event"},
        {E::catalog, 3, "catalog"},
    }};
};

// Shares only undefined with SnapshotSource; raw value 1 is packets here but state there, so the
// numbers are not interchangeable.
template <> struct Support::EnumTable<HaldenModels::StatusSource> {
    using E = HaldenModels::StatusSource;
    static constexpr std::string_view name = "StatusSource";
    static constexpr bool wire = true;
    static constexpr bool listsCases = true;
    static constexpr E fallback = E::undefined;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 3> entries{{
        {E::undefined, 0, "undefined"},
        {E::packets, 1, "packets"},
        {E::reconstruct, 2, "reconstruct"},
    }};
};

// The four rows use up the values of a two-bit field, 0 to 3, so no number in that range lacks a
// case.
template <> struct Support::EnumTable<HaldenModels::CCSDSSequenceFlag> {
    using E = HaldenModels::CCSDSSequenceFlag;
    static constexpr std::string_view name = "CCSDSSequenceFlag";
    static constexpr bool wire = true;
    // The one table in this header that sets this to false.
    static constexpr bool listsCases = false;
    // The fallback has raw value 3, whereas a value-initialised flag is continuationSegment with
    // raw value 0.
    static constexpr E fallback = E::unsegmented;
    static constexpr std::array<Support::EnumEntry<E, int8_t>, 4> entries{{
        {E::continuationSegment, 0, "continuationSegment"},
        {E::firstSegment, 1, "firstSegment"},
        {E::lastSegment, 2, "lastSegment"},
        {E::unsegmented, 3, "unsegmented"},
    }};
};
