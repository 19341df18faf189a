/*
 * Converts a display colour between its three shapes: a named system colour, plain components, and
 * a keyed archive. Writing goes through archiveData for both the database blob and the keyed
 * record, and reading goes through fromArchiveData to fromArchiveObject. The reading status
 * travels with the colour, because the two callers treat an empty root or an unknown layout
 * differently: fromBlob gives no colour, while decode takes the label colour that comes with the
 * status. Malformed input leaves as a DecodingError.
 */
#include "Chemistry/catalogs/Color.hpp"

#include <array>
#include <string>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "colours/Color.hpp"

namespace Chemistry {

namespace {

using Colours::PlatformColor;

constexpr int64_t calibratedRGBSpace = 1, deviceRGBSpace = 2, calibratedWhiteSpace = 3, deviceWhiteSpace = 4,
                  namedSpace = 6, sRGBIdentifier = 7;

struct NamedRow {
    Color::SystemColor named;
    std::string_view archiveName;
};
// The rows must stay in the order of the SystemColor enumerators, because archiveName uses the
// enumerator's value as an index: systemRed is 2 and finds "systemRedColor" in row 2. Reading
// searches by text and does not depend on the order.
constexpr std::array<NamedRow, 10> namedRows{{
    {Color::SystemColor::label, "labelColor"},
    {Color::SystemColor::systemBlue, "systemBlueColor"},
    {Color::SystemColor::systemRed, "systemRedColor"},
    {Color::SystemColor::systemOrange, "systemOrangeColor"},
    {Color::SystemColor::systemYellow, "systemYellowColor"},
    {Color::SystemColor::systemPurple, "systemPurpleColor"},
    {Color::SystemColor::red, "redColor"},
    {Color::SystemColor::cyan, "cyanColor"},
    {Color::SystemColor::white, "whiteColor"},
    {Color::SystemColor::black, "blackColor"},
}};

PlatformColor catalogue(Colours::ColorCase c) { return Colours::Color(c).platformColor(); }

[[noreturn]] void corrupted(const std::string& what) {
    throw Support::DecodingError::dataCorrupted({{}, "Failed to unarchive NSColor object: " + what});
}

// The numbers of a component text; a malformed one fails the read.
std::vector<double> numbers(const Support::Data& bytes) {
    auto values = PlatformColor::componentValues(bytes);
    if (!values) corrupted("malformed colour components");
    return *values;
}

} // namespace

std::string_view Color::archiveName(SystemColor named) { return namedRows[size_t(named)].archiveName; }

PlatformColor Color::platformColor() const {
    if (!named_) return components_;
    switch (*named_) {
    case SystemColor::label: return catalogue(Colours::ColorCase::macOsLabelColor);
    case SystemColor::systemBlue: return catalogue(Colours::ColorCase::macOsSystemBlue);
    case SystemColor::systemRed: return catalogue(Colours::ColorCase::macOsSystemRed);
    case SystemColor::systemOrange: return catalogue(Colours::ColorCase::macOsSystemOrange);
    case SystemColor::systemYellow: return catalogue(Colours::ColorCase::macOsSystemYellow);
    // The light appearance's system purple (175, 82, 222) and plain cyan.
    case SystemColor::systemPurple: return PlatformColor::sRGB(175.0 / 255, 82.0 / 255, 222.0 / 255, 1);
    case SystemColor::red: return catalogue(Colours::ColorCase::macOsRed);
    case SystemColor::cyan: return PlatformColor::sRGB(0, 1, 1, 1);
    case SystemColor::white: return catalogue(Colours::ColorCase::macOsWhite);
    case SystemColor::black: return catalogue(Colours::ColorCase::macOsBlack);
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return catalogue(Colours::ColorCase::macOsLabelColor);
}

std::vector<uint8_t> Color::archiveData() const {
    // A component colour supplies its own archive bytes; only named colours are built here.
    if (!named_) return components_.data();
    Support::KeyedArchiver archiver;
    auto color = archiver.makeObject("NSColor");
    color.encode("NSColorSpace", int(namedSpace));
    color.encodeObject("NSCatalogName", Support::CodingValue(std::string("System")));
    color.encodeObject("NSColorName", Support::CodingValue(std::string(archiveName(*named_))));
    archiver.setRootObject(color);
    return archiver.encodedData();
}

Color::Read Color::fromArchiveData(std::span<const uint8_t> bytes) {
    std::optional<Support::KeyedArchiveObject> read;
    try {
        read.emplace(Support::KeyedUnarchiver(bytes).rootObject());
    } catch (const std::exception& error) {
        // Turns the unarchiver's exceptions into the one error type that callers of the readers
        // handle.
        corrupted(error.what());
    }
    return fromArchiveObject(*read);
}

Color::Read Color::fromArchiveObject(const Support::KeyedArchiveObject& root) {
    // Comes before the class check, so an archive without a root object counts as empty rather
    // than corrupted.
    if (root.isNull()) return {Reading::empty, label()};
    try {
        if (root.className() != "NSColor") corrupted("the archive's root is a " + root.className());
        // A missing entry becomes -1, which matches no known space and so ends as an unknown
        // layout, not an error.
        const int64_t space = root.containsValue("NSColorSpace") ? root.decodeInteger("NSColorSpace") : -1;
        if (space == calibratedRGBSpace || space == deviceRGBSpace) {
            const auto v = numbers(root.decodeBytes("NSRGB"));
            if (v.size() < 3 || v.size() > 4) corrupted("expected three or four colour components");
            // Three numbers mean an opaque colour: 1, 0.5, 0 is read with alpha 1.
            const double alpha = v.size() == 4 ? v[3] : 1.0;
            const auto custom = root.decodeObject("NSCustomColorSpace");
            // The sRGB mark is looked for under both RGB spaces. Without it the components are
            // taken as calibrated RGB, also when the archive says device RGB.
            const bool sRGB = !custom.isNull() && custom.decodeInteger("NSID") == sRGBIdentifier;
            return {Reading::color, Color(sRGB ? PlatformColor::sRGB(v[0], v[1], v[2], alpha)
                                               : PlatformColor::calibratedRGB(v[0], v[1], v[2], alpha))};
        }
        if (space == calibratedWhiteSpace || space == deviceWhiteSpace) {
            const auto v = numbers(root.decodeBytes("NSWhite"));
            if (v.empty() || v.size() > 2) corrupted("expected a grey level and an optional alpha");
            // The grey level fills all three channels: 0.5 and 0.25 give red, green and blue 0.5
            // with alpha 0.25. Since components are written back as RGB, the grey layout is not
            // kept.
            return {Reading::color, Color(PlatformColor::calibratedRGB(v[0], v[0], v[0], v.size() == 2 ? v[1] : 1.0))};
        }
        if (space == namedSpace) {
            const std::string name = root.decodeObject("NSColorName").string();
            // A name outside the table leaves the loop without a match and falls through to the
            // unknown layout at the end.
            for (const auto& row : namedRows)
                if (row.archiveName == name) return {Reading::color, row.named};
        }
    } catch (const Support::DecodingError&) {
        // Errors raised by corrupted() within this block pass unchanged; the handler below would
        // put its prefix on them a second time.
        throw;
    } catch (const std::exception& error) {
        corrupted(error.what());
    }
    return {Reading::unknownLayout, label()};
}

std::optional<Color> Color::fromBlob(std::span<const uint8_t> blob) {
    const auto read = fromArchiveData(blob);
    if (read.reading != Reading::color) return std::nullopt;
    return read.color;
}

void Color::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("color", Support::Data(archiveData()));
}

Color Color::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto bytes = c.decode<Support::Data>("color");
    // The status is dropped here, so a record whose colour had an unknown layout is written back
    // with the label colour.
    return fromArchiveData(bytes).color;
}

} // namespace Chemistry
