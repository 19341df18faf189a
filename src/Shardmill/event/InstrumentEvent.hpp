#pragma once
// What the three event kinds assembled from science packets (`TavoEvent`,
// `RumaEvent`, `QorEvent`) share: the callback through which their
// extraction reports plain-text findings to the user (sample counts, Rice
// diagnostics), called synchronously on the extractor's worker thread, and
// the reading of their acquisition identifier.

#include <cstdint>

#include "InstrumentValue/InstrumentValue.hpp"
#include "Shardmill/packet/EventReportHandler.hpp"

namespace Shardmill {

// The "AID" reading of an assembled event: a state whose text is the
// acquisition identifier as eight upper-case hexadecimal digits.
InstrumentValue::InstrumentValue aidInstrumentValue(int64_t aid);

} // namespace Shardmill
