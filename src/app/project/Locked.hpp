#pragma once
// The guarded box of the project's and the resources' stored properties: one
// value behind its own lock (Support::Synchronized), read and written whole by
// any thread; `modify` and `withLock` change it in place as one locked step.
// Boxes of different properties and projects share no lock, so a read never
// waits for another document. A box guards only its value: when that is a
// shared object (a cache, a subject, a packet store) the object guards itself.
//
//   Corvale::Locked<std::string> name{"Untitled"};
//   name.write("Run_2031_045");
//   name.modify([](auto& text) { text += "_b"; });   // one step

#include "Support/core/concurrency/Synchronized.hpp"

namespace Corvale {

template <typename T> using Locked = Support::Synchronized<T>;

} // namespace Corvale
