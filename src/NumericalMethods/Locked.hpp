#pragma once
// A value touched only inside withLock: the system's `Support::Synchronized`
// (a mutex, where there was a spin lock). The multinomial partition cache
// keeps its table in one; reading it and writing it back are separate
// withLock calls, so the lock is never held across a caller's computation.

#include "Support/core/Synchronized.hpp"

namespace NumericalMethods {

template <typename Value>
using Locked = Support::Synchronized<Value>;

} // namespace NumericalMethods
