/*
 * Models a line's assignment as a recursive value: a record owns its alternatives, and each of
 * those may own further ones. Links to a primary type or main isotopologue are ids instead, so
 * following them needs a lookup outside the struct. The type also serves as its own content form,
 * with content() handing back a copy and contentName() giving the label for it. As in the other
 * records, fields() is the table of exchanged keys, and its "alternatives" entry leads back to
 * this same type.
 */
#pragma once
// The line-type record of the remote research database: the chemical assignment
// of a spectral line (molecule as one JSON text, mass in u, charge), its
// identifiers, material properties and alternative assignments, each a
// line-type record of its own. "iuapacName" is the exchanged key. It is its own
// record form under the record conversion protocol ("Line Type DTO").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-model/EventEnumerations.hpp"
#include "remote-model/KeyedRecord.hpp"
#include <string_view>

namespace HaldenModels {

// Remains an aggregate despite its member functions, since it declares no constructors. Code that
// walks the record must handle recursion; the depth is bounded only by the data, and an empty
// alternatives list ends a branch.
struct HaldenLineTypeDTO {
    std::optional<Support::UUID> id;
    // An id, not a nested record: a struct cannot contain itself by value in an optional, and
    // owning both directions would have no end.
    std::optional<Support::UUID> primaryTypeID;
    // A vector of the type still being defined is allowed since C++17 because std::vector accepts
    // an incomplete element type at this point. Replacing it with std::array or std::optional of
    // the same type would not compile.
    std::vector<HaldenLineTypeDTO> alternatives;
    std::optional<std::string> name;
    double mass = 0;
    IonType ionType{};
    bool isStructureUnknown = false;
    std::optional<std::string> molecule;
    std::optional<std::string> iuapacName;
    std::optional<std::string> pubChem;
    std::optional<std::string> smiles;
    std::optional<std::string> inChI;
    std::optional<std::string> shortName;
    std::optional<int64_t> degreeOfIonisation;
    // Unknown is distinct from false here. Writing if (isIsotopologue) tests only whether a value
    // is present, so an optional that holds false would take the true branch; dereference it after
    // checking.
    std::optional<bool> isIsotopologue;
    std::optional<bool> isMainIsotopologue;
    std::optional<Support::UUID> mainIsotopologue;
    MoleculeCategory moleculeCategory{};
    std::optional<double> meltingPoint;
    std::optional<double> boilingPoint;
    std::optional<double> heatCapacity;
    std::optional<double> resistivity;
    std::optional<double> susceptibility;
    std::optional<double> density;
    std::optional<double> speedOfSound;
    std::optional<double> youngModulus;
    std::optional<double> bulkModulus;
    std::optional<double> shearModulus;
    std::optional<double> poissonRatio;
    std::optional<double> mohsHardness;
    // Brinell and Vickers hardness are optional arrays, unlike the single Mohs number before them,
    // so they need a size check as well as a presence check.
    std::optional<std::vector<double>> brinellHardness;
    std::optional<std::vector<double>> vickersHardness;
    std::optional<std::string> note;
    std::optional<Support::Date> createdAt;
    std::optional<Support::Date> updatedAt;

    using Content = HaldenLineTypeDTO;
    // An independent copy of this record.
    HaldenLineTypeDTO content() const { return *this; }
    // The view refers to a string literal with static storage, so it stays valid for the whole run
    // and callers need not copy it.
    static std::string_view contentName() { return "Line Type DTO"; }

    // Describes one level only: the entry for alternatives points at the vector, and a caller
    // reaches deeper records by applying the same table to each element.
    static constexpr auto fields() {
        using R = HaldenLineTypeDTO;
        // The 35 entries match the data members; the Content alias and the member functions are
        // not data and have no entry. Many neighbours share the type optional double, so a pointer
        // placed beside the wrong key would compile unnoticed.
        return std::tuple(
            field("id", &R::id), field("primaryTypeID", &R::primaryTypeID), field("alternatives", &R::alternatives),
            field("name", &R::name), field("mass", &R::mass), field("ionType", &R::ionType),
            field("isStructureUnknown", &R::isStructureUnknown), field("molecule", &R::molecule),
            field("iuapacName", &R::iuapacName), field("pubChem", &R::pubChem), field("smiles", &R::smiles),
            field("inChI", &R::inChI), field("shortName", &R::shortName),
            field("degreeOfIonisation", &R::degreeOfIonisation), field("isIsotopologue", &R::isIsotopologue),
            field("isMainIsotopologue", &R::isMainIsotopologue), field("mainIsotopologue", &R::mainIsotopologue),
            field("moleculeCategory", &R::moleculeCategory), field("meltingPoint", &R::meltingPoint),
            field("boilingPoint", &R::boilingPoint), field("heatCapacity", &R::heatCapacity),
            field("resistivity", &R::resistivity), field("susceptibility", &R::susceptibility),
            field("density", &R::density), field("speedOfSound", &R::speedOfSound),
            field("youngModulus", &R::youngModulus), field("bulkModulus", &R::bulkModulus),
            field("shearModulus", &R::shearModulus), field("poissonRatio", &R::poissonRatio),
            field("mohsHardness", &R::mohsHardness), field("brinellHardness", &R::brinellHardness),
            field("vickersHardness", &R::vickersHardness), field("note", &R::note), field("createdAt", &R::createdAt),
            field("updatedAt", &R::updatedAt));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::HaldenLineTypeDTO>;
