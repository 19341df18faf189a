// A molecule's isotopologue abundance, the molecules built from formulas, and
// the number of isotopologues of a formula.
#include <limits>

#include "Chemistry/elements/Arithmetic.hpp"
#include "Chemistry/elements/Isotopologue.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "Chemistry/elements/StructFormula.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry {

namespace {

// C(n, k), saturating at the largest signed 64-bit number.
int64_t binomial(int64_t n, int64_t k) {
    // C(n, k) is 0 outside 0 <= k <= n. Inside it, k becomes the smaller of k and n - k, which
    // gives the same value in fewer steps.
    if (k < 0 || n < k) return 0;
    k = std::min(k, n - k);
    unsigned __int128 result = 1;
    for (int64_t i = 1; i <= k; ++i) {
        // After step i the result is exactly C(n - k + i, i), so the division leaves no remainder.
        // For C(5, 2) the steps give 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10. Multiplying must come
        // before dividing. The check below keeps the result within 63 bits, so the next product
        // fits in 128, and since the values never shrink, saturating early is right.
        result = result * (unsigned __int128)(n - k + i) / (unsigned __int128)i;
        if (result > (unsigned __int128)std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    }
    return int64_t(result);
}

} // namespace

Molecule Molecule::ofAtoms(AtomList atoms, double threshold) {
    Molecule molecule;
    molecule.setAtoms(std::move(atoms), false, threshold);
    return molecule;
}

Molecule Molecule::ofDescriptiveString(std::string_view text, double threshold) {
    Molecule molecule;
    molecule.setDescriptiveString(text, false, threshold);
    return molecule;
}

Molecule Molecule::ofStructFormula(const StructFormula& formula, double threshold) {
    Molecule molecule;
    molecule.setStructFormula(formula, false, threshold);
    return molecule;
}

void Molecule::setAtoms(AtomList list, bool logging, double threshold) {
    atoms = std::move(list);
    updateAbundance(logging, threshold);
}

int64_t Molecule::setDescriptiveString(std::string_view text, bool logging, double threshold) {
    auto [list, degree] = parseDescriptiveString(text);
    // Text that cannot be read empties the token list, which makes the abundance 1.0, yet the text
    // itself is still kept in `string`. The reader's degree 0 for a failure is turned into 1 for
    // the caller.
    atoms = list ? std::move(*list) : AtomList{};
    updateAbundance(logging, threshold);
    string = std::string(text);
    return list ? degree : 1;
}

void Molecule::setStructFormula(const StructFormula& formula, bool logging, double threshold) {
    atoms = formula.atoms();
    updateAbundance(logging, threshold);
    string = formula.descriptiveString();
}

void Molecule::updateAbundance(bool logging, double threshold) { abundance = isotopologueAbundance(logging, threshold); }

double Molecule::isotopologueAbundance(bool logging, double threshold) const {
    const int64_t limit = isotopologueMultiplicityLimit();
    bool anyIsotope = false;
    for (const auto& atom : atoms) {
        // The limit is tested on each token as written, before merging, so counts of one element
        // that add up past it are still worked out.
        if (atom->multiplicity() > limit) return 1.0;
        anyIsotope = anyIsotope || atom->type() == AtomType::isotope;
    }
    if (!anyIsotope) return 1.0;
    const AtomList merged = mergedAtoms();
    const auto reduced = Atom::atomsByElement(merged);
    if (!reduced) return 1.0;

    // The isotopologue of the whole formula that has this molecule's own
    // composition, built element by element as the full expansion would
    // build it, with the probability the expansion gives it.
    Molecule candidate;
    double product = 1.0;
    bool started = false;
    for (const auto& r : *reduced) {
        const ElementRef element = r->element();
        const std::vector<Isotope> kept = Isotopologue::keptIsotopes(*element, threshold);
        double p = 1.0;
        // With fewer than two kept isotopes there is nothing to distribute: the reduced token goes
        // in as it is with probability 1, and the comparison at the end decides whether it fits.
        if (kept.size() < 2) {
            candidate.atoms.push_back(r);
        } else {
            if (r->multiplicity() < 0) return 1.0;
            std::vector<int64_t> counts(kept.size(), 0);
            for (const auto& atom : merged) {
                const ElementRef own = atom->element();
                if (!own || !(*own == *element)) continue;
                // A plain atom among several possible isotopes leaves the composition open, so no
                // single probability applies. The same answer follows for an isotope that the
                // threshold has dropped.
                if (atom->type() != AtomType::isotope) return 1.0;
                size_t i = 0;
                while (i < kept.size() && kept[i].massNumber() != atom->massNumber()) ++i;
                if (i == kept.size()) return 1.0;
                counts[i] = saturatingAdd(counts[i], atom->multiplicity());
            }
            // With kept abundances 0.75 and 0.25 and counts 1 and 1, the coefficient is 2 and p =
            // 2 * 0.75 * 0.25 = 0.375.
            p = Isotopologue::compositionProbability(kept, counts, threshold);
            if (p < threshold) return 1.0;
            for (size_t i = 0; i < kept.size(); ++i)
                if (counts[i] > 0) candidate.atoms.push_back(Atom::ofIsotope(element, kept[i], counts[i]));
            if (logging)
                Support::namedLogger<"Chemistry">()->debug("added {} abundance: {:f}", candidate.formulaString(), p);
        }
        // The first element sets the product without the test below, as `combine` passes its list
        // through when nothing was built before. From the second on, a product equal to the
        // threshold is dropped, whereas a single p equal to it is kept.
        if (!started) {
            product = p;
            started = true;
        } else {
            product *= p;
            if (!(product > threshold)) return 1.0;
        }
    }
    return candidate == *this ? product : 1.0;
}

int64_t Molecule::numberOfIsotopologues() const {
    const auto reduced = Atom::atomsByElement(mergedAtoms());
    int64_t count = 0;
    for (const auto& r : *reduced) {
        const int64_t m = int64_t(Isotopologue::keptIsotopes(*r->element(), 0).size());
        const int64_t n = r->multiplicity();
        // n atoms over m isotopes have C(n + m - 1, m - 1) compositions: 2 atoms over 3 isotopes
        // give C(4, 2) = 6. Fewer than two isotopes leave one.
        int64_t c = 1;
        if (m >= 2) {
            if (n < 0) continue;
            c = binomial(saturatingAdd(n, m - 1), m - 1);
        }
        // Zero means that no element has been counted yet, since c is at least 1 here. An empty
        // formula therefore gives 0. Two atoms over two isotopes and one atom over three give 3 *
        // 3 = 9.
        count = count == 0 ? c : saturatingMultiply(count, c);
    }
    return count;
}

} // namespace Chemistry
