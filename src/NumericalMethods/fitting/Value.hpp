#pragma once
// An integer of the multinomial tables together with whether it is exact:
// ok, overflowed (beyond the type's range) or negative.

#include <limits>

namespace NumericalMethods {

enum class ValueStatus { ok, overflowed, negative };

template <typename T>
struct Value {
    T value = 0;
    ValueStatus status = ValueStatus::ok;
    bool operator==(const Value&) const = default;
};

// The sum of two entries with its status: overflowed wins, then negative; a sum
// that reaches the type's largest value counts as overflowed.
template <typename T>
Value<T> combine(const Value<T>& a, const Value<T>& b) {
    if (a.status == ValueStatus::overflowed || b.status == ValueStatus::overflowed)
        return {a.value, ValueStatus::overflowed};
    if (a.value < 0 || b.value < 0) return {a.value, ValueStatus::negative};
    constexpr T largest = std::numeric_limits<T>::max();
    if (a.value == largest || b.value == largest || a.value > largest - b.value)
        return {a.value, ValueStatus::overflowed};
    return {static_cast<T>(a.value + b.value), ValueStatus::ok};
}

} // namespace NumericalMethods
