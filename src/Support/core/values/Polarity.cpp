/*
 * Looks up a polarity's text in its enumeration table.
 */
#include "Support/core/values/Polarity.hpp"

namespace Support {

std::string_view description(Polarity polarity) { return text(polarity); }

} // namespace Support
