// Isotopologue expansion of large formulas with a threshold, beside the exact
// multinomial sum over every composition of the same formula (the work an
// expansion without pruning would have to do, without building anything).
// Prints each formula's ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchReporter.hpp"
#include "Chemistry/elements/Isotopologue.hpp"

namespace {

using namespace Chemistry;

// The first text names the benchmarks and finds their results again in main; the second is the
// formula in the notation the parser reads.
const std::vector<std::pair<std::string, std::string>> formulas = {
    {"C60", "C!L60!N"},
    {"Sn30", "Sn!L30!N"},
    {"C40H50N5O5", "C!L40!NH!L50!NN!L5!NO!L5!N"},
};
// Applies to the expansion alone; the exact sum asks for the isotopes with 0 instead.
constexpr double threshold = 1e-6;

AtomList merged(const std::string& text) { return Atom::mergedAtoms(Molecule::parseDescriptiveString(text).first.value()); }

void expansion(benchmark::State& state, const std::string& text) {
    // Parsing and merging happen before the loop, so the expansion alone is timed.
    const AtomList atoms = merged(text);
    size_t kept = 0;
    for (auto _ : state) {
        const auto list = Isotopologue::molecules(false, false, atoms, threshold);
        kept = list->size();
        benchmark::DoNotOptimize(list->data());
    }
    state.counters["isotopologues"] = double(kept);
}

// Σ over all compositions of n(e)!/Π k! · Π a^k, element by element: 1 up to rounding.
void exactSum(benchmark::State& state, const std::string& text) {
    const auto reduced = Atom::atomsByElement(merged(text)).value();
    double product = 0;
    for (auto _ : state) {
        // Starts again at 1 in each iteration, or the sums of earlier iterations would be
        // multiplied in.
        product = 1;
        for (const auto& atom : reduced) {
            const auto kept = Isotopologue::keptIsotopes(*atom->element(), 0);
            const int64_t n = atom->multiplicity();
            std::vector<double> logAbundance;
            // Logarithms turn the powers and factorials into sums, with one exponential per
            // complete composition.
            for (const auto& i : kept) logAbundance.push_back(std::log(i.abundance));
            double sum = 0;
            // Gives k of the remaining atoms to isotope i and recurses for the others. The last
            // isotope takes whatever is left, so each composition is reached exactly once: two
            // isotopes and 60 atoms make 61 of them. lgamma(k + 1) is log k!. At least one isotope
            // must be kept.
            std::function<void(size_t, int64_t, double)> walk = [&](size_t i, int64_t rest, double logP) {
                if (i + 1 == kept.size()) {
                    sum += std::exp(logP - std::lgamma(double(rest) + 1) + double(rest) * logAbundance[i]);
                    return;
                }
                for (int64_t k = rest; k >= 0; --k)
                    walk(i + 1, rest - k, logP - std::lgamma(double(k) + 1) + double(k) * logAbundance[i]);
            };
            walk(0, n, std::lgamma(double(n) + 1));
            // The elements are independent, so their sums multiply. For two atoms with abundances
            // a and b the sum is a² + 2ab + b² = (a + b)².
            product *= sum;
        }
        benchmark::DoNotOptimize(product);
    }
    state.counters["sum"] = product;
}

} // namespace

int main(int argc, char** argv) {
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    for (const auto& [name, text] : formulas) {
        benchmark::RegisterBenchmark(("Isotopologue.molecules/" + name).c_str(), expansion, text)
            ->Unit(benchmark::kMillisecond);
        auto* baseline = benchmark::RegisterBenchmark(("ExactMultinomialSum/" + name).c_str(), exactSum, text)
                             ->Unit(benchmark::kMillisecond);
        // Ten isotopes share 30 atoms in C(39, 9) = 211,915,132 ways, too many to repeat for a
        // steadier time.
        if (name == "Sn30") baseline->Iterations(1); // 211 million compositions
    }
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must be put together exactly as at registration, since the reporter finds a
    // benchmark by the start of its name.
    for (const auto& [name, text] : formulas) {
        const auto ours = reporter.seconds("Isotopologue.molecules/" + name);
        const auto baseline = reporter.seconds("ExactMultinomialSum/" + name);
        if (ours && baseline)
            std::printf("Isotopologue.molecules/%s / ExactMultinomialSum/%s = %.4f\n", name.c_str(), name.c_str(),
                        *ours / *baseline);
    }
    benchmark::Shutdown();
    return 0;
}
