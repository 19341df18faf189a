#pragma once
// A value guarded by a serial queue of its own, labelled "NumericsSyncQueue";
// accesses to one instance are serialised, different instances run
// independently. Reads, writes and `modify` are those of `Synchronized`.

#include <memory>
#include <utility>

#include "NumericalMethods/Synchronized.hpp"
#include "Support/core/SerialQueue.hpp"

namespace NumericalMethods {

template <typename Value>
class SyncedProperty : public Synchronized<Value> {
public:
    SyncedProperty(Value value, std::shared_ptr<Support::SerialQueue> queue)
        : Synchronized<Value>(std::move(value), std::move(queue)) {}
    explicit SyncedProperty(Value wrappedValue)
        : SyncedProperty(std::move(wrappedValue), std::make_shared<Support::SerialQueue>("NumericsSyncQueue")) {}
};

} // namespace NumericalMethods
