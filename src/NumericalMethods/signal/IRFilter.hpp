#pragma once
// The classic direct-form recursive filter with numerator n and denominator d,
// normalised by d[0]; the output has the length of the input. The wavelet
// toolbox uses it with d = [1] as a causal FIR filter.

#include <vector>

namespace NumericalMethods {

// Throws NumericsError.invalidArgument when d[0] is 0 ("The normalizing value,
// d[0], cannot be zero") or when x, n or d is empty.
std::vector<float> irFilter(const std::vector<float>& x, std::vector<float> n, std::vector<float> d);

} // namespace NumericalMethods
