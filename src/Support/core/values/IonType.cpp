/*
 * Looks up an ion type's text in its enumeration table.
 */
#include "Support/core/values/IonType.hpp"

namespace Support {

std::string_view description(IonType ionType) { return text(ionType); }

} // namespace Support
