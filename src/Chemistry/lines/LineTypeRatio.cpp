/*
 * Builds, codes and looks up pairs of line types, one over the other. A pair comes from two
 * formula texts, a shared constant or a keyed container, and carries an identifier by which the
 * free functions at the end find or replace it. An abundance ratio is given just for pairs that
 * first pass the isotope test.
 */
#include "Chemistry/lines/LineTypeRatio.hpp"

namespace Chemistry {

namespace {

LineType fromFormula(std::string_view text) {
    const auto [atoms, degree] = Molecule::parseDescriptiveString(text);
    Molecule molecule(std::nullopt, atoms ? *atoms : AtomList{}, 1.0, 1, std::string(text));
    // The abundance is computed from the constructed molecule, so it is set afterwards, but before
    // the molecule is moved into the line type.
    molecule.abundance = molecule.isotopologueAbundance(false, 0);
    return LineType::fromMolecule(std::move(molecule), Support::IonType::cation, std::nullopt, std::nullopt,
                                  std::nullopt, 0.5);
}

ElementRef singleElement(const LineType& t) {
    // Null stands for anything but one lone atom; front() relies on this size test.
    if (t.molecule.atoms.size() != 1 || t.molecule.multiplicity != 1) return nullptr;
    return t.molecule.atoms.front()->element();
}

} // namespace

LineTypeRatio LineTypeRatio::fromFormulas(std::string_view upperFormula, std::string_view lowerFormula) {
    return {Support::UUID(), fromFormula(upperFormula), fromFormula(lowerFormula)};
}

const LineTypeRatio& LineTypeRatio::sodiumPotassium() {
    // Built on the first call and then shared, so its identifier stays the same for the whole run.
    static const LineTypeRatio ratio{Support::UUID(), LineType::sodium23(), LineType::potassium39()};
    return ratio;
}

const LineTypeRatio& LineTypeRatio::carbonOxygen() {
    static const LineTypeRatio ratio{Support::UUID(), LineType::carbon12(), LineType::oxygen16()};
    return ratio;
}

bool LineTypeRatio::isIsotopeRatio() const {
    const auto a = singleElement(upper);
    if (!a) return false;
    const auto b = singleElement(lower);
    // Atomic numbers are compared, not masses: carbon-12 over carbon-13 passes, carbon over oxygen
    // does not.
    return b && a->atomicNumber == b->atomicNumber;
}

std::optional<double> LineTypeRatio::abundanceRatio() const {
    if (!isIsotopeRatio()) return std::nullopt;
    return upper.abundance / lower.abundance;
}

void LineTypeRatio::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("upper", upper);
    c.encode("lower", lower);
    c.encode("id", id);
}

LineTypeRatio LineTypeRatio::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto id = c.decodeIfPresent<Support::UUID>("id");
    auto upper = c.decode<LineType>("upper");
    auto lower = c.decode<LineType>("lower");
    return {id.value_or(Support::UUID()), std::move(upper), std::move(lower)};
}

Support::AttributedText LineTypeRatio::attributedDescription(const Support::AttributedText::Color& color,
                                                             double fontSize) const {
    Support::AttributedText text = upper.attributedFormula(color, fontSize);
    text += Support::plainAttributedText("/", color, fontSize);
    text += lower.attributedFormula(color, fontSize);
    return text;
}

const LineTypeRatio* firstRatio(const std::vector<LineTypeRatio>& ratios, const std::optional<Support::UUID>& id) {
    if (!id) return nullptr;
    // The result points into the caller's vector and is lost when that vector reallocates.
    for (const auto& ratio : ratios)
        if (ratio.id == *id) return &ratio;
    return nullptr;
}

void replaceRatio(std::vector<LineTypeRatio>& ratios, const std::optional<Support::UUID>& id,
                  const std::optional<LineTypeRatio>& value) {
    if (!id || !value) return;
    for (auto& ratio : ratios) {
        if (ratio.id == *id) {
            // The identifier is overwritten too, so a value with another id makes this entry
            // unreachable by the old one.
            ratio = *value;
            return;
        }
    }
}

} // namespace Chemistry
