#pragma once
// Two line types as the numerator (`upper`) and denominator (`lower`) of an
// intensity ratio, with an identity of its own. Keyed form: "upper",
// "lower" (line types, required) and "id" (a fresh one when missing).
//
// Equal by `id`, or by the two line types' identifiers, while hashed by the
// line types' identifiers alone: containers key ratios by `id`.

#include <optional>
#include <string>
#include <vector>

#include "Chemistry/lines/LineType.hpp"

namespace Chemistry {

struct LineTypeRatio {
    Support::UUID id;
    LineType upper = LineType::sodium23();
    LineType lower = LineType::potassium39();

    // Each side built from a formula text (a text without atoms gives an unknown structure).
    static LineTypeRatio fromFormulas(std::string_view upperFormula, std::string_view lowerFormula);
    static const LineTypeRatio& sodiumPotassium();
    static const LineTypeRatio& carbonOxygen();

    // "<upper formula>/<lower formula>"
    std::string description() const { return upper.formula() + "/" + lower.formula(); }
    // The styled formulas of both sides around a plain "/".
    Support::AttributedText attributedDescription(const Support::AttributedText::Color& color, double fontSize) const;
    // Both sides single atoms (multiplicity 1) of one element.
    bool isIsotopeRatio() const;
    // upper.abundance / lower.abundance for an isotope ratio (IEEE division).
    std::optional<double> abundanceRatio() const;

    friend bool operator==(const LineTypeRatio& a, const LineTypeRatio& b) {
        return a.id == b.id || (a.lower.uuid == b.lower.uuid && a.upper.uuid == b.upper.uuid);
    }

    void encode(Support::Encoder& encoder) const;
    static LineTypeRatio decode(const Support::Decoder& decoder);
};

// The first ratio with that identifier; replacing it in place (never appending).
const LineTypeRatio* firstRatio(const std::vector<LineTypeRatio>& ratios, const std::optional<Support::UUID>& id);
void replaceRatio(std::vector<LineTypeRatio>& ratios, const std::optional<Support::UUID>& id,
                  const std::optional<LineTypeRatio>& value);

} // namespace Chemistry
