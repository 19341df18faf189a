#pragma once
// The box that holds one stored property of a data set. Every read and every
// write of the value is one whole step under the box's own lock; a change in
// place is a read followed by a write, and no lock spans several boxes.

#include "Support/core/concurrency/Synchronized.hpp"

namespace DataSets {

template <typename Value> using SyncedProperty = Support::Synchronized<Value>;

} // namespace DataSets
