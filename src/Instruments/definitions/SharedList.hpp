#pragma once
// An immutable list whose copies share one storage: reading a long list out of
// a guarded property copies a pointer, not the elements. Writing means
// building a new list (or `modified`) and storing it.

#include <memory>
#include <vector>

namespace Instruments {

template <typename T>
class SharedList {
public:
    SharedList() : values_(noValues()) {}
    SharedList(std::vector<T> values) : values_(std::make_shared<const std::vector<T>>(std::move(values))) {}
    SharedList(std::initializer_list<T> values) : SharedList(std::vector<T>(values)) {}

    const std::vector<T>& values() const { return *values_; }
    operator const std::vector<T>&() const { return *values_; }
    size_t size() const { return values_->size(); }
    bool empty() const { return values_->empty(); }
    auto begin() const { return values_->begin(); }
    auto end() const { return values_->end(); }
    const T& operator[](size_t i) const { return (*values_)[i]; }
    const T& front() const { return values_->front(); }
    const T& back() const { return values_->back(); }
    // True when both handles share one storage.
    bool sharesStorage(const SharedList& other) const { return values_ == other.values_; }

    // A new list made by changing a copy of this one.
    template <typename F>
    SharedList modified(F&& change) const {
        std::vector<T> copy = *values_;
        change(copy);
        return SharedList(std::move(copy));
    }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        return a.values_ == b.values_ || *a.values_ == *b.values_;
    }

private:
    static const std::shared_ptr<const std::vector<T>>& noValues() {
        static const auto none = std::make_shared<const std::vector<T>>();
        return none;
    }
    std::shared_ptr<const std::vector<T>> values_;
};

} // namespace Instruments
