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

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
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
    struct State;

public:
    using ValueHandler = std::function<void(const T&)>;
    using CompletionHandler = std::function<void(const Completion&)>;

    // What one subscription delivers to. sink() makes one from two handlers;
    // a subscriber object of its own (CurrentValueSubject's) derives from it.
    // receive() and complete() take the receiver's own lock and call the
    // hooks only while the subscription is active: complete() ends it, and so
    // does the subscription's cancellation, which waits for a hook running on
    // another thread (from inside a hook it returns at once).
    class Receiver {
    public:
        virtual ~Receiver() = default;

        void receive(const T& value) {
            std::lock_guard lock(mutex_);
            if (active_) receiveValue(value);
        }
        void complete(const Completion& completion) {
            std::lock_guard lock(mutex_);
            if (!active_) return;
            active_ = false;
            receiveCompletion(completion);
        }
        // Ends the subscription, then leaves the subject's list unless the
        // subject is gone.
        void cancel() {
            {
                std::lock_guard lock(mutex_);
                active_ = false;
            }
            if (const auto state = state_.lock()) state->remove(this);
        }

    protected:
        virtual void receiveValue(const T& value) = 0;
        virtual void receiveCompletion(const Completion& completion) = 0;

    private:
        friend class Subject;
        std::weak_ptr<State> state_;
        // Recursive, so that a hook may cancel its own subscription.
        std::recursive_mutex mutex_;
        bool active_ = true;
    };

    Subject() = default;
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    Cancellable sink(ValueHandler receiveValue, CompletionHandler receiveCompletion = {}) {
        return sink(std::make_shared<Handlers>(std::move(receiveValue), std::move(receiveCompletion)));
    }
    // Subscribes `receiver` (not subscribed before); after completion it
    // receives the completion at once.
    Cancellable sink(const std::shared_ptr<Receiver>& receiver) {
        const auto state = madeState();
        receiver->state_ = state->weak_from_this();
        std::optional<Completion> ended;
        {
            std::lock_guard lock(state->mutex);
            if (state->completion) {
                ended = state->completion;
            } else {
                const auto& current = state->entries;
                auto entries = std::make_shared<Entries>();
                entries->reserve((current ? current->size() : 0) + 1);
                if (current) entries->assign(current->begin(), current->end());
                entries->push_back(receiver);
                state->entries = std::move(entries);
            }
        }
        if (ended) receiver->complete(*ended);
        return Cancellable(std::weak_ptr<Receiver>(receiver));
    }

    void send(const T& value) const {
        const auto entries = snapshot();
        if (!entries) return;
        for (const auto& entry : *entries)
            entry->receive(value);
    }

    // The first completion counts; later ones and values after it are dropped.
    void send(const Completion& completion) const {
        const auto state = madeState();
        std::shared_ptr<const Entries> entries;
        {
            std::lock_guard lock(state->mutex);
            if (state->completion) return;
            state->completion = completion;
            entries.swap(state->entries);
        }
        if (!entries) return;
        for (const auto& entry : *entries)
            entry->complete(completion);
    }

    bool isCompleted() const {
        const auto state = existingState();
        if (!state) return false;
        std::lock_guard lock(state->mutex);
        return state->completion.has_value();
    }
    size_t subscriberCount() const {
        const auto state = existingState();
        if (!state) return 0;
        std::lock_guard lock(state->mutex);
        return state->entries ? state->entries->size() : 0;
    }

