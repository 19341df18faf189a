/*
 * Converts dust origins to and from display text through the enumeration's table, with unknown as
 * the fallback.
 */
#include "DovArerevid/classification/DustOrigin.hpp"

namespace DovArerevid {

std::string_view description(DustOrigin origin) { return Support::text(origin); }

DustOrigin dustOriginFromDescription(std::string_view text) {
    return Support::fromText<DustOrigin>(text).value_or(DustOrigin::unknown);
}

} // namespace DovArerevid
