#pragma once
// The packet library's stream vocabulary. An observable is a source of values
// that ends once, with completion or with an error; an observer receives its
// values, then that end; subscribing (calling the observable with an
// observer) starts the source and gives a disposal that ends the
// subscription early. The stream extractor, the shared packet stream of the
// front ends and the event stage are built from these.

#include <exception>
#include <functional>
#include <vector>

namespace Shardmill {

template <typename T>
struct Observer {
    std::function<void(const T&)> next;
    std::function<void(std::exception_ptr)> error;
    std::function<void()> completed;
};

// Ends a subscription; running it again does nothing more.
using Disposal = std::function<void()>;

template <typename T>
using Observable = std::function<Disposal(Observer<T>)>;

// The observable that emits `values` one after another, synchronously on the
// subscribing thread, then completes.
template <typename T>
Observable<T> observableOf(std::vector<T> values) {
    return [values = std::move(values)](Observer<T> observer) -> Disposal {
        for (const auto& value : values)
            if (observer.next) observer.next(value);
        if (observer.completed) observer.completed();
        return [] {};
    };
}

} // namespace Shardmill
