/*
 * Expands atoms into their isotopologues, each with its probability, and combines the expansions
 * of several elements into whole molecules. For one atom the isotopes above the threshold are
 * kept, the ways to share its multiplicity among them are enumerated depth-first with pruning, and
 * each surviving composition becomes a molecule. The lists of the elements are then multiplied
 * pairwise, dropping products at or below the threshold. The asynchronous variant expands each
 * element on its own thread but combines on the calling thread.
 */
#include "Chemistry/elements/Isotopologue.hpp"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "NumericalMethods/fitting/Multinomial.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry {

namespace {

// A callable, not a logger: the logger is fetched at each log() call.
constexpr auto log = Support::namedLogger<"Chemistry">;

// The number of ways to arrange the counts, n!/(k0!·k1!·…); {2, 1, 0} gives 3. Zero counts
// contribute a factor of 1 and are left out, and fewer than two positive counts allow just one
// arrangement.
double multinomial(std::span<const int64_t> counts) {
    std::vector<int> parts;
    bool fits = true;
    for (int64_t k : counts) {
        if (k <= 0) continue;
        if (k > std::numeric_limits<int>::max()) fits = false;
        parts.push_back(int(std::min<int64_t>(k, std::numeric_limits<int>::max())));
    }
    if (parts.size() < 2) return 1.0;
    if (fits) {
        // One instance per thread, because moleculesAsync reaches this code from several threads
        // at once.
        static thread_local NumericalMethods::Multinomial coefficients;
        return coefficients.multinomial(parts, NumericalMethods::MultinomialMethod::recursive);
    }
    // Counts too large for int go through logarithms, using lgamma(k + 1) = ln k!.
    double n = 0, logCoefficient = 0;
    for (int64_t k : counts)
        if (k > 0) {
            n += double(k);
            logCoefficient -= std::lgamma(double(k) + 1);
        }
    return std::exp(logCoefficient + std::lgamma(n + 1));
}

// Depth-first over the counts with the log of the largest probability any
// completion of the prefix can reach: the prefix's marginal multinomial
// probability with the remaining isotopes lumped together.
struct Enumeration {
    std::span<const Isotope> kept;
    double threshold;
    // Minus infinity when the threshold is not positive, which switches pruning off.
    double logThreshold;
    // A reference, so the callback must outlive this object.
    const std::function<bool(std::span<const int64_t>, double)>& visit;
    std::vector<int64_t> counts;
    std::vector<double> logAbundance;
    std::vector<double> logRemaining; // log of the sum of abundances from i on

    // `logPrefix`: log of n!/(k0!…k(i-1)! remaining!) · Π a^k over the counts set so far.
    bool run(size_t i, int64_t remaining, double logPrefix) {
        // The last isotope takes whatever is left, so the counts sum to n. The probability is
        // computed afresh here, since the running logarithms serve only for pruning.
        if (i + 1 == kept.size()) {
            counts[i] = remaining;
            const double p = Isotopologue::compositionProbability(kept, counts, threshold);
            if (p < threshold) return true;
            return visit(counts, p);
        }
        const bool pruning = logThreshold > -std::numeric_limits<double>::infinity();
        for (int64_t k = remaining; k >= 0; --k) {
            counts[i] = k;
            double logNext = 0;
            if (pruning) {
                const double rest = double(remaining - k);
                logNext = logPrefix + std::lgamma(double(remaining) + 1) - std::lgamma(double(k) + 1) -
                          std::lgamma(rest + 1) + (k > 0 ? double(k) * logAbundance[i] : 0.0);
                const double bound = logNext + (rest > 0 ? rest * logRemaining[i + 1] : 0.0);
                // Skips this k but goes on, because the bound can rise again as k falls. With
                // abundances 0.25 and 0.75, n = 2 and threshold 0.1, k = 2 has the bound 0.0625
                // and is skipped, while k = 1 (0.375) and k = 0 (0.5625) pass. The small margin
                // keeps rounding in the logarithms from cutting a composition that lies right at
                // the threshold.
                if (bound < logThreshold - 1e-7) continue;
            }
            // False means that the visitor asked to stop, and it ends every level of the
            // recursion; a pruned or too rare composition does not.
            if (!run(i + 1, remaining - k, logNext)) return false;
        }
        counts[i] = 0;
        return true;
    }
};

MoleculeList oneMolecule(const AtomRef& atom) { return MoleculeList{Molecule::ofAtom(atom)}; }

} // namespace

