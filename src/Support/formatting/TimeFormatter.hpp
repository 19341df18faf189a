#pragma once
// The fourth axis-label formatter of the family; nothing in the system uses
// it. It writes single-precision values in the volt tiers of VoltFormatter
// without the 0.001 tier: "%.1fV" (v ≥ 1), "%.0fmV" (≥ 0.1), "%.1fmV"
// (≥ 0.01), else "%.0fµV"; zero and non-float values give the empty text.

#include "Support/formatting/Formatter.hpp"

namespace Support {

class TimeFormatter : public Formatter {
public:
    std::string string(float value) const;
    std::string string(const std::any& value) const override;
};

} // namespace Support
