#pragma once
// Settings kept in memory for the life of the object: the store of the
// command line and of the tests.

#include <map>
#include <mutex>
#include <string>

#include "app/settings/SettingsStore.hpp"

namespace Corvale {

class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<Support::CodingValue> value(std::string_view key) const override;
    void setValue(std::string_view key, Support::CodingValue value) override;
    void removeValue(std::string_view key) override;

    // How many keys are written and not removed.
    size_t count() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Support::CodingValue, std::less<>> values_;
};

} // namespace Corvale
