#pragma once
// A line as measured in one gain channel: the channel's gain stage and
// definition, the amplitude (volts, and raw DN when known), the peak time and
// whether the channel clipped. A line keeps one per waveform identifier in
// `lineAtMultipleGain`; the event records fill them.
//
// `id` is drawn anew whenever a record is made or decoded and never stored,
// so it takes no part in equality: two records are equal, and hash alike,
// when gain, definition, peak time and clipping are equal.

#include <cstddef>
#include <optional>
#include <string>

#include "DovArerevid/lines/LineAtGainProtocol.hpp"
#include "Instruments/definitions/Gain.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace DovArerevid {

class MassSpectrum;

struct LineAtGain {
    // Key texts are the field names; their integer values differ from the field order.
    static std::optional<std::string_view> codingKey(int value);
    static std::optional<int> codingKeyValue(std::string_view text);

    Support::UUID id = Support::UUID();
    std::optional<Instruments::Gain> gain;
    std::optional<Support::UUID> definition;
    float amplitudeAtPeak = 0;
    std::optional<float> rawAmplitudeAtPeak;
    double timeAtPeak = 0;
    bool isClipped = false;

    LineAtGain() = default;
    LineAtGain(std::optional<Instruments::Gain> gain, std::optional<Support::UUID> definition, float amplitudeAtPeak,
               std::optional<float> rawAmplitudeAtPeak, double timeAtPeak, bool isClipped);

    // "12.3mV @ 1.50µs"
    std::string description() const;
    // The raw amplitude at its sample index in the spectrum: "0x03FF@0x03E8"
    // or "1023@1000"; none without a spectrum, for a raw amplitude absent or
    // 0, and when the index or the amplitude is not a finite integer.
    std::optional<std::string> rawAmplitudeText(const MassSpectrum* spectrum, bool hexadecimal) const;

    void encode(Support::Encoder& encoder) const;
    static LineAtGain decode(const Support::Decoder& decoder);

    friend bool operator==(const LineAtGain& a, const LineAtGain& b) {
        return a.gain == b.gain && a.definition == b.definition && a.timeAtPeak == b.timeAtPeak &&
               a.isClipped == b.isClipped;
    }
    size_t hashValue() const;
};

static_assert(LineAtGainProtocol<LineAtGain>);

} // namespace DovArerevid

template <> struct std::hash<DovArerevid::LineAtGain> {
    size_t operator()(const DovArerevid::LineAtGain& value) const { return value.hashValue(); }
};
