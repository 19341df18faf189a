#pragma once
// Writes a number as a power-of-ten label: "0", "57" for 1 ≤ |v| < 100
// (truncated), else "10³" when the mantissa is 1, or "2.5∙10³" (mantissa with
// 0 or 1 decimal, "∙" U+2219). Axis labels and the mass, number-density and
// rate formatters use it. Any arithmetic value is accepted; anything else
// (and an infinite value) gives the empty text, NaN gives "NaN".

#include "Support/formatting/Formatter.hpp"

namespace Support {

class PowerFormatter : public Formatter {
public:
    std::string string(double value) const;
    std::string string(const std::any& value) const override;
};

} // namespace Support
