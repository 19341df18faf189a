#pragma once
// The Tavo waveform channel a processed-event parameter key describes; the
// science catalog's parameters name the channel they were measured on.

#include "Shardmill/processed/TavoProcessedEventParameter.hpp"
#include "Shardmill/tavo/science/TavoSciDataType.hpp"

namespace Shardmill::TavoProcessedEventParameters {

// The channel the key describes: ion grid (qi), target (qt), velocity grid
// (qv and rawData), mid gain (tof); undefined for the event keys.
TavoSciDataType sciDataType(TavoProcessedEventParameter key);

} // namespace Shardmill::TavoProcessedEventParameters
