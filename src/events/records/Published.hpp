#pragma once
// A published property of an observable record: each assignment first
// announces the new value on the property's own subject (on the assigning
// thread, also when the value does not change) and then stores it. The
// subject can be read and replaced. No lock: the record's owner keeps one
// thread at a time on it.

#include <memory>
#include <utility>

#include "Support/core/concurrency/Subject.hpp"

namespace Events {

template <typename T> class Published {
  public:
    using Publisher = std::shared_ptr<Support::Subject<T>>;

    explicit Published(T value) : value_(std::move(value)), publisher_(std::make_shared<Support::Subject<T>>()) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return value_; }
    void set(T value) {
        if (publisher_) publisher_->send(value);
        value_ = std::move(value);
    }
    const Publisher& publisher() const { return publisher_; }
    void setPublisher(Publisher publisher) { publisher_ = std::move(publisher); }

  private:
    T value_;
    Publisher publisher_;
};

} // namespace Events