// The comparison is strict, so even a threshold of 0 drops isotopes of abundance 0, whose
// logarithm would be minus infinity.
std::vector<Isotope> Isotopologue::keptIsotopes(const Element& element, double threshold) {
    std::vector<Isotope> kept;
    for (const auto& isotope : element.isotopes)
        if (isotope.abundance > threshold) kept.push_back(isotope);
    return kept;
}

double Isotopologue::compositionProbability(std::span<const Isotope> kept, std::span<const int64_t> counts,
                                            double threshold) {
    double p = multinomial(counts);
    for (size_t i = 0; i < kept.size() && i < counts.size(); ++i) {
        if (counts[i] <= 0) continue;
        // Abundances are fractions of 1, so further factors cannot raise p. After this exit the
        // returned value is a partial product, enough to tell that the composition is not above
        // the threshold.
        if (!(p > threshold)) break;
        p *= std::pow(kept[i].abundance, double(counts[i]));
    }
    return p;
}

bool Isotopologue::enumerate(std::span<const Isotope> kept, int64_t n, double threshold,
                             const std::function<bool(std::span<const int64_t>, double)>& visit) {
    // Nothing to visit still counts as a complete run.
    if (kept.empty() || n < 0) return true;
    Enumeration e{kept, threshold, threshold > 0 ? std::log(threshold) : -std::numeric_limits<double>::infinity(),
                  visit, std::vector<int64_t>(kept.size(), 0), {}, {}};
    e.logAbundance.resize(kept.size());
    e.logRemaining.resize(kept.size() + 1, -std::numeric_limits<double>::infinity());
    double sum = 0;
    // Runs backwards to build suffix sums: abundances 0.75 and 0.25 give the logarithms of 1.0 and
    // 0.25 for positions 0 and 1.
    for (size_t i = kept.size(); i-- > 0;) {
        e.logAbundance[i] = std::log(kept[i].abundance);
        sum += kept[i].abundance;
        e.logRemaining[i] = std::log(sum);
    }
    return e.run(0, n, 0.0);
}

std::optional<MoleculeList> Isotopologue::isotopologues(const AtomRef& atom, bool logging,
                                                        const std::optional<AtomList>&, double threshold) {
    const ElementRef element = atom->element();
    if (!element) return std::nullopt;
    const std::vector<Isotope> kept = keptIsotopes(*element, threshold);
    // With at most one kept isotope there is nothing to share out, so the atom is passed on
    // unexpanded.
    if (kept.size() < 2) return oneMolecule(atom);
    const int64_t n = atom->multiplicity();
    if (n < 0) return std::nullopt;
    MoleculeList result;
    const bool complete = forEachComposition(kept, n, threshold, [&](std::span<const int64_t> counts, double p) {
        // Checked before adding, so a list of exactly maximumIsotopologues is still complete; only
        // a further composition makes the expansion fail.
        if (result.size() >= maximumIsotopologues) return false;
        Molecule molecule;
        double mass = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (counts[i] <= 0) continue;
            mass += double(counts[i]) * kept[i].isotopicMass;
            molecule.atoms.push_back(Atom::ofIsotope(element, kept[i], counts[i]));
        }
        molecule.abundance = p;
        if (logging) log()->debug("added {} abundance: {:f} mass: {:f}", molecule.formulaString(), p, mass);
        result.push_back(std::move(molecule));
        return true;
    });
    if (!complete) {
        log()->error("Isotopologue expansion of {}{} stopped at {} isotopologues", element->symbol, n,
                     maximumIsotopologues);
        return std::nullopt;
    }
    return result;
}

