/*
 * Lists the selectable orders of each wavelet family; families without a choice share the empty
 * default, and hasParameter derives its answer from that same list.
 */
#include "NumericalMethods/signal/WlWaveletType.hpp"

namespace NumericalMethods {

std::vector<int> parameters(WlWaveletType type) {
    switch (type) {
    case WlWaveletType::coiflet: return {1, 2, 3, 4, 5};
    case WlWaveletType::daubechies: return {4, 6, 8, 10, 12, 14, 16, 18, 20};
    case WlWaveletType::symlet: return {4, 5, 6, 7, 8, 9, 10};
    case WlWaveletType::battle: return {1, 3, 5};
    default: return {};
    }
}

bool hasParameter(WlWaveletType type) { return !parameters(type).empty(); }

} // namespace NumericalMethods