private:
    // The receiver of sink()'s two handlers.
    class Handlers final : public Receiver {
    public:
        Handlers(ValueHandler value, CompletionHandler completion)
            : value_(std::move(value)), completion_(std::move(completion)) {}

    private:
        void receiveValue(const T& value) override {
            if (value_) value_(value);
        }
        void receiveCompletion(const Completion& completion) override {
            if (completion_) completion_(completion);
        }
        ValueHandler value_;
        CompletionHandler completion_;
    };

    using Entries = std::vector<std::shared_ptr<Receiver>>;

    // The subscriber list is replaced, never changed in place, when a
    // subscriber comes or goes: a send takes the current list under the lock
    // by one pointer copy and walks it outside the lock. None while there is
    // no subscriber.
    struct State : std::enable_shared_from_this<State> {
        std::mutex mutex;
        std::shared_ptr<const Entries> entries;
        std::optional<Completion> completion;

        void remove(const Receiver* receiver) {
            std::lock_guard lock(mutex);
            if (!entries) return;
            const auto found = std::find_if(entries->begin(), entries->end(),
                                            [receiver](const auto& entry) { return entry.get() == receiver; });
            if (found == entries->end()) return;
            if (entries->size() == 1) {
                entries = nullptr;
                return;
            }
            auto rest = std::make_shared<Entries>();
            rest->reserve(entries->size() - 1);
            rest->insert(rest->end(), entries->begin(), found);
            rest->insert(rest->end(), std::next(found), entries->end());
            entries = std::move(rest);
        }
    };

    std::shared_ptr<const Entries> snapshot() const {
        const auto state = existingState();
        if (!state) return nullptr;
        std::lock_guard lock(state->mutex);
        return state->entries;
    }

    // Most subjects (the published values of every record) are never
    // subscribed, so the shared state is made by the first subscription or
    // completion, on whichever thread comes first: threads that race make one
    // each and all but the first to publish it drop theirs, so nobody waits.
    // Until then a value sent reaches nobody, as it would anyway. The state
    // then stays until the subject goes; subscriptions hold it weakly and may
    // outlive the subject.
    State* madeState() const {
        if (const auto state = existingState()) return state;
        auto made = std::make_shared<State>();
        State* first = nullptr;
        if (!existing_.compare_exchange_strong(first, made.get(), std::memory_order_acq_rel,
                                               std::memory_order_acquire))
            return first;
        // Only the subject's destructor reads the owner; everyone else
        // reaches the state through existing_.
        owner_ = std::move(made);
        return owner_.get();
    }
    State* existingState() const { return existing_.load(std::memory_order_acquire); }

    mutable std::shared_ptr<State> owner_;
    mutable std::atomic<State*> existing_{nullptr};
};

// A subject that holds a current value (Combine's CurrentValueSubject): a new
// subscriber receives the current value first, and send() updates it. No lock
// of the subject is held while a callback runs, so callbacks may send,
// subscribe and cancel, also from other threads they wait for. Each value
// carries a version; a subscriber receives versions in increasing order and
// never one older than what it has seen, so when sends race on several
// threads it may skip a value that was already superseded, never go back to
// it. The subscriber's own lock is held during its callbacks, as with Subject.
//
// An owner that keeps a state of its own in step with the value (a record
// whose flags follow one of its properties) can give an observer instead of
// subscribing: it is called with every value sent, on the sending thread
// under the subject's lock, right after the value is stored and before any
// subscriber hears of it, so it sees the values in the order they are stored.
// It is not called for the initial value, and must not call back into the
// subject. It costs nothing per subject: no subscription, no allocation.
template <typename T>
class CurrentValueSubject {
public:
    using Observer = void (*)(void* owner, const T& value);

    explicit CurrentValueSubject(T value) : value_(std::move(value)) {}
    CurrentValueSubject(T value, Observer observer, void* owner)
        : value_(std::move(value)), observer_(observer), owner_(owner) {}

    T value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    Cancellable sink(typename Subject<T>::ValueHandler receiveValue,
                     typename Subject<T>::CompletionHandler receiveCompletion = {}) {
        auto receiver = std::make_shared<Receiver>(std::move(receiveValue), std::move(receiveCompletion));
        auto subscription = subject_.sink(receiver);
        // Subscribed first, then the current value: a send in between is
        // either in this snapshot or delivered after it.
        receiver->receive(current());
        return subscription;
    }

    void send(const T& value) {
        std::optional<Stamped> stamped;
        {
            std::lock_guard lock(mutex_);
            if (completed_) return;
            value_ = value;
            if (observer_) observer_(owner_, value_);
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

    // Delivers each version newer than the last it delivered.
    class Receiver final : public Subject<Stamped>::Receiver {
    public:
        Receiver(typename Subject<T>::ValueHandler value, typename Subject<T>::CompletionHandler completion)
            : value_(std::move(value)), completion_(std::move(completion)) {}

    private:
        void receiveValue(const Stamped& stamped) override {
            if (received_ && stamped.version <= version_) return;
            received_ = true;
            version_ = stamped.version;
            if (value_) value_(stamped.value);
        }
        void receiveCompletion(const Completion& completion) override {
            if (completion_) completion_(completion);
        }

        bool received_ = false;
        uint64_t version_ = 0;
        typename Subject<T>::ValueHandler value_;
        typename Subject<T>::CompletionHandler completion_;
    };

    Stamped current() const {
        std::lock_guard lock(mutex_);
        return {version_, value_};
    }

    mutable std::mutex mutex_;
    T value_;
    uint64_t version_ = 0;
    bool completed_ = false;
    Observer observer_ = nullptr;
    void* owner_ = nullptr;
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
