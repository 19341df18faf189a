/*
 * Keeps the fixed data of the molecule categories in one table, a row per enumerator, and answers
 * look-ups from it: by category through direct indexing, by name or index through a scan. The
 * colour names in the table become Color values and then drawable colours for the default maps.
 * Apart from these defaults there is one process-wide colour map behind a mutex. It starts empty
 * and is replaced as a whole by setColors; until then color gives the label colour for every
 * category.
 */
#include "Chemistry/elements/MoleculeCategory.hpp"

#include <algorithm>
#include <mutex>

namespace Chemistry {

namespace {

using E = MoleculeCategory;

// The views point at string literals, so what name() hands out stays valid for the whole run. The
// colour is kept as text and resolved only when defaultColorTable runs.
struct Row {
    std::string_view name;
    // Place in the order of presentation, which is neither the row's position nor the stored raw
    // value: cluster is row 1, has index 4 and raw value 21.
    int64_t index;
    std::string_view color;
};

// In case order.
constexpr std::array<Row, 26> rows{{
    {"undefined", 0, "macOsLabelColor"},
    {"cluster", 4, "periwinkleCrayola"},
    {"waterCluster", 8, "skyBlueCrayola"},
    {"heavyWaterCluster", 11, "indigoCrayola"},
    {"saltWaterClusterr", 9, "blueCrayola"},
    {"organicWaterCluster", 10, "purpleHeartCrayola"},
    {"metalWaterCluster", 12, "wildBlueYonderCrayola"},
    {"organicCluster", 13, "scarletCrayola"},
    {"heavyOrganicCluster", 14, "maroonCrayola"},
    {"hydrogenCluster", 6, "aquamarineCrayola"},
    {"carbonCluster", 7, "grayCrayola"},
    {"metalCluster", 5, "silverCrayola"},
    {"ammoniaCluster", 15, "grannySmithAppleCrayola"},
    {"heavyAmmoniaCluster", 16, "fernCrayola"},
    {"carboxylicAcid", 17, "rawSiennaCrayola"},
    {"aminoAcid", 18, "redOrangeCrayola"},
    {"aminoAcidFragment", 19, "sunsetOrangeCrayola"},
    {"fattyAcid", 20, "redVioletCrayola"},
    {"fattyAcidFragment", 21, "violetRedCrayola"},
    {"metal", 1, "fernCrayola"},
    {"metalOxide", 2, "pineGreenCrayola"},
    {"alkaliMetal", 3, "yellowGreenCrayola"},
    {"hydrocarbon", 22, "yellowOrangeCrayola"},
    {"pah", 23, "bananaManiaCrayola"},
    {"peptide", 24, "sunsetOrangeCrayola"},
    {"functionalGroup", 25, "yellowCrayola"},
}};

// The enumerator's position is the subscript, so the rows must follow the declaration order of
// MoleculeCategory, and a new enumerator needs its row at the same place. The value must be one of
// the 26 enumerators, as no range check follows.
const Row& row(E value) { return rows[size_t(value)]; }

// Code that reads or writes the map has to hold the mutex beside it.
struct SharedColors {
    std::mutex mutex;
    std::map<MoleculeCategory, PlatformColor> colors;
};
// A function-local static is created on first use, and only once even when several threads arrive
// together, so it does not depend on the start-up order of other globals.
SharedColors& sharedColors() {
    static SharedColors shared;
    return shared;
}

} // namespace

PlatformColor labelColor() { return Colours::Color(Colours::ColorCase::macOsLabelColor).platformColor(); }

std::string_view MoleculeCategoryInfo::name(E value) { return row(value).name; }

// Compares the whole text, case included: "pah" gives the category at position 23, "PAH" gives
// nothing. E(i) reverses the cast in row and relies on the same row order.
std::optional<E> MoleculeCategoryInfo::fromName(std::string_view name) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return E(i);
    return std::nullopt;
}

int64_t MoleculeCategoryInfo::index(E value) { return row(value).index; }

