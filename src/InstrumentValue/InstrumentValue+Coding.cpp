/*
 * Writes an instrument value to a keyed container and reads it back under the same keys. The two
 * methods mirror each other, so a key changed in one must change in the other or stored values no
 * longer load.
 */
#include "InstrumentValue/InstrumentValue.hpp"

#include "Support/core/coding/Coding.hpp"

namespace InstrumentValue {

void InstrumentValue::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("type", type);
    c.encode("rawValue", rawValue);
    c.encode("rawName", rawName);
    // The optional fields are always written; an absent one as null.
    c.encodeOrNil("name", name);
    c.encodeOrNil("doubleValue", doubleValue);
    c.encodeOrNil("stringValue", stringValue);
    c.encodeOrNil("boolValue", boolValue);
    c.encode("formatter", formatter);
}

InstrumentValue InstrumentValue::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // Starts from the default value, whose optionals are empty and whose type and formatter are
    // none; the fields are then overwritten in place.
    InstrumentValue value;
    c.decode("type", value.type);
    c.decode("rawValue", value.rawValue);
    c.decode("rawName", value.rawName);
    c.decode("name", value.name);
    c.decode("doubleValue", value.doubleValue);
    c.decode("stringValue", value.stringValue);
    c.decode("boolValue", value.boolValue);
    c.decode("formatter", value.formatter);
    return value;
}

} // namespace InstrumentValue
