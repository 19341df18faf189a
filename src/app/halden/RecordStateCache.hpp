#pragma once
// The shape of the application's per-identifier record caches: a table from
// identifier to the state of one record (a fetch in progress, whose shared
// future yields the record or its error; the record once known; the error of
// a failed fetch), every access one step under the cache's lock. The
// remote-database hub's spectrometer cache, the instrument-values cache and
// the data-set cache are made of it.

#include <cstddef>
#include <exception>
#include <future>
#include <map>
#include <optional>
#include <variant>

#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

template <typename Value> class RecordStateCache {
  public:
    struct InProgress {
        std::shared_future<Value> task;
    };
    struct Completed {
        Value value;
    };
    struct Failed {
        std::exception_ptr error;
    };
    using State = std::variant<InProgress, Completed, Failed>;
    using Table = std::map<Support::UUID, State>;

    std::optional<State> state(const Support::UUID& id) const {
        return cache_.withLock([&](const Table& table) -> std::optional<State> {
            const auto found = table.find(id);
            if (found == table.end()) return std::nullopt;
            return found->second;
        });
    }
    void setState(const Support::UUID& id, State state) {
        cache_.modify([&](Table& table) { table.insert_or_assign(id, std::move(state)); });
    }
    size_t count() const {
        return cache_.withLock([](const Table& table) { return table.size(); });
    }
    bool isEmpty() const { return count() == 0; }
    // Replaces the table by an empty one.
    void reset() { cache_.write({}); }

  protected:
    Support::Synchronized<Table> cache_;
};

} // namespace Corvale