// Expects the presentation index, not the raw value: 1 gives metal here, while raw value 1 is
// waterCluster. The indices run from 0 to 25 without duplicates, so at most one row matches.
std::optional<E> MoleculeCategoryInfo::fromIndex(int64_t index) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].index == index) return E(i);
    return std::nullopt;
}

// Seven categories have a text. The others, the cluster and fragment categories among them, reach
// the default and give an empty view, which callers have to expect.
std::string_view MoleculeCategoryInfo::helpText(E value) {
    switch (value) {
    case E::carboxylicAcid:
        return "A carboxylic acid is an organic compound that contains a carboxyl group (C(=O)OH). The general "
               "formula is R–COOH, R being the rest of the molecule, an alkyl, alkenyl or aryl group or a hydrogen "
               "atom. Carboxylic acids are Brønsted–Lowry acids: they give up the proton of the hydroxyl group and "
               "form carboxylate anions. They are polar, form hydrogen bonds with each other and commonly exist as "
               "dimers in non-polar media. Formic acid (HCOOH), acetic acid (CH3COOH) and the fatty acids are "
               "well-known members. In impact spectra they appear as the molecular ion, as fragments after the loss "
               "of OH, H2O or CO2, and in clusters with water and cations.";
    case E::aminoAcid:
        return "Amino acids are organic compounds that contain amine (-NH2) and carboxyl (-COOH) functional groups,"
               "along with a side chain (R group) specific to each amino acid. The key elements of an amino acid are "
               "carbon, hydrogen, oxygen and nitrogen, although other elements are found in the side chains of "
               "certain amino acids. The α-amino acids, in which the amine and the carboxyl group are bound to the "
               "same carbon atom, are the building blocks of proteins; twenty of them are encoded by the genetic "
               "code. Glycine, the simplest, has a hydrogen atom as its side chain. Amino acids have been found in "
               "meteorites and are a target of the search for prebiotic chemistry on icy moons.";
    case E::fattyAcid:
        return "A fatty acid is a carboxylic acid with a long aliphatic chain, which is either saturated or "
               "unsaturated. Most naturally occurring fatty acids have an unbranched chain of an even number of "
               "carbon atoms, from 4 to 28. Fatty acids are a major component of the lipids in living organisms, "
               "where they form triglycerides and phospholipids. Palmitic and stearic acid are saturated; oleic acid "
               "carries one double bond.";
    case E::hydrocarbon:
        return "A hydrocarbon is an organic compound consisting entirely of hydrogen and carbon. Hydrocarbons are "
               "examples of group 14 hydrides. They are generally colourless and hydrophobic. Alkanes hold only "
               "single bonds, alkenes and alkynes double and triple bonds, and aromatic hydrocarbons rings of "
               "delocalised electrons. Methane, ethane and propane are gases at room temperature; longer chains are "
               "liquids and waxes. In impact spectra, hydrocarbons give series of lines spaced by the mass of CH2.";
    case E::pah:
        return "A polycyclic aromatic hydrocarbon (PAH) is a class of organic compounds that is composed of "
               "multiple aromatic rings. The simplest representatives are naphthalene, with two rings, and "
               "anthracene and phenanthrene, with three. PAHs are uncharged, non-polar molecules found in coal, tar "
               "and soot, and form in the incomplete combustion of organic matter. They are abundant in the "
               "interstellar medium, where they are thought to carry the unidentified infrared emission bands, and "
               "they have been found in meteorites, comets and interplanetary dust — evidence of an organic "
               "chemistry that predates the Solar System.";
    case E::peptide:
        return "Peptides are short chains of amino acids linked by peptide (amide) bonds. A chain of two amino "
               "acids is a dipeptide, of three a tripeptide; longer chains of up to about fifty units are "
               "oligopeptides and polypeptides, and still longer ones proteins. The peptide bond forms when the "
               "carboxyl group of one amino acid reacts with the amine group of another and releases a molecule of "
               "water. Peptides occur in every living organism as hormones, neurotransmitters and antibiotics. In "
               "mass spectra they break along the backbone into series of fragment ions whose spacing tells the "
               "sequence of the amino acids.";
    case E::functionalGroup:
        return "In organic chemistry, functional groups are specific substituents or moieties within molecules that "
               "are responsible for the characteristic chemical reactions of those molecules. The same functional "
               "group undergoes the same or similar reactions regardless of the size of the molecule it is part of. "
               "Examples are the hydroxyl group (–OH) of alcohols, the carbonyl group (C=O) of aldehydes and "
               "ketones, the carboxyl group (–COOH) of acids, the amino group (–NH2) of amines and the nitrile "
               "group (–C≡N). Functional groups give molecules their polarity and their acidity or basicity, and "
               "decide how they fragment in a mass spectrometer: many fragment ions are a functional group that has "
               "split off the rest of the molecule.";
    default:
        return "";
    }
}

