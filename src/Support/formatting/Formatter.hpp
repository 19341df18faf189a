#pragma once
// A formatter of plot-axis labels: turns an arbitrary value into a short text.
// The plotting wrapper hands its tick values over as whatever type it holds
// them in; a formatter writes the types it knows and gives the empty text for
// every other value. Parsing text back is not offered.

#include <any>
#include <string>

namespace Support {

class Formatter {
public:
    virtual ~Formatter() = default;
    // The label of the value; the empty text for values the formatter does not write.
    virtual std::string string(const std::any& value) const = 0;
};

} // namespace Support
