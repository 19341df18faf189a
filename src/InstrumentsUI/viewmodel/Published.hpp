#pragma once
// One published field of an editor's view model: a value that announces
// every write to its owner (before and after it is stored) and hands each new
// value to the field's change wiring while the previous value is still
// stored, so a write-back that reads the field sees the old value.
//
// The wiring follows the field like a subscription that skips the value
// present when it subscribes and drops a value equal to the last one it was
// handed: writing the value a field already holds runs nothing. A field may
// instead hand its first write after subscribing through unconditionally,
// and drop repeats only from then on.
//
//   Published<std::string> name{this, int(Field::name), "Unknown"};
//   name.subscribe([](const std::string& v) { ... });
//   name.set("Tavo");   // owner told, subscriber runs, value stored, owner told

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

namespace InstrumentsUI {

// The owner of published fields, told of each write by the field's number.
class PublishedOwner {
  public:
    virtual ~PublishedOwner() = default;
    virtual void publishedWillChange(int field) = 0;
    virtual void publishedDidChange(int field) = 0;
};

template <typename T> class Published {
  public:
    using Subscriber = std::function<void(const T&)>;

    Published(PublishedOwner* owner, int field, T initial = T{})
        : owner_(owner), field_(field), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return value_; }
    const T& operator()() const { return value_; }

    void set(T value) {
        owner_->publishedWillChange(field_);
        if constexpr (std::equality_comparable<T>) {
            if (subscriber_ && (!delivered_ || !(*delivered_ == value))) {
                delivered_ = value;
                const auto subscriber = subscriber_; // the subscriber may subscribe anew
                subscriber(value);
            }
        }
        value_ = std::move(value);
        owner_->publishedDidChange(field_);
    }

    // Replaces the field's subscriber; with `deliverFirstWrite` the next write
    // reaches it even when it equals the current value.
    void subscribe(Subscriber subscriber, bool deliverFirstWrite = false) {
        subscriber_ = std::move(subscriber);
        if constexpr (std::equality_comparable<T>) {
            if (deliverFirstWrite)
                delivered_.reset();
            else
                delivered_ = value_;
        }
    }
    void unsubscribe() {
        subscriber_ = nullptr;
        delivered_.reset();
    }

  private:
    PublishedOwner* owner_;
    int field_;
    T value_;
    Subscriber subscriber_;
    std::optional<T> delivered_;
};

} // namespace InstrumentsUI
