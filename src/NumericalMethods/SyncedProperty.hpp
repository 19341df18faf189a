#pragma once
// A guarded value of its own: the same `Support::Synchronized` as
// `Synchronized` (each instance has its own lock, and no thread).

#include "Support/core/Synchronized.hpp"

namespace NumericalMethods {

template <typename Value>
using SyncedProperty = Support::Synchronized<Value>;

} // namespace NumericalMethods
