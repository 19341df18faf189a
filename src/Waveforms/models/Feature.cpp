/*
 * Writes a feature to a keyed container and reads it back under the same six key texts, which must
 * therefore stay equal on both sides.
 */
#include "Waveforms/models/Feature.hpp"

#include "Support/core/coding/Coding.hpp"

namespace Waveforms {

void Feature::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("time", time);
    c.encode("amplitude", amplitude);
    c.encode("name", name);
    c.encode("symbol", symbol);
    c.encode("times", times);
    c.encode("amplitudes", amplitudes);
}

Feature Feature::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Feature f;
    c.decode("time", f.time);
    c.decode("amplitude", f.amplitude);
    c.decode("name", f.name);
    c.decode("symbol", f.symbol);
    // Absent lists keep the empty vectors of the default-constructed feature.
    c.decodeIfPresent("times", f.times);
    c.decodeIfPresent("amplitudes", f.amplitudes);
    return f;
}

} // namespace Waveforms
