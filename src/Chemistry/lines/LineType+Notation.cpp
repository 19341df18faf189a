// The formula texts of a line type, and the recomputation of its abundance,
// mass, mass window and material properties when its molecule changes.
#include "Chemistry/lines/LineType.hpp"

namespace Chemistry {

namespace {
// A sign takes several bytes in UTF-8, so it is appended as text and not as a repeated character.
// A count of zero or less gives an empty text.
std::string repeated(std::string_view sign, int64_t count) {
    std::string text;
    for (int64_t i = 0; i < count; ++i) text += sign;
    return text;
}
} // namespace

// Degree 2 gives "⁺⁺" for a cation and "⁻⁻" for any other ion type.
std::string LineType::chargeSigns() const {
    return repeated(ionType == Support::IonType::cation ? "⁺" : "⁻", degreeOfIonisation);
}

std::string LineType::chargeSuperscript() const { return degreeOfIonisation == 1 ? "" : chargeSigns(); }

// A single charge does not show here, so Na⁺ reads as plain Na while a doubly charged calcium ends
// in "⁺⁺". Code that compares these texts has to compare ionType separately, as operator== does.
std::string LineType::formula() const {
    if (unknownStructure) return descriptiveString;
    return molecule.formulaString() + chargeSuperscript();
}

// Passes no mass and no reset: a readable text keeps a compound's names and properties, whereas an
// unreadable one clears them and leaves the mass window alone.
void LineType::setFormula(std::string text) {
    descriptiveString = std::move(text);
    applyDescriptiveString(false, std::nullopt, 0.5);
}

std::string LineType::formulaIDL() const {
    if (unknownStructure) return descriptiveString;
    return molecule.formulaStringIDL() + chargeSuperscript();
}

// Unlike formula(), this shows the sign for a single charge too.
std::string LineType::formulaWithCharge() const {
    return (unknownStructure ? descriptiveString : molecule.formulaString()) + chargeSigns();
}

std::string LineType::elementalFormula() const {
    if (unknownStructure) return descriptiveString;
    return molecule.formulaStringWithoutIsotopes() + chargeSuperscript();
}

std::string LineType::atomicFormula() const {
    if (unknownStructure) return descriptiveString;
    auto plain = molecule.withoutIsotopes();
    // Atoms of one element merge whatever mass number they carried.
    for (const auto& atom : plain.atoms)
        atom->setMassNumberValue(0);
    // Uses chargeSigns, so a singly charged ion keeps its sign here, in contrast to
    // elementalFormula.
    return plain.merged().formulaString() + chargeSigns();
}

Support::AttributedText LineType::attributedFormula(const Support::AttributedText::Color& color,
                                                    double fontSize) const {
    if (unknownStructure) return Support::plainAttributedText(descriptiveString, color, fontSize);
    return molecule.attributedString(color, fontSize);
}

// An empty window is first seeded around the current mass, so mass 23 becomes {22.5, 23, 23.5}
// before the one value is written. A position beyond the end of a shorter window is ignored.
void LineType::setMassRangeValue(size_t position, double value) {
    if (massRange.empty()) massRange = {mass - 0.5, mass, mass + 0.5};
    if (position < massRange.size()) massRange[position] = value;
}

// Molecule, charge degree and unknownStructure have to be set before this call, because
// massPerCharge reads them. Only the window's centre moves, so callers follow with adjustMassRange
// to bring the bounds along.
void LineType::updateMassAndProperties(bool reset, double minimumAbundance) {
    if (reset) moleculeCategory = MoleculeCategory::undefined;
    const double x = molecule.isotopologueAbundance(false, minimumAbundance);
    molecule.abundance = x;
    abundance = x;
    const double m = massPerCharge();
    mass = m;
    storedMass = m;
    setMassRangeCentre(m);
    // Compounds and unknown structures have no single element to take values from: their names and
    // properties stay unless a reset is asked for. A single atom has them overwritten either way.
    if (unknownStructure || molecule.atoms.size() != 1) {
        if (reset) resetProperties();
        return;
    }
    const ElementRef e = molecule.atoms.front()->element();
    descriptiveName = e ? e->name : "";
    iuapacName = descriptiveName;
    shortName.clear();
    pubChem.clear();
    smiles.reset();
    inChI.reset();
    // A default line type supplies zero values in the default units, so a property the element
    // lacks does not keep the previous substance's value.
    const LineType zero;
    const auto take = [](auto& field, const auto& value, const auto& fallback) { field = value ? *value : fallback; };
    take(density, e ? e->density : std::nullopt, zero.density);
    take(meltingPoint, e ? e->meltingPoint : std::nullopt, zero.meltingPoint);
    take(boilingPoint, e ? e->boilingPoint : std::nullopt, zero.boilingPoint);
    take(heatCapacity, e ? e->heatCapacity : std::nullopt, zero.heatCapacity);
    take(speedOfSound, e ? e->speedOfSound : std::nullopt, zero.speedOfSound);
    take(youngModulus, e ? e->youngModulus : std::nullopt, zero.youngModulus);
    take(bulkModulus, e ? e->bulkModulus : std::nullopt, zero.bulkModulus);
    take(shearModulus, e ? e->shearModulus : std::nullopt, zero.shearModulus);
    take(poissonRatio, e ? e->poissonRatio : std::nullopt, zero.poissonRatio);
    take(mohsHardness, e ? e->mohsHardness : std::nullopt, zero.mohsHardness);
    // These two are optional themselves, so an absent hardness list stays absent and needs no
    // fallback.
    brinellHardness = e ? e->brinellHardness : std::nullopt;
    vickersHardness = e ? e->vickersHardness : std::nullopt;
    take(resistivity, e ? e->resistivity : std::nullopt, zero.resistivity);
    take(susceptibility, e ? e->susceptibility : std::nullopt, zero.susceptibility);
    magneticOrdering = e && e->magneticOrdering ? *e->magneticOrdering : MagneticOrdering::undefined;
    cristalStructure = e && e->crystalStructure ? *e->crystalStructure : CrystalStructure::undefined;
}

void LineType::resetProperties() {
    descriptiveName.clear();
    iuapacName.clear();
    shortName.clear();
    pubChem.clear();
    smiles.reset();
    inChI.reset();
    // Only the numbers are zeroed; each measurement keeps its unit.
    for (auto* measurement : {&density.value, &meltingPoint.value, &boilingPoint.value, &heatCapacity.value,
                              &speedOfSound.value, &youngModulus.value, &bulkModulus.value, &shearModulus.value,
                              &poissonRatio.value, &mohsHardness.value, &resistivity.value, &susceptibility.value})
        *measurement = 0;
    brinellHardness.reset();
    vickersHardness.reset();
    magneticOrdering = MagneticOrdering::undefined;
    cristalStructure = CrystalStructure::undefined;
}

// Bounds already between the mass and the margin are kept, so a narrower window survives. With
// mass 23, margin 0.5 and window {22, 23, 23.2}, the lower bound becomes 22.5 and the upper stays
// at 23.2. A window of {0, 23, 0} becomes {22.5, 23, 23.5}.
void LineType::adjustMassRange(double margin) {
    if (massRange.size() < 3) {
        massRange = {mass - margin, mass, mass + margin};
        return;
    }
    const double lo = mass - margin, hi = mass + margin;
    const double centre = massRangeCentre(), lower = massRangeLower(), upper = massRangeUpper();
    if (centre < lo || centre > hi) massRange[1] = mass;
    if (lower < lo || lower > mass) massRange[0] = lo;
    if (upper < mass || upper > hi) massRange[2] = hi;
}

// Reads the descriptive string into a molecule and charge degree. If that yields atoms the
// structure is known and everything is recomputed; otherwise the text itself stands for the
// species.
void LineType::applyDescriptiveString(bool reset, std::optional<double> givenMass, double margin) {
    auto [atoms, degree] = Molecule::parseDescriptiveString(descriptiveString);
    Molecule parsed(std::nullopt, atoms ? *atoms : AtomList{}, 1.0, 1, descriptiveString);
    parsed.abundance = parsed.isotopologueAbundance(false, 0);
    if (!parsed.atoms.empty()) {
        unknownStructure = false;
        if (!(parsed == molecule)) molecule = parsed;
        // The degree has to be in place before the update, which divides the molecule's mass by
        // it.
        degreeOfIonisation = degree;
        updateMassAndProperties(reset, 0);
        adjustMassRange(margin);
        return;
    }
    unknownStructure = true;
    // For an unknown structure massPerCharge reads the window's centre, so the given mass is
    // placed there. Without one the existing window stays. Names and properties are then cleared
    // whatever reset says.
    if (givenMass) massRange = {*givenMass - margin, *givenMass, *givenMass + margin};
    resetProperties();
}

// An empty list clears names and properties but leaves molecule, mass and window untouched.
void LineType::setAtoms(const AtomList& atoms, bool reset, double margin) {
    if (atoms.empty()) {
        resetProperties();
        return;
    }
    unknownStructure = false;
    if (atoms.size() == 1 && atoms.front()->type() == AtomType::unknown) descriptiveString = atoms.front()->string();
    molecule.atoms = atoms;
    molecule.abundance = molecule.isotopologueAbundance(false, 0);
    updateMassAndProperties(reset, 0);
    adjustMassRange(margin);
}

// The molecule text has to yield atoms, otherwise there is no line type; the other keys fall back
// to weight 0, degree 1 and cation. The charge comes from the entry's own keys, and the degree
// parsed from the text is not used.
std::optional<LineType> LineType::fromDefaultLibraryEntry(const Support::CodingValue::Dictionary& entry,
                                                          double massMargin) {
    using Kind = Support::CodingValue::Kind;
    if (entry.empty()) return std::nullopt;
    const auto* text = entry.find("molecule");
    if (!text || text->kind() != Kind::string) return std::nullopt;
    auto [atoms, degree] = Molecule::parseDescriptiveString(text->string());
    Molecule molecule(std::nullopt, atoms ? *atoms : AtomList{}, 1.0, 1, text->string());
    molecule.abundance = molecule.isotopologueAbundance(false, 0);
    if (molecule.atoms.empty()) return std::nullopt;
    LineType t;
    t.molecule = std::move(molecule);
    t.updateMassAndProperties(false, 0);
    t.adjustMassRange(0.5);
    t.ionType = Support::IonType::cation;
    t.updateMassAndProperties(false, 0);
    const auto* weight = entry.find("weight");
    t.weight = weight && weight->isNumber() ? weight->numberAsDouble() : 0.0;
    const auto* ionisation = entry.find("ionisationDegree");
    t.degreeOfIonisation = ionisation && ionisation->kind() == Kind::integer ? ionisation->integer() : 1;
    const auto* polarity = entry.find("polarity");
    const std::string sign = polarity && polarity->kind() == Kind::string ? polarity->string() : "cation";
    // A polarity text other than "cation" makes an anion.
    t.ionType = sign == "cation" ? Support::IonType::cation : Support::IonType::anion;
    // The mass is recomputed now that the degree is known: a molecule of mass 40 with degree 2
    // moves to 20. The next call then pulls the bounds, still placed around 40, to the new mass.
    t.updateMassAndProperties(false, 0);
    t.adjustMassRange(massMargin);
    return t;
}

} // namespace Chemistry
