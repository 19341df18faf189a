#pragma once
// The four enumerations that describe a chemical element: its category, its
// state of matter, its magnetic ordering and its crystal structure. Each has
// integer raw values (what keyed coding stores), an English display text
// (some begin with U+200B ZERO WIDTH SPACE, which sorts them first in lists)
// and a reader of the texts that the "Elements" property list uses. Crystal
// structure and magnetic ordering are also reference-database columns, with a
// presentation index in which `undefined` comes first.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Chemistry {

enum class ElementCategory {
    diatomicNonmetal, polyatomicNonmetal, nobleGas, alkaliMetal, alkalineEarthMetal, metalloid,
    transitionMetal, postTransitionMetal, lanthanide, actinide, unknown
};
enum class StateOfMatter { solid, gaseous, arteficial, unknown };
enum class MagneticOrdering { diamagnetic, paramagnetic, ferromagnetic, antiferromagnetic, nonmagnetic, undefined };
enum class CrystalStructure {
    cubic, fcc, fcdc, bcc, hexagonal, hcp, dhcp, orthorhombic, rhombohedral, tetragonal, monoclinic, undefined
};

// The case whose property-list text equals `text` exactly; none otherwise.
template <typename E>
std::optional<E> fromPropertyListText(std::string_view text);

// Presentation position: `undefined` 0, every other case its position + 1.
int64_t index(CrystalStructure value);
int64_t index(MagneticOrdering value);
template <typename E>
std::optional<E> fromIndex(int64_t index);

// The display text (Support::text gives the same).
template <Support::RawEnumeration E>
std::string_view description(E value) {
    return Support::text(value);
}

// The texts of the "Elements" property list, in case order (empty: none).
template <typename E>
struct PropertyListTexts;

template <>
struct PropertyListTexts<ElementCategory> {
    static constexpr std::array<std::string_view, 11> texts{
        "diatomic nonmetal", "polyatomic nonmetal", "noble gas", "alkali metal", "alkaline earth metal",
        "metalloid", "transition metal", "post-transition metal", "lanthanide", "actinide", ""};
};
template <>
struct PropertyListTexts<StateOfMatter> {
    static constexpr std::array<std::string_view, 4> texts{"Solid", "Gas", "Artificial", ""};
};
template <>
struct PropertyListTexts<MagneticOrdering> {
    static constexpr std::array<std::string_view, 6> texts{"diamagnetic",   "paramagnetic", "ferromagnetic",
                                                           "antiferromagnetic", "nonmagnetic", "undefined"};
};
template <>
struct PropertyListTexts<CrystalStructure> {
    static constexpr std::array<std::string_view, 12> texts{
        "cubic", "fcc", "\u200B" "face-centered diamond-cubic", "bcc", "hexagonal", "hcp", "dhcp",
        "orthorhombic", "\u200B" "rhombohedral", "tetragonal", "monoclinic", "undefined"};
};

template <typename E>
std::optional<E> fromPropertyListText(std::string_view text) {
    const auto& texts = PropertyListTexts<E>::texts;
    for (size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty() && texts[i] == text) return E(i);
    return std::nullopt;
}

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::ElementCategory> {
    using E = Chemistry::ElementCategory;
    static constexpr std::string_view name = "ElementCategory";
    static constexpr std::array<EnumEntry<E, int64_t>, 11> entries{{
        {E::diatomicNonmetal, 0, "Diatomic Nonmetall"},
        {E::polyatomicNonmetal, 1, "Polyatomic Nonmetal"},
        {E::nobleGas, 2, "Noble Gas"},
        {E::alkaliMetal, 3, "Alkali Metal"},
        {E::alkalineEarthMetal, 4, "Alkaline Earth Metal"},
        {E::metalloid, 5, "Metalloid"},
        {E::transitionMetal, 6, "Transition metal"},
        {E::postTransitionMetal, 7, "Post-Transistion Metal"},
        {E::lanthanide, 8, "Lanthanide"},
        {E::actinide, 9, "Actinide"},
        {E::unknown, 10, "Unknown"},
    }};
};

template <>
struct Support::EnumTable<Chemistry::StateOfMatter> {
    using E = Chemistry::StateOfMatter;
    static constexpr std::string_view name = "StateOfMatter";
    static constexpr std::array<EnumEntry<E, int64_t>, 4> entries{{
        {E::solid, 0, "Solid Element"},
        {E::gaseous, 1, "Gaseous Element"},
        {E::arteficial, 2, "Arteficial Element"},
        {E::unknown, 3, "Unknown"},
    }};
};

template <>
struct Support::EnumTable<Chemistry::MagneticOrdering> {
    using E = Chemistry::MagneticOrdering;
    static constexpr std::string_view name = "MagneticOrdering";
    static constexpr std::array<EnumEntry<E, int64_t>, 6> entries{{
        {E::diamagnetic, 0, "\u200B" "diamagnetic"},
        {E::paramagnetic, 1, "paramagnetic"},
        {E::ferromagnetic, 2, "ferromagnetic"},
        {E::antiferromagnetic, 3, "antiferromagnetic"},
        {E::nonmagnetic, 4, "nonmagnetic"},
        {E::undefined, 8, "undefined"},
    }};
};

template <>
struct Support::EnumTable<Chemistry::CrystalStructure> {
    using E = Chemistry::CrystalStructure;
    static constexpr std::string_view name = "CrystalStructure";
    static constexpr std::array<EnumEntry<E, int64_t>, 12> entries{{
        {E::cubic, 0, "\u200B" "cubic"},
        {E::fcc, 1, "face-centered cubic"},
        {E::fcdc, 2, "\u200B" "face-centered diamond-cubic"},
        {E::bcc, 3, "body-centered cubic"},
        {E::hexagonal, 4, "hexagonal"},
        {E::hcp, 5, "hexagonal close-packed"},
        {E::dhcp, 6, "double hexagonal close-packed"},
        {E::orthorhombic, 7, "orthorhombic"},
        {E::rhombohedral, 8, "\u200B" "rhombohedral"},
        {E::tetragonal, 9, "\u200B" "tetragonal"},
        {E::monoclinic, 10, "monoclinic"},
        {E::undefined, 99, "undefined"},
    }};
};

// One INTEGER column with the raw value; a number of no case reads as undefined.
template <>
struct Support::DatabaseValue<Chemistry::CrystalStructure> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Chemistry::CrystalStructure value) { return rawValue(value); }
    static Chemistry::CrystalStructure fromDatabase(int64_t stored) {
        return fromRaw<Chemistry::CrystalStructure>(stored).value_or(Chemistry::CrystalStructure::undefined);
    }
};

template <>
struct Support::DatabaseValue<Chemistry::MagneticOrdering> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Chemistry::MagneticOrdering value) { return rawValue(value); }
    static Chemistry::MagneticOrdering fromDatabase(int64_t stored) {
        return fromRaw<Chemistry::MagneticOrdering>(stored).value_or(Chemistry::MagneticOrdering::undefined);
    }
};
