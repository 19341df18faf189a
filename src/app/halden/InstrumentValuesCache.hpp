#pragma once
// Lists of instrument values by identifier, in the layout of the
// application's record caches; no part of the application fills it yet.

#include <optional>
#include <vector>

#include "InstrumentValue/InstrumentValue.hpp"
#include "app/halden/RecordStateCache.hpp"

namespace Corvale {

class InstrumentValuesCache : public RecordStateCache<std::optional<std::vector<InstrumentValue::InstrumentValue>>> {};

} // namespace Corvale
