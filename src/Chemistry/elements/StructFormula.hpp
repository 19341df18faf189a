#pragma once
// The tree form of a formula in the descriptive-string notation: element
// entries (a symbol with its count and, where given, its isotope) as leaves,
// compounds (ordered member lists) as inner nodes, a parenthesised group as a
// member holding the formula read from the group's text. Line types and
// spectral lines build one from a formula text with the isotope of a line,
// then take its atom list and its descriptive string. The readers never
// throw: problems are logged and give no tree.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/elements/Atom.hpp"

namespace Chemistry {

class StructFormula;
using StructFormulaRef = std::shared_ptr<StructFormula>;

class StructFormula {
public:
    int64_t factor = 1;
    std::optional<std::string> symbol;
    std::optional<int64_t> neutronNumber = 0;
    std::optional<int64_t> atomicNumber = 0;
    std::optional<std::vector<StructFormulaRef>> compounds;
    bool isotopologue = false;

    // A blank entry (written "?").
    StructFormula() = default;
    static StructFormulaRef make() { return std::make_shared<StructFormula>(); }
    // An element entry, marked with the flag where it names an isotope.
    static StructFormulaRef entry(std::string symbol, int64_t factor, int64_t atomicNumber, int64_t neutronNumber,
                                  bool isotopologue);
    // A compound over the members, the flag applied to its entries.
    static StructFormulaRef compound(int64_t factor, std::vector<StructFormulaRef> compounds, bool isotopologue);

    // Rebuilds this node from a descriptive string; an entry that names no
    // isotope takes `neutronNumber` and `atomicNumber` when neutronNumber >= 1.
    void build(std::string_view text, int64_t atomicNumber, int64_t neutronNumber, bool isotopologue,
               int64_t& degreeOfIonisation);
    void build(const AtomList& atoms);
    void build(const std::vector<std::string>& symbols, const std::vector<uint8_t>& atomicNumbers,
               const std::vector<uint8_t>& neutronNumbers, const std::vector<uint8_t>& factors, bool isotopologue);

    static StructFormulaRef descriptiveString2strcuturalFormula(std::string_view text, int64_t& degreeOfIonisation);
    static StructFormulaRef atoms2structuralFormula(const AtomList& atoms);

    void setIsotopologue(bool flag);
    int64_t a() const;
    AtomList atoms() const;
    std::string descriptiveString() const;
    std::string displayString() const;
    bool isElement() const { return !compounds.has_value(); }
    bool isCompound() const { return compounds.has_value(); }
};

} // namespace Chemistry
