/*
 * Writes a colour as a keyed record and reads it back; both directions must use the same four
 * keys, or stored colours can no longer be read.
 */
#include "app/project/CodableRGBAColor.hpp"

namespace Corvale {

void CodableRGBAColor::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("r", r);
    c.encode("g", g);
    c.encode("b", b);
    c.encode("a", a);
}

CodableRGBAColor CodableRGBAColor::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    CodableRGBAColor color;
    c.decode("r", color.r);
    c.decode("g", color.g);
    c.decode("b", color.b);
    c.decode("a", color.a);
    return color;
}

} // namespace Corvale
