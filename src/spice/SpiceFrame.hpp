#pragma once
// The reference frames the system names when it asks the SPICE toolkit for
// positions, sub-points, pointing or event searches, and that the instrument
// editor offers for a geometry quantity: seven inertial frames, a placeholder
// for "no frame" and the IAU body-fixed frames of 89 bodies. Stored by raw value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Support {
class Encoder;
class Decoder;
}

namespace Spice {

class SpiceFrame {
public:
    enum Case : int {
        undefined = 0,
        j2000 = 1,
        b1950 = 2,
        fk4 = 3,
        galactic = 13,
        marsiau = 16,
        eclipj2000 = 17,
        eclipb1950 = 18,
#include "spice/SpiceFrameEnum.inc"
    };

    constexpr SpiceFrame(Case value = undefined) : value_(value) {}
    constexpr Case value() const { return value_; }
    constexpr int rawValue() const { return value_; }
    static std::optional<SpiceFrame> fromRawValue(long long raw);
    // The case whose toolkit name is exactly `name`; `undefined` for any other text.
    static SpiceFrame fromName(std::string_view name);
    // The toolkit's frame name ("J2000", "IAU_JUPITER").
    const std::string& name() const;
    // The display text ("Ecliptic J2000", "IAU Jupiter").
    const std::string& description() const;
    const std::string& longDescription() const;
    static const std::vector<SpiceFrame>& allCases();

    void encode(Support::Encoder& encoder) const;
    static SpiceFrame decode(const Support::Decoder& decoder);

    friend constexpr bool operator==(SpiceFrame a, SpiceFrame b) { return a.value_ == b.value_; }

private:
    Case value_;
};

} // namespace Spice
