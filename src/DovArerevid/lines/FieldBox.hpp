#pragma once
// The stored fields of one time-of-flight object (a line, a line shape, a
// cluster) behind one Support::Synchronized: each single read or write of a
// field is atomic, no sequence of them is. One box per object, never shared
// between objects.
//
//   struct Fields { double time = 0; };
//   FieldBox<Fields> box;
//   double t = box.get<&Fields::time>();
//   box.set<&Fields::time>(2.0);

#include <utility>

#include "Support/core/concurrency/Synchronized.hpp"

namespace DovArerevid {

template <typename Fields> class FieldBox {
public:
    FieldBox() = default;
    explicit FieldBox(Fields fields) : box_(std::move(fields)) {}

    template <auto Member> auto get() const {
        return box_.withLock([](const Fields& f) { return f.*Member; });
    }
    template <auto Member, typename V> void set(V&& value) {
        box_.modify([&](Fields& f) { f.*Member = std::forward<V>(value); });
    }
    // A change of one field in place, as one step.
    template <auto Member, typename F> void modify(F&& body) {
        box_.modify([&](Fields& f) { body(f.*Member); });
    }
    // body(fields) under the lock; returns a copy of its result.
    template <typename F> auto read(F&& body) const { return box_.withLock(std::forward<F>(body)); }
    Fields snapshot() const { return box_.read(); }
    void replace(Fields fields) { box_.write(std::move(fields)); }
    template <typename F> void modifyAll(F&& body) { box_.modify(std::forward<F>(body)); }

private:
    Support::Synchronized<Fields> box_;
};

} // namespace DovArerevid
