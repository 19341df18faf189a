#pragma once
// An asynchronous stream of values with unbounded buffering (Swift's
// AsyncStream): producers hand values to a Continuation, which never blocks;
// a consumer takes them in the order they were yielded with next(), which
// waits until a value arrives or the stream has finished. The stream finishes
// once: by Continuation::finish(), or when the last copy of its Continuation
// is destroyed (the producer went away). Values yielded after that are
// dropped; values yielded before it are still handed out, and next() then
// gives none. The processing runs of the accelerator records and the batch
// operations report their progress this way.
//
// Thread-safe: any thread may yield or finish, any thread may consume (each
// value goes to one consumer). The termination handler runs once, on the
// thread that finishes the stream, outside the stream's lock.
//
//   Support::AsyncStream<double> fractions;
//   auto continuation = fractions.continuation();
//   std::jthread worker([continuation] { continuation.yield(0.5); continuation.finish(); });
//   for (double fraction : fractions) ...   // 0.5, then the loop ends

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace Support {

template <typename T>
class AsyncStream {
    struct State {
        std::mutex mutex;
        std::condition_variable_any available;
        std::deque<T> buffer;
        bool finished = false;
        std::function<void()> onTermination;

        bool yield(T value) {
            {
                std::lock_guard lock(mutex);
                if (finished) return false;
                buffer.push_back(std::move(value));
            }
            available.notify_one();
            return true;
        }
        void finish() {
            std::function<void()> handler;
            {
                std::lock_guard lock(mutex);
                if (finished) return;
                finished = true;
                handler = std::exchange(onTermination, nullptr);
            }
            available.notify_all();
            if (handler) handler();
        }
    };

    // Shared by the copies of one Continuation; its end is the producer's end.
    struct Producer {
        explicit Producer(std::shared_ptr<State> state) : state(std::move(state)) {}
        Producer(const Producer&) = delete;
        Producer& operator=(const Producer&) = delete;
        ~Producer() { state->finish(); }
        std::shared_ptr<State> state;
    };

public:
    // The producing side. Copies share the stream; the stream finishes when
    // finish() is called or the last copy is destroyed.
    class Continuation {
    public:
        // Buffers `value`; false when the stream has already finished (the value is dropped).
        bool yield(T value) const { return producer_->state->yield(std::move(value)); }
        // Ends the stream; later calls do nothing.
        void finish() const { producer_->state->finish(); }
        bool isFinished() const {
            std::lock_guard lock(producer_->state->mutex);
            return producer_->state->finished;
        }
        // `handler` runs once when the stream finishes (at once, on this
        // thread, when it already has).
        void setOnTermination(std::function<void()> handler) const {
            auto& state = *producer_->state;
            {
                std::lock_guard lock(state.mutex);
                if (!state.finished) {
                    state.onTermination = std::move(handler);
                    return;
                }
            }
            if (handler) handler();
        }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<Producer> producer) : producer_(std::move(producer)) {}
        std::shared_ptr<Producer> producer_;
    };

    AsyncStream() : state_(std::make_shared<State>()) {}
    AsyncStream(AsyncStream&&) noexcept = default;
    AsyncStream& operator=(AsyncStream&&) noexcept = default;
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;

    // The stream's producing side (every call gives a copy of the same one).
    // A stream whose continuation was never asked for never finishes by
    // itself: ask for it before handing the stream out.
    Continuation continuation() {
        std::shared_ptr<Producer> producer;
        {
            std::lock_guard lock(state_->mutex);
            producer = producer_.lock();
            if (!producer) {
                producer = std::make_shared<Producer>(state_);
                producer_ = producer;
            }
        }
        return Continuation(std::move(producer));
    }

    // The next value, waiting for it; none once the stream has finished and
    // every value has been taken.
    std::optional<T> next() {
        std::unique_lock lock(state_->mutex);
        state_->available.wait(lock, [&] { return !state_->buffer.empty() || state_->finished; });
        return popLocked();
    }
    // As next(), but also gives none when `stop` is requested while waiting.
    std::optional<T> next(std::stop_token stop) {
        std::unique_lock lock(state_->mutex);
        state_->available.wait(lock, stop, [&] { return !state_->buffer.empty() || state_->finished; });
        return popLocked();
    }
    // The next value when one is buffered, without waiting.
    std::optional<T> tryNext() {
        std::lock_guard lock(state_->mutex);
        return popLocked();
    }
    // Every value up to the end of the stream (waits for the end).
    std::vector<T> collect() {
        std::vector<T> values;
        while (auto value = next()) values.push_back(std::move(*value));
        return values;
    }
    // True once the stream has finished (values may still be buffered).
    bool isFinished() const {
        std::lock_guard lock(state_->mutex);
        return state_->finished;
    }

    // Range-for over the stream: each step waits for the next value.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        const T& operator*() const { return *current_; }
        Iterator& operator++() {
            current_ = stream_->next();
            return *this;
        }
        bool operator==(const Iterator& other) const { return !current_ && !other.current_; }

    private:
        friend class AsyncStream;
        explicit Iterator(AsyncStream* stream) : stream_(stream), current_(stream->next()) {}
        AsyncStream* stream_ = nullptr;
        std::optional<T> current_;
    };
    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

    // A stream with its continuation, for producers that hand the stream out.
    static std::pair<AsyncStream, Continuation> makeStream() {
        AsyncStream stream;
        auto continuation = stream.continuation();
        return {std::move(stream), std::move(continuation)};
    }

private:
    std::optional<T> popLocked() {
        if (state_->buffer.empty()) return std::nullopt;
        std::optional<T> value(std::move(state_->buffer.front()));
        state_->buffer.pop_front();
        return value;
    }

    std::shared_ptr<State> state_;
    std::weak_ptr<Producer> producer_;
};

} // namespace Support
