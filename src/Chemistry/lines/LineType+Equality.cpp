// When two line types stand for the same spectral line, and the accessors
// derived from a line type's molecule and cluster membership.
#include <cmath>

#include "Chemistry/lines/LineType.hpp"

namespace Chemistry {

namespace {

// Two absent cluster ions match, one absent against one present does not. Of two present ions only
// the length counts, so equal lengths match even when their cluster types differ.
bool sameClusterState(const std::optional<ClusterIon>& a, const std::optional<ClusterIon>& b) {
    if (!a || !b) return !a && !b;
    return a->length == b->length;
}

template <typename T>
bool sameList(const std::optional<std::vector<T>>& a, const std::optional<std::vector<T>>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

bool listsFormula(const std::vector<Molecule>& alternatives, const std::string& formula) {
    for (const auto& m : alternatives)
        if (m.formulaString() == formula) return true;
    return false;
}

// Tells whether alternatives tie two differently written line types together. With a list on one
// side, the other side's formula has to be in it; with lists on both, b's formula in a's list or
// one shared entry is enough, so {CO, N₂} and {N₂, C₂H₄} link through N₂. Without any list there
// is no link.
bool alternativesLink(const LineType& a, const LineType& b, const std::string& fa, const std::string& fb) {
    if (!a.alternatives && !b.alternatives) return false;
    if (a.alternatives && !b.alternatives) return listsFormula(*a.alternatives, fb);
    if (!a.alternatives) return listsFormula(*b.alternatives, fa);
    if (listsFormula(*a.alternatives, fb)) return true;
    for (const auto& m : *a.alternatives)
        if (listsFormula(*b.alternatives, m.formulaString())) return true;
    return false;
}

} // namespace

// Charge, category, cluster state and descriptive text have to agree first. After that there are
// two ways to be equal: the same formula, which skips mass, names and material values, or
// agreement in the fields compared below plus a link through the alternatives.
bool operator==(const LineType& a, const LineType& b) {
    if (a.ionType != b.ionType || a.degreeOfIonisation != b.degreeOfIonisation ||
        a.moleculeCategory != b.moleculeCategory)
        return false;
    if (!sameClusterState(a.clusterIon, b.clusterIon)) return false;
    if (a.descriptiveString != b.descriptiveString || a.unknownStructure != b.unknownStructure) return false;
    const std::string fa = a.formula(), fb = b.formula();
    // "Copy" in either short name switches the formula shortcut off, so such a pair goes through
    // the full comparison even when its formulas agree.
    const bool copy = a.shortName.find("Copy") != std::string::npos || b.shortName.find("Copy") != std::string::npos;
    if (fa == fb && !copy) return true;
    // The negated form also rejects a NaN mass, for which every comparison is false. Masses 28.01
    // and 28.11 pass, 28.0 and 28.3 do not.
    if (!(std::fabs(a.mass - b.mass) <= 0.2)) return false;
    if (a.descriptiveName != b.descriptiveName || a.shortName != b.shortName || a.displayName() != b.displayName())
        return false;
    if (a.iuapacName != b.iuapacName || a.pubChem != b.pubChem || a.smiles != b.smiles || a.inChI != b.inChI ||
        a.note != b.note || a.source != b.source || a.canTrigger != b.canTrigger)
        return false;
    if (!(a.meltingPoint == b.meltingPoint) || !(a.boilingPoint == b.boilingPoint) ||
        !(a.heatCapacity == b.heatCapacity) || !(a.resistivity == b.resistivity) ||
        !(a.susceptibility == b.susceptibility) || a.magneticOrdering != b.magneticOrdering ||
        !(a.density == b.density) || !(a.speedOfSound == b.speedOfSound) || !(a.youngModulus == b.youngModulus) ||
        !(a.bulkModulus == b.bulkModulus) || !(a.shearModulus == b.shearModulus) ||
        !(a.poissonRatio == b.poissonRatio) || !(a.mohsHardness == b.mohsHardness))
        return false;
    if (!sameList(a.brinellHardness, b.brinellHardness) || !sameList(a.vickersHardness, b.vickersHardness)) return false;
    if (a.cristalStructure != b.cristalStructure || a.privateAccess != b.privateAccess || a.isDefault != b.isDefault)
        return false;
    return alternativesLink(a, b, fa, fb);
}

bool LineType::isCompound() const { return unknownStructure || molecule.atoms.size() > 1; }

// Switching on twice keeps the length and cluster type already set; switching off drops both.
void LineType::setIsCluster(bool on) {
    if (!on)
        clusterIon.reset();
    else if (!clusterIon)
        clusterIon = ClusterIon();
}

void LineType::setClusterLength(int64_t length) {
    if (clusterIon) clusterIon->length = length;
}

int64_t LineType::atomCount() const { return unknownStructure ? 0 : molecule.numberOfAtoms(); }

// Several atom entries have no single mass number, so 0 stands for none. Unlike element(), this
// and the next two accessors do not look at unknownStructure.
int64_t LineType::massNumber() const { return molecule.atoms.size() == 1 ? molecule.atoms.front()->massNumber() : 0; }
int64_t LineType::neutronNumber() const {
    return molecule.atoms.size() == 1 ? molecule.atoms.front()->neutronNumber() : 0;
}
int64_t LineType::atomicNumber() const {
    return molecule.atoms.size() == 1 ? molecule.atoms.front()->atomicNumber() : 0;
}
ElementRef LineType::element() const { return isSingleAtom() ? molecule.atoms.front()->element() : nullptr; }

} // namespace Chemistry
