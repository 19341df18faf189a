/*
 * Creates line types, keeps their mass fields in step and converts them to and from the keyed
 * form. The mass per charge comes from the molecule and charge degree when the structure is known,
 * and from the centre of the mass window when it is not. Decoding relies on that same rule to fill
 * in an absent mass, so it first has to read the molecule, the degree, the structure flag and the
 * window. A key added to encode needs its counterpart in decode, and has to be optional there if
 * older data without it should stay readable.
 */
#include "Chemistry/lines/LineType.hpp"

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "CustomUnits/units/Measurement+Coding.hpp"

namespace Chemistry {

// createdOn starts out as ChemistryInfo::id(); decode replaces it when the data names another
// origin.
LineType::LineType(std::optional<Support::UUID> id) : uuid(id.value_or(Support::UUID())), createdOn(ChemistryInfo::id()) {}

// The mass is assigned before the centre because an empty window is seeded from it. The outer
// bounds do not move: {21.5, 22, 22.5} set to 22.2 becomes {21.5, 22.2, 22.5}, and adjustMassRange
// is what fits them to a margin.
void LineType::setMass(double value) {
    mass = value;
    storedMass = value;
    setMassRangeCentre(value);
}

// A molecule of mass 40 gives 40 for degree 1 and 20 for degree 2. The degree has to be at least
// 1, since 0 would divide by zero. The sign of the charge plays no part.
double LineType::massPerCharge() const {
    if (!unknownStructure) {
        const double moleculeMass = molecule.mass();
        return degreeOfIonisation == 1 ? moleculeMass : moleculeMass / double(degreeOfIonisation);
    }
    return massRange.size() == 3 ? massRange[1] : 0.0;
}

// Returns nothing for an unknown structure, so callers can tell "no molecule" from an abundance of
// 0.
std::optional<double> LineType::moleculeAbundance() const {
    if (unknownStructure) return std::nullopt;
    return molecule.abundance;
}

// Mass and abundance are written although they can be derived, because both are plain fields that
// may have been set to something else. storedMass is not written, so it does not survive a round
// trip.
void LineType::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid);
    c.encode("createdOn", createdOn);
    c.encode("molecule", molecule);
    c.encode("moleculeCategory", moleculeCategory);
    c.encode("descriptiveName", descriptiveName);
    c.encodeOrNil("alternatives", alternatives);
    c.encode("iuapacName", iuapacName);
    c.encode("pubChem", pubChem);
    c.encodeOrNil("smiles", smiles);
    c.encodeOrNil("inChI", inChI);
    c.encode("shortName", shortName);
    c.encode("note", note);
    c.encode("source", source);
    c.encode("ionType", ionType);
    c.encode("degreeOfIonisation", degreeOfIonisation);
    c.encodeOrNil("clusterIon", clusterIon);
    c.encode("unknownStructure", unknownStructure);
    c.encode("mass", mass);
    c.encode("massRange", massRange);
    c.encode("isotopologue", isotopologue);
    c.encodeOrNil("isMainIsotopologue", isMainIsotopologue);
    c.encodeOrNil("mainIsotopologue", mainIsotopologue);
    c.encode("abundance", abundance);
    c.encode("meltingPoint", meltingPoint);
    c.encode("boilingPoint", boilingPoint);
    c.encode("heatCapacity", heatCapacity);
    c.encode("resistivity", resistivity);
    c.encode("susceptibility", susceptibility);
    c.encode("magneticOrdering", magneticOrdering);
    c.encode("density", density);
    c.encode("speedOfSound", speedOfSound);
    c.encode("youngModulus", youngModulus);
    c.encode("bulkModulus", bulkModulus);
    c.encode("shearModulus", shearModulus);
    c.encode("poissonRatio", poissonRatio);
    c.encode("mohsHardness", mohsHardness);
    c.encodeOrNil("brinellHardness", brinellHardness);
    c.encodeOrNil("vickersHardness", vickersHardness);
    c.encode("cristalStructure", cristalStructure);
    c.encode("weight", weight);
    c.encode("canTrigger", canTrigger);
    c.encode("descriptiveString", descriptiveString);
    c.encode("privateAccess", privateAccess);
    c.encode("isDefault", isDefault);
}

