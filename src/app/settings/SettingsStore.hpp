#pragma once
// The application's settings store: property-list values by key, as the
// preference manager reads and writes them. The desktop application keeps
// them in a QSettings file (src/app/ui); tests and the command line keep them
// in memory (MemorySettingsStore). A key never written reads as absent, so
// readers supply their own defaults and defaults are never stored.
//
// Every implementation may be called from any thread.

#include <optional>
#include <string_view>

#include "Support/core/coding/CodingValue.hpp"

namespace Corvale {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<Support::CodingValue> value(std::string_view key) const = 0;
    virtual void setValue(std::string_view key, Support::CodingValue value) = 0;
    virtual void removeValue(std::string_view key) = 0;
};

} // namespace Corvale
