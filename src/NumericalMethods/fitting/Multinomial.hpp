#pragma once
// Multinomial coefficients n!/(k1!·…·km!) of a partition: exact 64-bit results
// by two methods with every overflow detected, a double-precision answer that
// falls back to the log-gamma form when the exact one does not fit, and
// arbitrary-precision results. The isotopologue enumeration weighs isotope
// distributions with it.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "NumericalMethods/fitting/CachedMultinomial.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace NumericalMethods {

// How the exact coefficient is computed: from the per-instance table of all
// partitions, or as a product of binomial coefficients.
enum class MultinomialMethod { tabulated = 0, recursive = 1 };

class Multinomial {
public:
    using Method = MultinomialMethod;

    Multinomial();

    // Never fails: the exact result as a double, or e^logMultinomial when it
    // fails; cached process-wide under the partition exactly as given.
    double multinomial(const std::vector<int>& partition, Method method);
    // Exact; throws NumericsError (invalidArgument for an empty partition or a
    // negative part, overflow beyond 64 bits).
    uint64_t coefficient(const std::vector<int>& partition, Method method);

    static uint64_t coefficientRecursive(const std::vector<int>& descendingParts);
    static uint64_t binomial(uint64_t n, uint64_t k);
    static double logMultinomial(const std::vector<int>& partition);
    // The exact coefficient in arbitrary precision, for partitions beyond 64 bits.
    static boost::multiprecision::cpp_int exactCoefficient(const std::vector<int>& partition);
    // Empties the process-wide result cache.
    static void resetCache();

    // (factor, remaining parts): the closed forms for trailing parts of 1 … 8.
    static std::pair<uint64_t, std::vector<int>> reduceSmallParts(std::vector<int> descendingParts);

    // The instance table's largest complete total and entry count (for inspection).
    int64_t tier();
    std::size_t tableSize();

private:
    uint64_t tableCoefficient(const std::vector<int>& rest);
    Support::Synchronized<CachedMultinomial<uint64_t>> cachedMultinomial;
};

namespace detail {
// Shared steps of the synchronous and asynchronous forms.
std::vector<int> checkedDescending(const std::vector<int>& partition);
uint64_t checkedProduct(uint64_t a, uint64_t b, const char* message);
} // namespace detail

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::MultinomialMethod> {
    static constexpr std::array<Support::EnumEntry<NumericalMethods::MultinomialMethod, int64_t>, 2> entries{{
        {NumericalMethods::MultinomialMethod::tabulated, 0, "tabulated"},
        {NumericalMethods::MultinomialMethod::recursive, 1, "recursive"},
    }};
};
