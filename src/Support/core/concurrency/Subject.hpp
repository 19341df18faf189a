#pragma once
// A multicast subject (Combine's PassthroughSubject): send() hands a value to
// every current subscriber, send(Completion) ends the stream. Each subscriber
// gets the completion exactly once, and nothing after it; a subscriber that
// arrives after completion receives the completion at once. sink() gives a
// Cancellable whose cancellation or destruction ends the subscription: once
// cancel() returns, the subscriber's callbacks are not running and will not
// run again (except when cancelled from inside its own callback, which then
// finishes). Thread-safe; callbacks run on the sending thread, outside the
// subject's lock, so they may send, subscribe and cancel (two callbacks on two
// threads must not cancel each other's subscriptions, which would wait on
// each other). Each subscriber's callbacks hold that subscriber's own lock:
// they run one at a time, and a send from another thread to a subscriber
// whose callback is running waits for it. Values sent from several threads at
// once reach a subscriber in no defined order.
//
//   Support::Subject<int> counts;
//   auto subscription = counts.sink([](const int& n) { ... },
//                                   [](const Support::Completion& c) { if (c.isFailure()) ...; });
//   counts.send(3);
//   counts.send(Support::Completion::finished());

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"

namespace Support {

// The end of a stream: finished, or failed with an error.
class Completion {
public:
    static Completion finished() { return Completion(nullptr); }
    static Completion failure(std::exception_ptr error) { return Completion(std::move(error)); }
    template <typename E>
    static Completion failure(E error) {
        return Completion(std::make_exception_ptr(std::move(error)));
    }

    bool isFailure() const { return static_cast<bool>(error_); }
    const std::exception_ptr& error() const { return error_; }

private:
    explicit Completion(std::exception_ptr error) : error_(std::move(error)) {}
    std::exception_ptr error_;
};

template <typename T>
class Subject {
public:
    using ValueHandler = std::function<void(const T&)>;
    using CompletionHandler = std::function<void(const Completion&)>;

    Subject() : state_(std::make_shared<State>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    Cancellable sink(ValueHandler receiveValue, CompletionHandler receiveCompletion = {}) {
        auto entry = std::make_shared<Entry>(std::move(receiveValue), std::move(receiveCompletion));
        std::optional<Completion> ended;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->completion) {
                ended = state_->completion;
            } else {
                auto entries =
                    state_->entries ? std::make_shared<Entries>(*state_->entries) : std::make_shared<Entries>();
                entries->push_back(entry);
                state_->entries = std::move(entries);
            }
        }
        if (ended) entry->complete(*ended);
        std::weak_ptr<State> weakState = state_;
        std::weak_ptr<Entry> weakEntry = entry;
        return Cancellable([weakState, weakEntry] {
            auto entry = weakEntry.lock();
            if (!entry) return;
            entry->cancel();
            if (auto state = weakState.lock()) {
                std::lock_guard lock(state->mutex);
                if (!state->entries) return;
                auto entries = std::make_shared<Entries>(*state->entries);
                std::erase(*entries, entry);
                state->entries = entries->empty() ? nullptr : std::move(entries);
            }
        });
    }

    void send(const T& value) const {
        const auto entries = snapshot();
        if (!entries) return;
        for (const auto& entry : *entries)
            entry->receive(value);
    }

    // The first completion counts; later ones and values after it are dropped.
    void send(const Completion& completion) const {
        std::shared_ptr<const Entries> entries;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->completion) return;
            state_->completion = completion;
            entries.swap(state_->entries);
        }
        if (!entries) return;
        for (const auto& entry : *entries)
            entry->complete(completion);
    }

    bool isCompleted() const {
        std::lock_guard lock(state_->mutex);
        return state_->completion.has_value();
    }
    size_t subscriberCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries ? state_->entries->size() : 0;
    }

private:
    class Entry {
    public:
        Entry(ValueHandler value, CompletionHandler completion)
            : value_(std::move(value)), completion_(std::move(completion)) {}

        void receive(const T& value) {
            std::lock_guard lock(mutex_);
            if (active_ && value_) value_(value);
        }
        void complete(const Completion& completion) {
            std::lock_guard lock(mutex_);
            if (!active_) return;
            active_ = false;
            if (completion_) completion_(completion);
        }
        void cancel() {
            std::lock_guard lock(mutex_);
            active_ = false;
        }

    private:
        // Recursive, so that a callback may cancel its own subscription.
        std::recursive_mutex mutex_;
        bool active_ = true;
        ValueHandler value_;
        CompletionHandler completion_;
    };

    using Entries = std::vector<std::shared_ptr<Entry>>;

    // The subscriber list is replaced, never changed in place, when a
    // subscriber comes or goes: a send takes the current list under the lock
    // by one pointer copy and walks it outside the lock. None while there is
    // no subscriber.
    struct State {
        std::mutex mutex;
        std::shared_ptr<const Entries> entries;
        std::optional<Completion> completion;
    };

    std::shared_ptr<const Entries> snapshot() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries;
    }

    std::shared_ptr<State> state_;
};