// undefined counts as hydrogen-free, just as it counts as a single species below. Because of the
// default, a category added to the enum answers false until it is listed here.
bool MoleculeCategoryInfo::isHydrogenFree(E value) {
    switch (value) {
    case E::undefined: case E::carbonCluster: case E::metalCluster: case E::metal: case E::metalOxide:
    case E::alkaliMetal:
        return true;
    default:
        return false;
    }
}

// False for the cluster ions, the two fragment categories and functionalGroup.
bool MoleculeCategoryInfo::isSingleSpecies(E value) {
    switch (value) {
    case E::undefined: case E::carboxylicAcid: case E::aminoAcid: case E::fattyAcid: case E::metal:
    case E::metalOxide: case E::alkaliMetal: case E::hydrocarbon: case E::pah: case E::peptide:
        return true;
    default:
        return false;
    }
}

std::vector<std::string_view> MoleculeCategoryInfo::sortedDescriptions() {
    auto cases = Support::allCases<E>();
    // Sorts the cases, not the texts, since the index belongs to the case. std::sort may swap
    // equal elements, which cannot show while the indices are distinct. The result begins with
    // undefined, metal, metalOxide, alkaliMetal and cluster.
    std::sort(cases.begin(), cases.end(), [](E a, E b) { return index(a) < index(b); });
    std::vector<std::string_view> texts;
    for (E value : cases) texts.push_back(Support::text(value));
    return texts;
}

std::map<E, Colours::Color> MoleculeCategoryInfo::defaultColorTable() {
    std::map<E, Colours::Color> table;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A colour name that is not recognised is replaced by the label colour without a log
        // entry, so every category still gets an entry in the table.
        const auto colorCase = Colours::Color::CodingKeys::fromString(rows[i].color);
        table.emplace(E(i), Colours::Color(colorCase.value_or(Colours::ColorCase::macOsLabelColor), 1.0));
    }
    return table;
}

// Leaves the shared map alone: a caller that wants the defaults in use has to pass this result to
// setColors.
std::map<E, PlatformColor> MoleculeCategoryInfo::defaultColors() {
    std::map<E, PlatformColor> colors;
    for (const auto& [category, color] : defaultColorTable()) colors.emplace(category, color.platformColor());
    return colors;
}

// The returned copy is made before the guard releases the mutex. The caller can read it without
// locking but does not see later assignments.
std::map<E, PlatformColor> MoleculeCategoryInfo::colors() {
    auto& shared = sharedColors();
    std::lock_guard lock(shared.mutex);
    return shared.colors;
}

// Replaces the map without merging: a category absent from the argument gets the label colour from
// then on. The argument is moved in, so the lock is not held while entries are copied.
void MoleculeCategoryInfo::setColors(std::map<E, PlatformColor> colors) {
    auto& shared = sharedColors();
    std::lock_guard lock(shared.mutex);
    shared.colors = std::move(colors);
}

// Searches its own copy, so the iterator stays valid when another thread assigns a new map
// meanwhile. The whole map is copied per call; for many categories one call to colors() costs
// less.
PlatformColor MoleculeCategoryInfo::color(E value) {
    const auto current = colors();
    const auto found = current.find(value);
    return found == current.end() ? labelColor() : found->second;
}

} // namespace Chemistry
