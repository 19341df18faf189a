/*
 * Holds the values of a marked region behind one lock and tells observers which property was
 * replaced. Each setter stores its value under the lock and announces the name only after the lock
 * is released, so an observer can read the new value back at once. Decoding fills a plain state
 * first and writes it into the new region in a single step, without announcing anything.
 */
#include "Waveforms/waveform/RegionOfInterest.hpp"

#include "Support/core/coding/Coding.hpp"

namespace Waveforms {

void RegionOfInterest::setTimeRange(std::vector<double> v) {
    state_.withLock([&](State& s) { s.timeRange = std::move(v); });
    changes_.send("timeRange");
}
void RegionOfInterest::setMassRange(std::vector<double> v) {
    state_.withLock([&](State& s) { s.massRange = std::move(v); });
    changes_.send("massRange");
}
void RegionOfInterest::setTimeIntegral(double v) {
    state_.withLock([&](State& s) { s.timeIntegral = v; });
    changes_.send("timeIntegral");
}
void RegionOfInterest::setMassIntegral(double v) {
    state_.withLock([&](State& s) { s.massIntegral = v; });
    changes_.send("massIntegral");
}

void RegionOfInterest::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("timeRange", timeRange());
    c.encode("massRange", massRange());
    c.encode("timeIntegral", timeIntegral());
    c.encode("massIntegral", massIntegral());
}

std::shared_ptr<RegionOfInterest> RegionOfInterest::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    auto region = std::make_shared<RegionOfInterest>();
    // An exception from a key leaves before the region is written, so no half-filled region
    // reaches the caller.
    State s;
    c.decode("timeRange", s.timeRange);
    c.decode("massRange", s.massRange);
    c.decode("timeIntegral", s.timeIntegral);
    c.decode("massIntegral", s.massIntegral);
    region->state_.write(std::move(s));
    return region;
}

} // namespace Waveforms
