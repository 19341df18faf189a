/*
 * Conversions between the rating scale and its text, star and raw forms, where the star count and
 * the raw value are the same number.
 */
#include "DovArerevid/lines/Quality.hpp"

#include <functional>

namespace DovArerevid {

std::string_view description(Quality quality) { return Support::text(quality); }

std::vector<Quality> allQualities() {
    return {Quality::notApplicable, Quality::fail, Quality::fair, Quality::good, Quality::veryGood, Quality::excellent};
}

std::optional<Quality> qualityFromStars(std::string_view stars) {
    static constexpr std::string_view star = "\u272D";
    // Lengths are in bytes, and one star takes three in UTF-8: nine bytes make three stars, which
    // is good, while ten are rejected.
    if (stars.empty() || stars.size() % star.size() != 0) return std::nullopt;
    const size_t count = stars.size() / star.size();
    if (count > 5) return std::nullopt;
    for (size_t i = 0; i < count; ++i)
        if (stars.substr(i * star.size(), star.size()) != star) return std::nullopt;
    // The cast holds because count is 1 to 5 here, matching fail to excellent.
    return static_cast<Quality>(count);
}

std::optional<Quality> qualityFromRaw(int64_t raw) { return Support::fromRaw<Quality>(raw); }

size_t hashValue(Quality quality) { return std::hash<int>{}(static_cast<int>(quality)); }

} // namespace DovArerevid
