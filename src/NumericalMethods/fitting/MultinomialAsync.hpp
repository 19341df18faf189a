#pragma once
// The multinomial coefficients of Multinomial for asynchronous code: each
// request runs as its own task and yields a future. The instance table grows
// under one lock, so a tier is never appended twice; the result cache and the
// partition-count tables are separate from those of Multinomial.

#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

#include "NumericalMethods/fitting/CachedMultinomial.hpp"
#include "NumericalMethods/fitting/Multinomial.hpp"

namespace NumericalMethods {

class MultinomialAsync {
public:
    using Method = MultinomialMethod;

    MultinomialAsync();

    std::future<double> multinomial(std::vector<int> partition, Method method);
    // The futures rethrow NumericsError as Multinomial::coefficient throws it.
    std::future<uint64_t> coefficient(std::vector<int> partition, Method method);
    static std::future<void> resetCache();

    static uint64_t coefficientRecursive(const std::vector<int>& descendingParts) {
        return Multinomial::coefficientRecursive(descendingParts);
    }
    static uint64_t binomial(uint64_t n, uint64_t k) { return Multinomial::binomial(n, k); }
    static double logMultinomial(const std::vector<int>& partition) { return Multinomial::logMultinomial(partition); }

    int64_t tier();
    std::size_t tableSize();

private:
    double multinomialNow(const std::vector<int>& partition, Method method);
    uint64_t coefficientNow(const std::vector<int>& partition, Method method);
    uint64_t tableCoefficient(const std::vector<int>& rest);

    std::mutex tableMutex_;
    CachedMultinomial<uint64_t> cachedMultinomial_;
};

} // namespace NumericalMethods
