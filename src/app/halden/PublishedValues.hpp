#pragma once
// The published values of a remote-database model (query, upload): one
// plain struct behind one lock, read a field at a time, changed in one
// step, and a notice sent on the changing thread after each change so that
// a window can read again. Held by a shared pointer, so that answers that
// arrive on workers after the model has gone find nothing to change.

#include <mutex>
#include <variant>

#include "Support/core/concurrency/Subject.hpp"

namespace Corvale {

template <typename Values>
class PublishedValues {
  public:
    template <typename T> T read(T Values::*field) const {
        std::lock_guard lock(mutex_);
        return values_.*field;
    }
    // `write` gets the values under the lock; the notice follows.
    template <typename Write> void change(Write&& write) {
        {
            std::lock_guard lock(mutex_);
            write(values_);
        }
        changes_.send(std::monostate{});
    }
    Support::Subject<std::monostate>& changes() { return changes_; }

  private:
    mutable std::mutex mutex_;
    Values values_;
    Support::Subject<std::monostate> changes_;
};

} // namespace Corvale
