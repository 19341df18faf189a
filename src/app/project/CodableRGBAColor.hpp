#pragma once
// A colour as four components (red, green, blue, alpha), stored as a record
// of the numbers "r", "g", "b", "a"; the housekeeping channel plot settings
// keep their colours this way. Reading needs all four.

#include "Support/core/coding/Coding.hpp"

namespace Corvale {

struct CodableRGBAColor {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    void encode(Support::Encoder& encoder) const;
    static CodableRGBAColor decode(const Support::Decoder& decoder);
    friend bool operator==(const CodableRGBAColor&, const CodableRGBAColor&) = default;
};

} // namespace Corvale
