#pragma once
// The comma-separated export of the trend window: one row per sample of the
// selected channels, channels in selection order and each channel's samples
// in time order, under the header "key,utc,julianDay,value,unit". Dates are
// UTC "yyyy-MM-ddTHH:mm:ss.SSSZ"; numbers are written locale-free with the
// shortest digits that read back to the same value; values are times the
// channel's scale, as the plot shows them; lines end in LF.

#include <string>
#include <vector>

#include "Support/core/values/Date.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/housekeeping/HkValue.hpp"

namespace Corvale {

struct HKTrendsCSV {
    struct Channel {
        HKChannel channel;
        std::vector<HkValue> values;
    };

    static std::string text(const std::vector<Channel>& channels);
    // "2024-02-01T12:00:00.250Z": milliseconds, rounded down.
    static std::string utcText(Support::Date date);
};

} // namespace Corvale
