/*
 * Turns colour cases into names, sRGB values and platform colours, and stores colours as keyed
 * data. The included tables are indexed by the case's ordinal, so their order must match
 * ColorCase. A custom colour carries its own components, while the others take theirs from the
 * table and add an alpha. Encoding nests the values under the case's key text; decoding finds the
 * case again through an index of those texts, and data and fromData wrap the two in a property
 * list.
 */
#include "colours/Color.hpp"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "Support/formatting/CanonicalText.hpp"

namespace Colours {
namespace {

#include "colours/ColorTables.inc"

// Light desktop theme values of the system colours stand in the sRGB table at 1-14.
bool isSystem(int ordinal) { return ordinal >= firstSystemColor && ordinal < firstNamedColor; }

// Key texts by their NFC form; every key text is already NFC.
const std::unordered_map<std::string_view, ColorCase>& keyIndex() {
    // Built once on first use, which C++ makes thread-safe for a local static. The keys are views
    // into the static key table, so they stay valid and no text is copied.
    static const auto index = [] {
        std::unordered_map<std::string_view, ColorCase> map;
        map.reserve(colorCaseCount);
        for (int i = 0; i < colorCaseCount; ++i) map.emplace(keyTexts[i], ColorCase(i));
        return map;
    }();
    return index;
}

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Compares representations rather than values: a NaN equals an identical NaN, so a colour holding
// one still equals its copy, while 0.0 and -0.0 differ.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

std::string_view Color::description() const { return descriptions[caseNumber()]; }

std::array<uint8_t, 3> Color::srgbComponents(ColorCase colorCase) { return srgbValues[int(colorCase)]; }

// Custom components go out as calibrated RGB, table values as sRGB with each byte divided by 255,
// so 51 becomes 0.2. System colours are always opaque here, whatever alpha is stored.
PlatformColor Color::platformColor() const {
    if (isCustom()) return PlatformColor::calibratedRGB(red_, green_, blue_, alpha_);
    const auto& rgb = srgbValues[caseNumber()];
    const double alpha = isSystem(caseNumber()) ? 1.0 : alpha_;
    return PlatformColor::sRGB(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, alpha);
}

Color Color::withAlpha(double alpha) const {
    Color result = *this;
    // A system colour ignores the requested alpha and stays at 1.
    result.alpha_ = isSystemColor() ? 1.0 : alpha;
    return result;
}

bool operator==(const Color& a, const Color& b) {
    return a.case_ == b.case_ && sameBits(a.alpha_, b.alpha_) && sameBits(a.red_, b.red_) &&
           sameBits(a.green_, b.green_) && sameBits(a.blue_, b.blue_);
}

// An ordinal outside the table gives an empty view instead of reading past its end.
std::string_view Color::CodingKeys::stringValue(int ordinal) {
    return ordinal >= 0 && ordinal < colorCaseCount ? keyTexts[ordinal] : std::string_view();
}

std::optional<ColorCase> Color::CodingKeys::fromString(std::string_view text) {
    const auto& index = keyIndex();
    if (isASCII(text)) {
        // ASCII is its own NFC form except where a singleton decomposes into
        // ASCII; those never occur in ASCII input.
        const auto found = index.find(text);
        if (found != index.end()) return found->second;
        return std::nullopt;
    }
    // Other texts are composed first, so an "e" followed by a combining acute accent matches a key
    // spelt with the single letter "é". Text that cannot be composed names no case.
    const auto composed = Support::canonicalComposition(text);
    if (!composed) return std::nullopt;
    const auto found = index.find(*composed);
    if (found != index.end()) return found->second;
    return std::nullopt;
}

std::optional<int> Color::CustomCodingKeys::fromString(std::string_view text) {
    for (int i = 0; i < int(texts.size()); ++i)
        if (texts[i] == text) return i;
    return std::nullopt;
}

bool Color::AlphaCodingKey::matches(std::string_view text) { return text == Color::AlphaCodingKey::text; }

void Color::encode(Support::Encoder& encoder) const {
    auto outer = encoder.keyedContainer();
    // The case is stored as the single key of the outer container, with its values nested below
    // it. Decoding depends on this shape and on the same key texts.
    auto payload = outer.nestedKeyedContainer(keyTexts[caseNumber()]);
    if (isCustom()) {
        payload.encode(CustomCodingKeys::texts[0], red_);
        payload.encode(CustomCodingKeys::texts[1], green_);
        payload.encode(CustomCodingKeys::texts[2], blue_);
        payload.encode(CustomCodingKeys::texts[3], alpha_);
    } else {
        payload.encode(AlphaCodingKey::text, alpha_);
    }
}

Color Color::decode(const Support::Decoder& decoder) {
    const auto outer = decoder.keyedContainer();
    // The stored keys that name a case; others play no part.
    int count = 0;
    // Only a placeholder: unless exactly one key names a case, the function throws before this is
    // used.
    ColorCase found = ColorCase::custom;
    std::string_view storedKey;
    for (const auto& [key, value] : outer.entries()) {
        (void)value;
        if (const auto colorCase = CodingKeys::fromString(key)) {
            ++count;
            found = *colorCase;
            // The key is kept as it was stored, since it may be spelt in another Unicode form than
            // the table's text and the nested lookup needs the spelling that is present.
            storedKey = key;
        }
    }
    // Zero recognised keys and several are both refused. Two spellings of the same case count as
    // two.
    if (count != 1)
        throw Support::DecodingError::typeMismatch(
            "Color", {outer.codingPath(), "Invalid number of keys found, expected one.", nullptr});
    const auto payload = outer.nestedKeyedContainer(storedKey);
    if (found == ColorCase::custom) {
        const double red = payload.decode<double>(CustomCodingKeys::texts[0]);
        const double green = payload.decode<double>(CustomCodingKeys::texts[1]);
        const double blue = payload.decode<double>(CustomCodingKeys::texts[2]);
        const double alpha = payload.decode<double>(CustomCodingKeys::texts[3]);
        return custom(red, green, blue, alpha);
    }
    return Color(found, payload.decode<double>(AlphaCodingKey::text));
}

std::vector<uint8_t> Color::data() const {
    // Dictionaries of text keys and reals always make a property list.
    return Support::PropertyListEncoder().encode(*this);
}

// Missing bytes and unreadable ones both give none. Decoding errors, including the wrong number of
// keys, are caught and only logged at debug level, so callers need no handler for them.
std::optional<Color> Color::fromData(std::optional<std::span<const uint8_t>> bytes) {
    if (!bytes) return std::nullopt;
    try {
        return Support::PropertyListDecoder().decode<Color>(*bytes);
    } catch (const std::exception& error) {
        Support::namedLogger<"colours">()->debug("Stored colour not read: {}", error.what());
        return std::nullopt;
    }
}

Color Color::cycleColor(int64_t value) {
    static constexpr ColorCase cycle[16] = {
        ColorCase::redOrangeCrayola,      ColorCase::yellowOrangeCrayola,  ColorCase::fernCrayola,
        ColorCase::caribbeanGreenCrayola, ColorCase::turquoiseBlueCrayola, ColorCase::blueCrayola,
        ColorCase::indigoCrayola,         ColorCase::royalPurpleCrayola,   ColorCase::brilliantRoseCrayola,
        ColorCase::ceruleanCrayola,       ColorCase::dandelionCrayola,     ColorCase::jungleGreenCrayola,
        ColorCase::rawSiennaCrayola,      ColorCase::yellowGreenCrayola,   ColorCase::beaverCrayola,
        ColorCase::aquamarineCrayola};
    // The remainder of a negative number is negative in C++, so 16 is added and the remainder
    // taken again: -1 gives 15, the last colour, and 17 gives 1. The first remainder lies between
    // -15 and 15, so the addition cannot overflow.
    const int64_t wrapped = ((value % 16) + 16) % 16;
    return Color(cycle[wrapped], 1.0);
}

} // namespace Colours
