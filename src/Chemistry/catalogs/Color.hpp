#pragma once
// The display colour of a cluster, composition or template type: sRGB (or
// calibrated RGB) components, or one of the named system colours whose sRGB
// value comes from the colour catalogue. One byte form serves the record's
// keyed "color" entry and the reference database's BLOB column: a keyed
// archive whose root is one "NSColor" object, "NSColorSpace" 1 with "NSRGB"
// ("r g b a") for components, 6 with "NSCatalogName" "System" and
// "NSColorName" for a named colour. Reading also takes "NSColorSpace" 2
// (device RGB) and the grey layouts 3 and 4 ("NSWhite").

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "colours/PlatformColor.hpp"

namespace Chemistry {

class Color {
public:
    enum class SystemColor { label, systemBlue, systemRed, systemOrange, systemYellow, systemPurple, red, cyan, white, black };

    // The label colour.
    Color() = default;
    Color(SystemColor named) : named_(named) {}
    explicit Color(const Colours::PlatformColor& components) : named_(std::nullopt), components_(components) {}

    static Color label() { return SystemColor::label; }
    const std::optional<SystemColor>& systemColor() const { return named_; }
    // The colour to draw with (a named colour's sRGB value).
    Colours::PlatformColor platformColor() const;
    // "labelColor", "systemBlueColor", ... as the archives name them.
    static std::string_view archiveName(SystemColor named);

    // The same named colour, or the same components in the same space.
    friend bool operator==(const Color&, const Color&) = default;

    // The keyed archive of the colour.
    std::vector<uint8_t> archiveData() const;
    // Result of reading an archive: a colour, no object at the root, or an
    // "NSColor" of a layout this system does not read.
    enum class Reading { color, empty, unknownLayout };
    struct Read;
    // Bytes that are no keyed archive, or whose root is of another class,
    // throw Support::DecodingError.
    static Read fromArchiveData(std::span<const uint8_t> bytes);
    // The same for a colour object inside a larger archive.
    static Read fromArchiveObject(const Support::KeyedArchiveObject& object);

    // The BLOB column: no colour for an empty root or a layout not read.
    std::vector<uint8_t> blobValue() const { return archiveData(); }
    static std::optional<Color> fromBlob(std::span<const uint8_t> blob);

    // The keyed form {"color": archive}; an empty root or a layout not read
    // gives the label colour.
    void encode(Support::Encoder& encoder) const;
    static Color decode(const Support::Decoder& decoder);

private:
    std::optional<SystemColor> named_ = SystemColor::label;
    Colours::PlatformColor components_;
};

struct Color::Read {
    Reading reading;
    Color color;
};

} // namespace Chemistry

template <>
struct Support::DatabaseValue<Chemistry::Color> {
    static constexpr std::string_view declaredDatatype = "BLOB";
    static std::vector<uint8_t> toDatabase(const Chemistry::Color& value) { return value.blobValue(); }
    static std::optional<Chemistry::Color> fromDatabase(std::span<const uint8_t> blob) {
        return Chemistry::Color::fromBlob(blob);
    }
};
