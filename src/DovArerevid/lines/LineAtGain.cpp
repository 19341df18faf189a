/*
 * Turns one peak reading at a gain into display texts, a keyed stored form and a hash. The stored
 * form and the key look-ups use the same six key names, while the texts are for reading only and
 * are never parsed back here. The raw text also needs a spectrum, whose start time and sample
 * spacing turn the peak time into a sample index.
 */
#include "DovArerevid/lines/LineAtGain.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "Chemistry/catalogs/CodingKeyTable.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"

namespace DovArerevid {

namespace {

// encode and decode spell these names out themselves, so renaming a key means changing all three
// places.
constexpr Chemistry::CodingKeyTable<6> keys{{{
    {"amplitudeAtPeak", 0},
    {"timeAtPeak", 1},
    {"isClipped", 2},
    {"rawAmplitudeAtPeak", 3},
    {"gain", 4},
    {"definition", 5},
}}};

// The result depends on the order of the calls, because each one mixes in the seed left by the one
// before.
void combine(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

} // namespace

std::optional<std::string_view> LineAtGain::codingKey(int value) { return keys.text(value); }
std::optional<int> LineAtGain::codingKeyValue(std::string_view text) { return keys.value(text); }

LineAtGain::LineAtGain(std::optional<Instruments::Gain> gain, std::optional<Support::UUID> definition,
                       float amplitudeAtPeak, std::optional<float> rawAmplitudeAtPeak, double timeAtPeak,
                       bool isClipped)
    : gain(gain), definition(definition), amplitudeAtPeak(amplitudeAtPeak), rawAmplitudeAtPeak(rawAmplitudeAtPeak),
      timeAtPeak(timeAtPeak), isClipped(isClipped) {}

std::string LineAtGain::description() const {
    char buffer[64];
    // Amplitudes are held in volts and times in seconds, so 0.0125 and 0.0000125 read "12.5mV @
    // 12.50µs".
    const float millivolts = amplitudeAtPeak * 1000.0f;
    std::snprintf(buffer, sizeof buffer, "%.1fmV @ %.2f\u00b5s", double(millivolts), timeAtPeak * 1000000.0);
    return buffer;
}

std::optional<std::string> LineAtGain::rawAmplitudeText(const MassSpectrum* spectrum, bool hexadecimal) const {
    if (!spectrum || !rawAmplitudeAtPeak || *rawAmplitudeAtPeak == 0) return std::nullopt;
    // With t0 at 0, dt at 1 ns and a peak at 12.5 µs the index is 12500; a raw amplitude of 200
    // then gives "200@12500", or "0x00C8@0x30D4" in hexadecimal. A dt of zero yields an infinity
    // or NaN, which the finite check turns into no text.
    const double index = std::round((timeAtPeak - spectrum->t0()) / spectrum->dt());
    const float raw = std::round(*rawAmplitudeAtPeak);
    // An index or amplitude that is no finite integer of the int range gives no text.
    constexpr double lowest = double(std::numeric_limits<int>::min());
    constexpr double highest = double(std::numeric_limits<int>::max());
    if (!std::isfinite(index) || index < lowest || index > highest) return std::nullopt;
    if (!std::isfinite(raw) || double(raw) < lowest || double(raw) > highest) return std::nullopt;
    char buffer[64];
    // Negative values wrap to unsigned here, so -1 prints as 0xFFFFFFFF.
    if (hexadecimal)
        std::snprintf(buffer, sizeof buffer, "0x%04X@0x%04X", unsigned(int(raw)), unsigned(int(index)));
    else
        std::snprintf(buffer, sizeof buffer, "%.0f@%i", double(raw), int(index));
    return buffer;
}

void LineAtGain::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encodeOrNil("gain", gain);
    c.encodeOrNil("definition", definition);
    c.encode("amplitudeAtPeak", amplitudeAtPeak);
    c.encodeOrNil("rawAmplitudeAtPeak", rawAmplitudeAtPeak);
    c.encode("timeAtPeak", timeAtPeak);
    c.encode("isClipped", isClipped);
}

LineAtGain LineAtGain::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    LineAtGain record;
    record.gain = c.decodeIfPresent<Instruments::Gain>("gain");
    record.definition = c.decodeIfPresent<Support::UUID>("definition");
    c.decode("amplitudeAtPeak", record.amplitudeAtPeak);
    record.rawAmplitudeAtPeak = c.decodeIfPresent<float>("rawAmplitudeAtPeak");
    c.decode("timeAtPeak", record.timeAtPeak);
    c.decode("isClipped", record.isClipped);
    return record;
}

size_t LineAtGain::hashValue() const {
    size_t seed = 0;
    // The added 1 keeps a gain whose value is 0 apart from no gain. Both amplitudes stay out of
    // the hash, so records differing only there collide.
    combine(seed, gain ? size_t(*gain) + 1 : 0);
    combine(seed, definition ? std::hash<Support::UUID>{}(*definition) : 0);
    combine(seed, std::hash<double>{}(timeAtPeak));
    combine(seed, size_t(isClipped));
    return seed;
}

} // namespace DovArerevid
