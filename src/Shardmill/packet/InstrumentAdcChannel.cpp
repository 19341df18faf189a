/*
 * Builds a channel's limits and its full reading from its row and calibration in the shared table.
 */
#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace Shardmill {

std::vector<double> InstrumentAdcChannel::range() const {
    const int64_t raw = rawValue();
    // The pair follows the counts, so a falling calibration would put the larger value first.
    if (raw >= 0 && raw <= 38) return {value(0), value(4095)};
    if (raw >= 40 && raw <= 42) return {0.0, 1.0};
    return {};
}

InstrumentValue::InstrumentValue InstrumentAdcChannel::instrumentValue(int64_t count) const {
    return InstrumentValue::InstrumentValue(valueType(), count, std::string(mnemonic()), std::string(description()),
                                            value(count), std::nullopt, std::nullopt, formatter());
}

} // namespace Shardmill