LineType LineType::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // Data without a uuid gets a new identifier on each reading, so decoding it twice gives two
    // line types that a look-up by uuid treats as different.
    LineType t(c.decodeIfPresent<Support::UUID>("uuid"));
    c.decodeIfPresent("createdOn", t.createdOn);
    c.decode("molecule", t.molecule);
    t.alternatives = c.decodeIfPresent<std::vector<Molecule>>("alternatives");
    c.decode("descriptiveName", t.descriptiveName);
    c.decodeIfPresent("moleculeCategory", t.moleculeCategory);
    t.clusterIon = c.decodeIfPresent<ClusterIon>("clusterIon");
    c.decode("unknownStructure", t.unknownStructure);
    // Held in a local until the end: the fallback needs the charge degree, which is read further
    // down. The abundance is held back in the same way.
    const auto mass = c.decodeIfPresent<double>("mass");
    c.decode("massRange", t.massRange);
    const auto abundance = c.decodeIfPresent<double>("abundance");
    c.decode("isotopologue", t.isotopologue);
    t.mainIsotopologue = c.decodeIfPresent<Support::UUID>("mainIsotopologue");
    t.isMainIsotopologue = c.decodeIfPresent<bool>("isMainIsotopologue");
    c.decode("degreeOfIonisation", t.degreeOfIonisation);
    c.decode("weight", t.weight);
    c.decode("canTrigger", t.canTrigger);
    c.decode("descriptiveString", t.descriptiveString);
    c.decode("iuapacName", t.iuapacName);
    c.decode("shortName", t.shortName);
    c.decode("note", t.note);
    c.decode("source", t.source);
    c.decode("ionType", t.ionType);
    c.decode("pubChem", t.pubChem);
    t.smiles = c.decodeIfPresent<std::string>("smiles");
    t.inChI = c.decodeIfPresent<std::string>("inChI");
    // A material value that is absent keeps the zero and unit of the default line type.
    c.decodeIfPresent("meltingPoint", t.meltingPoint);
    c.decodeIfPresent("boilingPoint", t.boilingPoint);
    c.decodeIfPresent("heatCapacity", t.heatCapacity);
    c.decodeIfPresent("resistivity", t.resistivity);
    c.decodeIfPresent("susceptibility", t.susceptibility);
    c.decode("magneticOrdering", t.magneticOrdering);
    c.decodeIfPresent("density", t.density);
    c.decodeIfPresent("speedOfSound", t.speedOfSound);
    c.decodeIfPresent("youngModulus", t.youngModulus);
    c.decodeIfPresent("bulkModulus", t.bulkModulus);
    c.decodeIfPresent("shearModulus", t.shearModulus);
    c.decodeIfPresent("poissonRatio", t.poissonRatio);
    c.decodeIfPresent("mohsHardness", t.mohsHardness);
    t.brinellHardness = c.decodeIfPresent<std::vector<M<CustomUnits::UnitPressure>>>("brinellHardness");
    t.vickersHardness = c.decodeIfPresent<std::vector<M<CustomUnits::UnitPressure>>>("vickersHardness");
    c.decode("cristalStructure", t.cristalStructure);
    c.decodeIfPresent("privateAccess", t.privateAccess);
    c.decodeIfPresent("isDefault", t.isDefault);
    // A stored mass wins over the derived one. For an unknown structure without a stored mass, the
    // window {99.5, 100, 100.5} gives 100, and a window without exactly three values gives 0.
    t.mass = mass ? *mass : t.massPerCharge();
    // The molecule's abundance means nothing for an unknown structure, so 0 is used there.
    t.abundance = abundance ? *abundance : (t.unknownStructure ? 0.0 : t.molecule.abundance);
    // Later writes to a bound or the centre need three positions, as setMassRangeValue ignores
    // missing ones. A short window is replaced whole, so {22.99} becomes {0, 0, 0}, without
    // changing the mass set above.
    if (t.massRange.size() < 3) t.massRange = {0, 0, 0};
    return t;
}

} // namespace Chemistry