// A subject that holds a current value (Combine's CurrentValueSubject): a new
// subscriber receives the current value first, and send() updates it. No lock
// of the subject is held while a callback runs, so callbacks may send,
// subscribe and cancel, also from other threads they wait for. Each value
// carries a version; a subscriber receives versions in increasing order and
// never one older than what it has seen, so when sends race on several
// threads it may skip a value that was already superseded, never go back to
// it. The subscriber's own lock is held during its callbacks, as with Subject.
template <typename T>
class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T value) : value_(std::move(value)) {}

    T value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    Cancellable sink(typename Subject<T>::ValueHandler receiveValue,
                     typename Subject<T>::CompletionHandler receiveCompletion = {}) {
        auto receiver = std::make_shared<Receiver>(std::move(receiveValue));
        auto inner = std::make_shared<Cancellable>(subject_.sink(
            [receiver](const Stamped& stamped) { receiver->receive(stamped); },
            [receiver, completion = std::move(receiveCompletion)](const Completion& end) {
                receiver->end();
                if (completion) completion(end);
            }));
        // Subscribed first, then the current value: a send in between is
        // either in this snapshot or delivered after it.
        receiver->receive(current());
        return Cancellable([receiver, inner] {
            receiver->end();
            inner->cancel();
        });
    }

    void send(const T& value) {
        std::optional<Stamped> stamped;
        {
            std::lock_guard lock(mutex_);
            if (completed_) return;
            value_ = value;
            stamped.emplace(Stamped{++version_, value});
        }
        subject_.send(*stamped);
    }
    void send(const Completion& completion) {
        {
            std::lock_guard lock(mutex_);
            completed_ = true;
        }
        subject_.send(completion);
    }
    bool isCompleted() const { return subject_.isCompleted(); }

private:
    struct Stamped {
        uint64_t version;
        T value;
    };

    class Receiver {
    public:
        explicit Receiver(typename Subject<T>::ValueHandler handler) : handler_(std::move(handler)) {}
        void receive(const Stamped& stamped) {
            std::lock_guard lock(mutex_);
            if (!active_ || (received_ && stamped.version <= version_)) return;
            received_ = true;
            version_ = stamped.version;
            if (handler_) handler_(stamped.value);
        }
        // Waits for a callback running on another thread; from inside one, returns at once.
        void end() {
            std::lock_guard lock(mutex_);
            active_ = false;
        }

    private:
        std::recursive_mutex mutex_;
        bool active_ = true;
        bool received_ = false;
        uint64_t version_ = 0;
        typename Subject<T>::ValueHandler handler_;
    };

    Stamped current() const {
        std::lock_guard lock(mutex_);
        return {version_, value_};
    }

    mutable std::mutex mutex_;
    T value_;
    uint64_t version_ = 0;
    bool completed_ = false;
    Subject<Stamped> subject_;
};

// A publisher (a cold stream): a source that starts when it is subscribed
// and sends to that one subscriber its values, then one completion (finished
// or failed), and nothing after. Subscribing returns the subscription's
// Cancellable; cancelling or dropping it ends the subscription (what a
// publisher does with a cancellation, and on which thread it calls back, it
// documents itself). The stream extractor, the shared packet stream and the
// event stage are built from these; a Subject feeds one through `sink`.
//
//   Support::Publisher<int> numbers = Support::publisherOf(std::vector{1, 2, 3});
//   auto subscription = numbers({[](const int& n) { ... }, [](const Support::Completion& end) { ... }});
template <typename T>
struct Subscriber {
    std::function<void(const T&)> receiveValue;
    std::function<void(const Completion&)> receiveCompletion;

    void send(const T& value) const {
        if (receiveValue) receiveValue(value);
    }
    void send(const Completion& completion) const {
        if (receiveCompletion) receiveCompletion(completion);
    }
};

template <typename T>
using Publisher = std::function<Cancellable(Subscriber<T>)>;

// The publisher that sends `values` one after another, synchronously on the
// subscribing thread, then finishes.
template <typename T>
Publisher<T> publisherOf(std::vector<T> values) {
    return [values = std::move(values)](Subscriber<T> subscriber) {
        for (const auto& value : values) subscriber.send(value);
        subscriber.send(Completion::finished());
        return Cancellable();
    };
}

} // namespace Support
