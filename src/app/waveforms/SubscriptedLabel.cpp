/*
 * Computes the subscript's whole point size: 11 * 0.75 is 8.25, which rounds to 8.
 */
#include "app/waveforms/SubscriptedLabel.hpp"

#include <cmath>

namespace Corvale {

float SubscriptedLabel::subscriptSize() const { return std::round(fontSize * 0.75f); }

} // namespace Corvale
