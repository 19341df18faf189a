/*
 * Writes a region under four text keys and rebuilds it from the same keys, so a key renamed in one
 * direction must be renamed in the other or stored regions no longer match.
 */
#include "events/spectrum/RegionOfInterest.hpp"

namespace Events {

void RegionOfInterest::encode(Support::Encoder& encoder) const {
    auto container = encoder.keyedContainer();
    container.encode("timeRange", timeRange);
    container.encode("massRange", massRange);
    container.encode("timeIntegral", timeIntegral);
    container.encode("massIntegral", massIntegral);
}

std::shared_ptr<RegionOfInterest> RegionOfInterest::decode(const Support::Decoder& decoder) {
    // Starts from the default bounds and integrals, which the four reads then overwrite in place.
    auto region = std::make_shared<RegionOfInterest>();
    const auto container = decoder.keyedContainer();
    container.decode("timeRange", region->timeRange);
    container.decode("massRange", region->massRange);
    container.decode("timeIntegral", region->timeIntegral);
    container.decode("massIntegral", region->massIntegral);
    return region;
}

} // namespace Events
