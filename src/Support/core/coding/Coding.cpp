/*
 * Writes a Date as the single value that the encoder's date strategy selects, with one branch per
 * form.
 */
#include "Support/core/coding/Coding.hpp"

namespace Support {

void Coding<Date>::encode(Encoder& encoder, Date value) {
    switch (encoder.options().dateStrategy) {
    case DateCodingStrategy::deferredToDate: encoder.encodeValue(CodingValue(value)); return;
    case DateCodingStrategy::secondsSince1970: encoder.encodeValue(CodingValue(value.timeIntervalSince1970())); return;
    case DateCodingStrategy::millisecondsSince1970:
        // Fractions of a second survive the scaling: 1.5 s is written as 1500.
        encoder.encodeValue(CodingValue(value.timeIntervalSince1970() * 1000.0));
        return;
    case DateCodingStrategy::iso8601: encoder.encodeValue(CodingValue(value.iso8601String())); return;
    }
}

} // namespace Support
