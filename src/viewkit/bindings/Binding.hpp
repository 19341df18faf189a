#pragma once
// A binding hands a view a value it does not own: `get` reads the owner's
// current value, `set` writes a user's edit back, and an optional change
// notice tells the view to read again when the owner changes the value. Views
// write on user edits only and re-read on a notice, never while painting.
//
// A binding may carry a guard object: once the guard is destroyed, `set`
// does nothing and `isAlive()` is false (so an undo step of a closed editor
// writes nowhere).
//
//   auto state = ViewKit::State<QString>::make("");   // a value with notices
//   auto field = new ViewKit::SearchTextField(state->binding());
//   state->set("Tavo");                               // the field follows

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"

namespace ViewKit {

// Ends a change-notice subscription when destroyed (or cancelled).
using Observation = Support::Cancellable;

template <typename T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Subscribes `changed` to the owner's notices; the returned observation ends it.
    using Observe = std::function<Observation(std::function<void()> changed)>;

    Binding() = default;
    Binding(Getter get, Setter set, Observe observe = {}) : get_(std::move(get)), set_(std::move(set)), observe_(std::move(observe)) {}

    T get() const { return get_ ? get_() : T{}; }
    void set(const T& value) const {
        if (isAlive() && set_) set_(value);
    }
    // Follow notices of the owner; nothing when the binding has none.
    Observation observe(std::function<void()> changed) const {
        return observe_ ? observe_(std::move(changed)) : Observation();
    }
    bool hasNotices() const { return static_cast<bool>(observe_); }

    // The binding stops writing once `guard` is gone.
    Binding guarded(QObject* guard) const {
        Binding copy = *this;
        copy.guard_ = guard;
        copy.guarded_ = true;
        return copy;
    }
    bool isAlive() const { return !guarded_ || !guard_.isNull(); }

    // Notices from a Qt signal of `sender`.
    template <typename Signal>
    Binding notifiedBy(const typename QtPrivate::FunctionPointer<Signal>::Object* sender, Signal signal) const {
        Binding copy = *this;
        QPointer<const QObject> guardSender(sender);
        copy.observe_ = [sender, signal, guardSender](std::function<void()> changed) {
            if (!guardSender) return Observation();
            auto connection = QObject::connect(sender, signal, [changed = std::move(changed)] { changed(); });
            return Observation([connection] { QObject::disconnect(connection); });
        };
        return copy;
    }

    // A binding to a constant: writes go nowhere.
    static Binding constant(T value) {
        return Binding([value] { return value; }, [](const T&) {});
    }

private:
    Getter get_;
    Setter set_;
    Observe observe_;
    QPointer<QObject> guard_;
    bool guarded_ = false;
};

// A value owned by a caller, with a notice on every write (also of an equal
// value), for views and tests that need a binding source. Main thread only.
template <typename T>
class State : public std::enable_shared_from_this<State<T>> {
public:
    static std::shared_ptr<State> make(T value) { return std::shared_ptr<State>(new State(std::move(value))); }

    const T& value() const { return value_; }
    void set(T value) {
        value_ = std::move(value);
        ++writes_;
        const auto observers = observers_; // a callback may subscribe or end
        for (const auto& [id, observer] : observers)
            if (isObserved(id)) observer();
    }
    // Number of writes so far (tests count how often a view wrote).
    int writes() const { return writes_; }

    Binding<T> binding() {
        std::weak_ptr<State> weak = this->shared_from_this();
        return Binding<T>(
            [weak] { auto self = weak.lock(); return self ? self->value_ : T{}; },
            [weak](const T& v) { if (auto self = weak.lock()) self->set(v); },
            [weak](std::function<void()> changed) {
                auto self = weak.lock();
                if (!self) return Observation();
                const int id = self->nextId_++;
                self->observers_.emplace_back(id, std::move(changed));
                return Observation([weak, id] {
                    if (auto self = weak.lock())
                        std::erase_if(self->observers_, [id](const auto& entry) { return entry.first == id; });
                });
            });
    }

private:
    explicit State(T value) : value_(std::move(value)) {}
    bool isObserved(int id) const {
        for (const auto& entry : observers_)
            if (entry.first == id) return true;
        return false;
    }
    T value_;
    int writes_ = 0;
    int nextId_ = 0;
    std::vector<std::pair<int, std::function<void()>>> observers_;
};

} // namespace ViewKit
