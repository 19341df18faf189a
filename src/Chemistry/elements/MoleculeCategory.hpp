#pragma once
// The kind of species a spectral line belongs to (a metal, a water cluster
// ion, an amino acid, ...). Line types carry one and take their plot colour
// from it; the line-type table stores it as its raw value. Raw values are not
// in case order (13 is no case); `index` is the order of presentation.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "colours/Color.hpp"
#include "colours/PlatformColor.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Chemistry {

enum class MoleculeCategory {
    undefined, cluster, waterCluster, heavyWaterCluster, saltWaterCluster, organicWaterCluster,
    metalWaterCluster, organicCluster, heavyOrganicCluster, hydrogenCluster, carbonCluster, metalCluster,
    ammoniaCluster, heavyAmmoniaCluster, carboxylicAcid, aminoAcid, aminoAcidFragment, fattyAcid,
    fattyAcidFragment, metal, metalOxide, alkaliMetal, hydrocarbon, pah, peptide, functionalGroup
};

using PlatformColor = Colours::PlatformColor;
// The platform's label colour, the fall-back of every colour look-up.
PlatformColor labelColor();

struct MoleculeCategoryInfo {
    // Identifier text ("saltWaterClusterr" as the system spells it).
    static std::string_view name(MoleculeCategory value);
    static std::optional<MoleculeCategory> fromName(std::string_view name);
    static int64_t index(MoleculeCategory value);
    static std::optional<MoleculeCategory> fromIndex(int64_t index);
    static std::string_view helpText(MoleculeCategory value);
    static bool isHydrogenFree(MoleculeCategory value);
    static bool isSingleSpecies(MoleculeCategory value);
    // The 26 display texts in presentation order.
    static std::vector<std::string_view> sortedDescriptions();

    // The named colour of each category (two pairs share one).
    static std::map<MoleculeCategory, Colours::Color> defaultColorTable();
    // The default table as colours to draw with.
    static std::map<MoleculeCategory, PlatformColor> defaultColors();
    // The shared colour map (empty until assigned) and a category's colour in it.
    static std::map<MoleculeCategory, PlatformColor> colors();
    static void setColors(std::map<MoleculeCategory, PlatformColor> colors);
    static PlatformColor color(MoleculeCategory value);
};

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::MoleculeCategory> {
    using E = Chemistry::MoleculeCategory;
    static constexpr std::string_view name = "MoleculeCategory";
    static constexpr std::array<EnumEntry<E, int64_t>, 26> entries{{
        {E::undefined, 0, "Undefined"},
        {E::cluster, 21, "Cluster Ion"},
        {E::waterCluster, 1, "Water Cluster Ion"},
        {E::heavyWaterCluster, 23, "Heavy Water Cluster Ion"},
        {E::saltWaterCluster, 2, "Salt Water Cluster Ion"},
        {E::organicWaterCluster, 11, "Organic Water Cluster Ion"},
        {E::metalWaterCluster, 20, "Metal Water Cluster Ion"},
        {E::organicCluster, 18, "Organic Cluster Ion"},
        {E::heavyOrganicCluster, 25, "Heavy Organic Cluster Ion"},
        {E::hydrogenCluster, 8, "Hydrogen Cluster Ion"},
        {E::carbonCluster, 9, "Carbon Cluster Ion"},
        {E::metalCluster, 3, "Metal Cluster Ion"},
        {E::ammoniaCluster, 22, "Ammonia Cluster Ion"},
        {E::heavyAmmoniaCluster, 24, "Heavy Ammonia Cluster Ion"},
        {E::carboxylicAcid, 4, "Carboxylic Acid"},
        {E::aminoAcid, 5, "Amino Acid"},
        {E::aminoAcidFragment, 17, "Amino Acid Fragment"},
        {E::fattyAcid, 6, "Fatty Acid"},
        {E::fattyAcidFragment, 19, "Fatty Acid Fragment"},
        {E::metal, 7, "Metal"},
        {E::metalOxide, 10, "Metal Oxide"},
        {E::alkaliMetal, 12, "Akali Metal"},
        {E::hydrocarbon, 14, "Hydrocarbon"},
        {E::pah, 26, "Polycyclic Aromatic Hydrocarbon"},
        {E::peptide, 15, "Peptide"},
        {E::functionalGroup, 16, "Functional Group"},
    }};
};

template <>
struct Support::DatabaseValue<Chemistry::MoleculeCategory> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Chemistry::MoleculeCategory value) { return rawValue(value); }
    static Chemistry::MoleculeCategory fromDatabase(int64_t stored) {
        return fromRaw<Chemistry::MoleculeCategory>(stored).value_or(Chemistry::MoleculeCategory::undefined);
    }
};
