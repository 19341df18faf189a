#pragma once
// The isotopologues of a formula: the molecules that differ only in the
// isotopes of their atoms, each with the probability of exactly that isotopic
// composition. One element with a count is spread over its isotopes (every
// composition of the count, weighted by its multinomial probability), and the
// per-element lists are combined into the isotopologues of the whole formula.
//
// The compositions are enumerated one at a time in the system's order (the
// first isotope's count from n down to 0, recursively) and whole branches are
// skipped when even their most likely completion falls below the threshold,
// so a high threshold keeps a large formula cheap. An expansion that would
// yield more than `maximumIsotopologues` molecules gives up (logged), rather
// than exhausting memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "Chemistry/elements/Molecule.hpp"

namespace Chemistry {

using MoleculeList = std::vector<Molecule>;
class LineType;

class Isotopologue {
public:
    static constexpr size_t maximumIsotopologues = 2'000'000;

    std::optional<AtomList> brother;

    explicit Isotopologue(std::optional<AtomList> brother) : brother(std::move(brother)) {}
    static Isotopologue ofMolecule(const Molecule& molecule) { return Isotopologue(Atom::mergedAtoms(molecule.atoms)); }
    static Isotopologue ofAtoms(const std::optional<AtomList>& atoms) {
        return Isotopologue(atoms ? std::optional<AtomList>(Atom::mergedAtoms(*atoms)) : std::nullopt);
    }

    // The isotopologues of the atom's element for the atom's multiplicity;
    // none without element, for a negative multiplicity, or past the limit.
    static std::optional<MoleculeList> isotopologues(const AtomRef& atom, bool logging,
                                                     const std::optional<AtomList>& atoms, double threshold);
    // Every pair of `list` (outer) and `soFar` (inner), kept above the threshold;
    // `list` unchanged when nothing was built so far.
    static MoleculeList combine(const MoleculeList& list, const MoleculeList& soFar, double threshold);
    static MoleculeList combine(const Molecule& molecule, const MoleculeList& soFar, double threshold);
    // The isotopologues of a merged token list.
    static std::optional<MoleculeList> molecules(bool isotopesOnly, bool logging, const std::optional<AtomList>& atoms,
                                                 double threshold);
    // The same, one worker per element; lists are combined in the order the
    // workers finish. Stopping gives no result.
    static std::optional<MoleculeList> moleculesAsync(bool isotopesOnly, bool logging,
                                                      const std::optional<AtomList>& atoms, double threshold,
                                                      std::stop_token stop = {});

    // One line type per isotopologue of `brother` (mass and abundance as of
    // degree 1), taking names, ion type and degree from the template when given.
    std::optional<std::vector<LineType>> lineTypes(const LineType* templateType, bool isotopesOnly, bool logging,
                                                   double threshold) const;

    // The isotopes an expansion keeps: abundance above the threshold, list order.
    static std::vector<Isotope> keptIsotopes(const Element& element, double threshold);
    // The probability of one composition, as the expansion values it: the
    // multinomial coefficient times each kept isotope's abundance to its count,
    // factors skipped once the running product is at or below the threshold.
    static double compositionProbability(std::span<const Isotope> kept, std::span<const int64_t> counts,
                                         double threshold);
    // Calls visit(counts, probability) for every composition of n over the
    // kept isotopes whose probability is not below the threshold, in order.
    // visit returns false to stop; the result is false when it did.
    template <typename Visit>
    static bool forEachComposition(std::span<const Isotope> kept, int64_t n, double threshold, Visit&& visit);

private:
    static bool enumerate(std::span<const Isotope> kept, int64_t n, double threshold,
                          const std::function<bool(std::span<const int64_t>, double)>& visit);
};

template <typename Visit>
bool Isotopologue::forEachComposition(std::span<const Isotope> kept, int64_t n, double threshold, Visit&& visit) {
    return enumerate(kept, n, threshold, std::function<bool(std::span<const int64_t>, double)>(visit));
}

} // namespace Chemistry
