#pragma once
// A record type stored in a table of the reference database (spectrometers,
// waveform and electrode definitions, line types, materials, references, ...).
// Each record type names the database in which its records are looked up; the
// value lives in one process-wide, thread-safe variable per record type and is
// absent until the application sets it.

#include <concepts>
#include <memory>
#include <mutex>

namespace Support {

class ReferenceDatabase;

template <typename T>
concept ReferenceDatabaseItem = requires {
    { T::referenceDatabase() } -> std::convertible_to<std::shared_ptr<ReferenceDatabase>>;
};

// Gives a record type its `referenceDatabase` variable:
//   struct Material : Support::ReferenceDatabaseItemBase<Material> { ... };
template <typename Derived>
class ReferenceDatabaseItemBase {
public:
    static std::shared_ptr<ReferenceDatabase> referenceDatabase() {
        std::scoped_lock lock(mutex_);
        return database_;
    }
    static void setReferenceDatabase(std::shared_ptr<ReferenceDatabase> database) {
        std::scoped_lock lock(mutex_);
        database_ = std::move(database);
    }

private:
    static inline std::mutex mutex_;
    static inline std::shared_ptr<ReferenceDatabase> database_;
};

} // namespace Support