// An empty `soFar` marks the start of the chain and returns `list` unfiltered. Otherwise every
// pair is tried, and at maximumIsotopologues the pairs collected up to then are returned.
MoleculeList Isotopologue::combine(const MoleculeList& list, const MoleculeList& soFar, double threshold) {
    if (soFar.empty()) return list;
    MoleculeList result;
    for (const auto& x : list)
        for (const auto& y : soFar) {
            // Abundances multiply: 0.5 and 0.01 give 0.005, which a threshold of 0.01 drops.
            if (!(y.abundance * x.abundance > threshold)) continue;
            if (result.size() >= maximumIsotopologues) return result;
            result.push_back(y + x);
        }
    return result;
}

// Needs no size limit, as the result cannot outgrow a non-empty `soFar`.
MoleculeList Isotopologue::combine(const Molecule& molecule, const MoleculeList& soFar, double threshold) {
    if (soFar.empty()) return MoleculeList{molecule};
    MoleculeList result;
    for (const auto& y : soFar)
        if (y.abundance * molecule.abundance > threshold) result.push_back(y + molecule);
    return result;
}

std::optional<MoleculeList> Isotopologue::molecules(bool isotopesOnly, bool logging,
                                                    const std::optional<AtomList>& atoms, double threshold) {
    if (!atoms) return std::nullopt;
    const auto reduced = Atom::atomsByElement(atoms);
    MoleculeList list;
    for (const auto& r : *reduced) {
        // With isotopesOnly, atoms of another type enter as a single unexpanded molecule.
        if (isotopesOnly && r->type() != AtomType::isotope) {
            list = combine(Molecule::ofAtom(r), list, threshold);
            continue;
        }
        if (auto expanded = isotopologues(r, logging, atoms, threshold)) list = combine(*expanded, list, threshold);
    }
    return list;
}

// Lists are combined in the order in which the workers finish, so the order of the result can
// differ between runs. A stop request does not interrupt the workers; the call still waits for
// them and then returns none.
std::optional<MoleculeList> Isotopologue::moleculesAsync(bool isotopesOnly, bool logging,
                                                         const std::optional<AtomList>& atoms, double threshold,
                                                         std::stop_token stop) {
    if (!atoms) return std::nullopt;
    const auto reduced = Atom::atomsByElement(atoms);
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<MoleculeList> finished;
    // Declared after the mutex, the condition and the queue, so the threads are joined before the
    // things they refer to are destroyed.
    std::vector<std::jthread> workers;
    workers.reserve(reduced->size());
    for (const auto& r : *reduced) {
        // `r` is copied because the loop variable changes while the worker runs.
        workers.emplace_back([&, r] {
            MoleculeList own;
            if (isotopesOnly && r->type() != AtomType::isotope)
                own = oneMolecule(r);
            else if (auto expanded = isotopologues(r, logging, atoms, threshold))
                own = std::move(*expanded);
            std::lock_guard lock(mutex);
            // Each worker delivers exactly one list, even an empty one; the receiving loop counts
            // on that and would otherwise wait forever.
            finished.push_back(std::move(own));
            arrived.notify_one();
        });
    }
    MoleculeList list;
    for (size_t received = 0; received < reduced->size(); ++received) {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wake-ups and lists delivered before the wait began.
        arrived.wait(lock, [&] { return !finished.empty(); });
        MoleculeList next = std::move(finished.front());
        finished.pop_front();
        // Released before combining, so that other workers can deliver meanwhile.
        lock.unlock();
        if (!stop.stop_requested()) list = combine(next, list, threshold);
    }
    if (stop.stop_requested()) return std::nullopt;
    return list;
}

} // namespace Chemistry
