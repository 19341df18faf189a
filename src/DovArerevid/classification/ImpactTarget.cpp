/*
 * Looks up an impact target's display text in its enumeration table.
 */
#include "DovArerevid/classification/ImpactTarget.hpp"

namespace DovArerevid {

std::string_view description(ImpactTarget target) { return Support::text(target); }

} // namespace DovArerevid
