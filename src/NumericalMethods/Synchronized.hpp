#pragma once
// The guarded cell of the fit parameters' stored properties: the system's one
// `Support::Synchronized` under the library's name. Reads and writes take the
// cell's own lock on the calling thread, and `modify` is one atomic step.

#include "Support/core/Synchronized.hpp"

namespace NumericalMethods {

template <typename Value>
using Synchronized = Support::Synchronized<Value>;

} // namespace NumericalMethods
