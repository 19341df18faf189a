#pragma once
// A value behind its own spin lock: the box in which the spectrum object keeps
// each stored property (one box per property, no lock over the object). It is
// the project's guarded box, Support::Synchronized, with the spin lock's word
// kept inline as its mutex, so its rules are Synchronized's: every read and
// write is one critical section, withLock() and modify() run a compound change
// as one step (the lock is released when the body throws, and what the body
// changed before it threw stays), and a body must not call back into its own
// box. A read followed by a write is two steps: an update that must not lose
// another thread's write goes through withLock() or modify().
//
// Members of the guarded value are reached through member pointers, one
// critical section each; when the value is a shared pointer, the member of
// the object it points to is read or written under this box's lock.
//
//   Events::Locked<int64_t> nr{7};
//   nr.modify([](int64_t& n) { ++n; });
//   struct Flags { bool hdr = false; };
//   Events::Locked<Flags> flags;
//   Events::setMember(flags, &Flags::hdr, true);
//   bool hdr = Events::member(flags, &Flags::hdr);

#include <memory>
#include <type_traits>
#include <utility>

#include "Support/core/concurrency/Synchronized.hpp"
#include "events/records/Lock.hpp"

namespace Events {

template <typename Value> using Locked = Support::Synchronized<Value, BasicLock<LockWords::Inline>>;

namespace LockedDetail {
template <typename T> struct IsSharedPointer : std::false_type {};
template <typename T> struct IsSharedPointer<std::shared_ptr<T>> : std::true_type {};
} // namespace LockedDetail

// A copy of one member of the guarded value (through the reference it holds,
// when the value is a shared pointer; a null pointer is not allowed).
template <typename Value, typename Root, typename Member> Member member(const Locked<Value>& box, Member Root::*field) {
    return box.withLock([field](const Value& value) -> Member {
        if constexpr (LockedDetail::IsSharedPointer<Value>::value)
            return (*value).*field;
        else
            return value.*field;
    });
}

// Writes one member of the guarded value in one critical section.
template <typename Value, typename Root, typename Member, typename New>
void setMember(Locked<Value>& box, Member Root::*field, New&& newValue) {
    box.modify([&](Value& value) {
        if constexpr (LockedDetail::IsSharedPointer<Value>::value)
            (*value).*field = std::forward<New>(newValue);
        else
            value.*field = std::forward<New>(newValue);
    });
}

} // namespace Events
