#pragma once
// The colour catalogue: a `Color` names one of 1,513 fixed colours with its
// own opacity, or gives a custom colour by red, green, blue and alpha. Plots,
// views and documents hold colours as `Color` values and store them by the
// keyed coding below; `platformColor()` gives the colour to draw with.
//
// Cases and their order (ColorCase.hpp) are fixed: 0 `custom`, 1-14 the
// system colours (`macOsBlack` ... `macOsLabelColor`), 15-1513 the named sRGB
// colours (`acidGreen` ... `zomp`). Nothing here checks or clamps a value:
// components outside 0 to 1, infinities and NaN are carried as given.
//
// Keyed form: one outer entry keyed by the case's key text over a nested
// container of its payload, {"zomp": {"alpha": 0.5}} or
// {"custom": {"red": 0.25, "green": 0.5, "blue": 0.75, "alpha": 1}}.
//
//   Colours::Color c(Colours::ColorCase::zomp, 0.5);
//   std::string json = Support::JSONEncoder().encode(c);   // {"zomp":{"alpha":0.5}}
//   auto back = Support::JSONDecoder().decode<Colours::Color>(json);
//   auto bytes = c.data();                                 // a binary property list

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "colours/ColorCase.hpp"
#include "colours/PlatformColor.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace Colours {

class Color {
public:
    // A named or system colour with its alpha. `ColorCase::custom` gives
    // custom(0, 0, 0, alpha).
    constexpr Color(ColorCase colorCase, double alpha = 1.0) : case_(colorCase), alpha_(alpha) {}
    static constexpr Color custom(double red, double green, double blue, double alpha) {
        Color c(ColorCase::custom, alpha);
        c.red_ = red;
        c.green_ = green;
        c.blue_ = blue;
        return c;
    }

    ColorCase colorCase() const { return case_; }
    int caseNumber() const { return int(case_); }
    double alpha() const { return alpha_; }
    // The custom colour's components; 0 for the named cases.
    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    bool isCustom() const { return case_ == ColorCase::custom; }
    bool isSystemColor() const { return caseNumber() >= firstSystemColor && caseNumber() < firstNamedColor; }

    // The case's text: its name, or "not implemented yet" for `custom` and
    // nine system colours.
    std::string_view description() const;
    // The colour to draw with: the calibrated-RGB components of `custom`,
    // the sRGB table value over 255 with the case's alpha for named colours,
    // and for system colours the light desktop theme's colour, fully opaque
    // (the case's alpha is not applied).
    PlatformColor platformColor() const;
    // The same case with another alpha; system colours come back fully
    // opaque whatever is asked, a custom colour keeps its components.
    Color withAlpha(double alpha) const;

    // The sRGB components (0-255) of a case of 1 to 1513.
    static std::array<uint8_t, 3> srgbComponents(ColorCase colorCase);

    // The cycle of sixteen Crayola colours at full opacity that tells
    // neighbouring values apart (plots, packet AIDs and event numbers): the
    // value modulo 16 picks one, `redOrangeCrayola` for 0 to
    // `aquamarineCrayola` for 15; negative values wrap the same way.
    static Color cycleColor(int64_t value);

    // Keyed coding.
    void encode(Support::Encoder& encoder) const;
    static Color decode(const Support::Decoder& decoder);

    // The colour as a binary property list of its keyed form.
    std::vector<uint8_t> data() const;
    // The colour of property-list bytes (binary or XML); nothing without
    // bytes or for bytes that hold no colour (the reason is logged at debug level).
    static std::optional<Color> fromData(std::optional<std::span<const uint8_t>> bytes);

    // Equal cases with bitwise equal payloads (so NaN alphas compare equal).
    friend bool operator==(const Color& a, const Color& b);

    // Key texts of the keyed coding.
    struct CodingKeys {
        // The key text of case `ordinal` (0-1513).
        static std::string_view stringValue(int ordinal);
        // The case whose key text equals `text` under Unicode canonical
        // equivalence (case-sensitive), or nothing. Integers name no key.
        static std::optional<ColorCase> fromString(std::string_view text);
    };
    // "red", "green", "blue", "alpha" at 0-3.
    struct CustomCodingKeys {
        static constexpr std::array<std::string_view, 4> texts = {"red", "green", "blue", "alpha"};
        static std::optional<int> fromString(std::string_view text);
    };
    // The single key "alpha" of every named case.
    struct AlphaCodingKey {
        static constexpr std::string_view text = "alpha";
        static bool matches(std::string_view text);
    };

private:
    ColorCase case_;
    double alpha_;
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
};

} // namespace Colours
