#pragma once
// A value paired with a spin Lock: the value is touched only inside withLock.
// Reading and writing back are separate withLock calls; the lock is never held
// across a caller's computation.

#include <utility>

#include "NumericalMethods/Lock.hpp"

namespace NumericalMethods {

template <typename Value>
class Locked {
public:
    explicit Locked(Value wrappedValue) : value_(std::move(wrappedValue)) {}

    // Runs body(value) with the lock held and returns its result; the lock is
    // released also when body throws.
    template <typename Body>
    decltype(auto) withLock(Body&& body) {
        lock_.acquire();
        struct Release {
            const Lock& lock;
            ~Release() { lock.release(); }
        } release{lock_};
        return std::forward<Body>(body)(value_);
    }

private:
    Lock lock_;
    Value value_;
};

} // namespace NumericalMethods
