#pragma once
// The formatter that switches axis labels off: the empty text for every value.

#include "Support/formatting/Formatter.hpp"

namespace Support {

class EmptyFormatter : public Formatter {
public:
    std::string string(const std::any&) const override { return {}; }
};

} // namespace Support
