#pragma once
// The six-step rating scale: how well a line's identification fits, how well
// a spectrum or a data set is calibrated. Ordered by raw value, notApplicable
// (0) lowest and excellent (5) highest; declared from excellent down. Keyed
// coding: the bare raw value, 0 to 5.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace DovArerevid {

enum class Quality : int { notApplicable = 0, fail = 1, fair = 2, good = 3, veryGood = 4, excellent = 5 };

// "Excellent", "Very Good", "Good", "Fair", "Fail", "N/A".
std::string_view description(Quality quality);

// Every case from the lowest to the highest: notApplicable … excellent.
std::vector<Quality> allQualities();

// One to five "✭" (U+272D) give fail … excellent by count; any other text none.
std::optional<Quality> qualityFromStars(std::string_view stars);

// The case of a raw value 0 … 5; any other value none.
std::optional<Quality> qualityFromRaw(int64_t raw);

// The case tests: isCase(q, Quality::fair) reads whether q is fair;
// setCase(q, Quality::fair, true) makes q fair, with false leaves q alone.
constexpr bool isCase(Quality quality, Quality which) { return quality == which; }
constexpr void setCase(Quality& quality, Quality which, bool on) {
    if (on) quality = which;
}

// The hash of the raw value.
size_t hashValue(Quality quality);

} // namespace DovArerevid

template <> struct Support::EnumTable<DovArerevid::Quality> {
    static constexpr std::string_view name = "Quality";
    static constexpr std::array<EnumEntry<DovArerevid::Quality, int64_t>, 6> entries{{
        {DovArerevid::Quality::excellent, 5, "Excellent"},
        {DovArerevid::Quality::veryGood, 4, "Very Good"},
        {DovArerevid::Quality::good, 3, "Good"},
        {DovArerevid::Quality::fair, 2, "Fair"},
        {DovArerevid::Quality::fail, 1, "Fail"},
        {DovArerevid::Quality::notApplicable, 0, "N/A"},
    }};
};
