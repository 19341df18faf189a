/*
 * Builds the display reading of an AID, pairing padded hexadecimal text with the number it came
 * from.
 */
#include "Shardmill/event/InstrumentEvent.hpp"

#include <cstdio>

namespace Shardmill {

InstrumentValue::InstrumentValue aidInstrumentValue(int64_t aid) {
    char text[16];
    // The cast keeps the low 32 bits: 0x1A2B reads "00001A2B", -1 reads "FFFFFFFF".
    std::snprintf(text, sizeof text, "%08X", unsigned(uint32_t(aid)));
    InstrumentValue::InstrumentValue value;
    value.type = InstrumentValue::InstrumentValueType::state;
    value.name = "AID";
    value.stringValue = text;
    value.formatter = InstrumentValue::InstrumentValueFormatter::none;
    value.rawValue = aid;
    value.rawName = "aid";
    return value;
}

} // namespace Shardmill
