#pragma once
// The table of exact multinomial coefficients of every integer partition up to
// a total (`tier`), in table order: tier by tier, and within a tier the
// partitions (parts non-increasing) lexicographically ascending. Each entry is
// the sum of the entries of the partitions with one part made smaller by one.

#include <cstdint>
#include <string>
#include <vector>

#include "NumericalMethods/fitting/CacheIndex.hpp"
#include "NumericalMethods/NumericsError.hpp"
#include "NumericalMethods/fitting/Value.hpp"

namespace NumericalMethods {

// "overflowed for ([9, 9, 9, 9])" for the parts in descending order.
std::string multinomialOverflowMessage(const std::vector<int>& descendingParts);

template <typename T>
struct CachedMultinomial {
    std::vector<Value<T>> coefficentCache{{T(1), ValueStatus::ok}};
    int64_t tier = 0;

    CachedMultinomial() {
        if (coefficentCache.capacity() < 500000) coefficentCache.reserve(500000);
    }

    // Appends every partition of total n in table order.
    void appendTier(int n, CacheIndex& index) {
        std::vector<int> buffer(static_cast<std::size_t>(n), 0);
        fill(buffer, n, n, 0, index);
    }

private:
    void fill(std::vector<int>& buffer, int remaining, int maxPart, std::size_t position, CacheIndex& index) {
        if (remaining == 0) {
            appendCoefficient(buffer, index);
            return;
        }
        for (int part = 1; part <= std::min(maxPart, remaining); ++part) {
            buffer[position] = part;
            fill(buffer, remaining - part, part, position + 1, index);
            buffer[position] = 0;
        }
    }

    void appendCoefficient(std::vector<int>& buffer, CacheIndex& index) {
        T sum = 0;
        ValueStatus status = ValueStatus::ok;
        constexpr T largest = std::numeric_limits<T>::max();
        const std::size_t count = buffer.size();
        for (std::size_t i = 0; i < count && buffer[i] != 0; ++i) {
            // Decrementing the last of a run of equal parts gives the same partition
            // with its parts still non-increasing.
            std::size_t j = i;
            while (j + 1 < count && buffer[j + 1] == buffer[i]) ++j;
            --buffer[j];
            const Value<int64_t> position = index.index(buffer.data(), count);
            if (position.status != ValueStatus::ok) {
                ++buffer[j];
                std::vector<int> parts;
                for (int p : buffer)
                    if (p != 0) parts.push_back(p);
                throw NumericsError::overflow(multinomialOverflowMessage(parts));
            }
            const Value<T>& entry = coefficentCache[static_cast<std::size_t>(position.value)];
            if (status == ValueStatus::ok) {
                if (entry.status == ValueStatus::overflowed || sum == largest || entry.value == largest ||
                    sum > largest - entry.value)
                    status = ValueStatus::overflowed;
                else
                    sum = static_cast<T>(sum + entry.value);
            }
            ++buffer[j];
        }
        coefficentCache.push_back({sum, status});
    }
};

} // namespace NumericalMethods
