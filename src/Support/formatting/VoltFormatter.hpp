#pragma once
// Writes a single-precision voltage as a short axis label, by tiers of the
// signed value: "2.5V" (v ≥ 1), "250mV" (≥ 0.1), "25.0mV" (≥ 0.01),
// "2.50mV" (≥ 0.001), else "…µV" (every negative value included). Zero, NaN
// and any value that is not a float give the empty text.

#include "Support/formatting/Formatter.hpp"

namespace Support {

class VoltFormatter : public Formatter {
public:
    std::string string(float value) const;
    std::string string(const std::any& value) const override;
};

} // namespace Support
