// The frame catalogue.

#include "spice/SpiceFrame.hpp"

#include "Support/core/coding/Coding.hpp"

namespace Spice {
namespace {

// One row ties a case to its stored number, its toolkit name and its two display texts.
struct FrameEntry {
    SpiceFrame::Case value;
    int raw;
    const char* name;
    const char* display;
    const char* longDescription;
};

// The undefined row must stay first, because indexOf falls back to row 0.
const FrameEntry frames[] = {
    {SpiceFrame::undefined, 0, "UNDEFINED", "Undefined", ""},
    {SpiceFrame::j2000, 1, "J2000", "J2000", "Earth mean equator, dynamical equinox of J2000. The root reference frame for SPICE."},
    {SpiceFrame::b1950, 2, "B1950", "B1950",
     "Earth mean equator, dynamical equinox of B1950. The B1950 reference frame is obtained by precessing the J2000 frame "
     "backwards from Julian year 2000 to Besselian year 1950, using the 1976 IAU precession model."},
    {SpiceFrame::fk4, 3, "FK4", "FK4",
     "Fundamental Catalog (4). The FK4 reference frame is derived from the B1950 frame by applying the equinox offset "
     "determined by Fricke."},
    {SpiceFrame::galactic, 13, "GALACTIC", "Galactic", "Galactic System II."},
    {SpiceFrame::marsiau, 16, "MARSIAU", "Mars IAU",
     "Mars Mean Equator and IAU vector of J2000. The IAU-vector at Mars is the point on the mean equator of Mars where "
     "the equator ascends through the earth mean equator. This vector is the cross product of Earth mean north with "
     "Mars mean north."},
    {SpiceFrame::eclipj2000, 17, "ECLIPJ2000", "Ecliptic J2000", "Ecliptic coordinates based upon the J2000 frame."},
    {SpiceFrame::eclipb1950, 18, "ECLIPB1950", "Ecliptic B1950", "Ecliptic coordinates based upon the B1950 frame."},
#include "spice/SpiceFrameCases.inc"
};
constexpr std::size_t frameCount = sizeof frames / sizeof frames[0];
// Eight rows written here plus 89 from the included list; a row added or lost in either place
// stops the build.
static_assert(frameCount == 97);

struct Texts {
    std::string name, display, longDescription;
};

// Turns the literals into strings once, in the row order of frames, so that one index serves both.
// The static vector lives on, which lets name() and its siblings return references.
const std::vector<Texts>& texts() {
    static const std::vector<Texts> t = [] {
        std::vector<Texts> v;
        for (const auto& f : frames) v.push_back({f.name, f.display, f.longDescription});
        return v;
    }();
    return t;
}

std::size_t indexOf(SpiceFrame::Case c) {
    for (std::size_t i = 0; i < frameCount; ++i)
        if (frames[i].value == c) return i;
    // A value without a row, possible through a cast to Case, reads as the undefined frame.
    return 0;
}

} // namespace

std::optional<SpiceFrame> SpiceFrame::fromRawValue(long long raw) {
    for (const auto& f : frames)
        if (f.raw == raw) return SpiceFrame(f.value);
    return std::nullopt;
}

// The comparison is case-sensitive and looks at toolkit names only: the display text "Ecliptic
// J2000" does not find ECLIPJ2000.
SpiceFrame SpiceFrame::fromName(std::string_view name) {
    for (const auto& f : frames)
        if (name == f.name) return SpiceFrame(f.value);
    return undefined;
}

const std::string& SpiceFrame::name() const { return texts()[indexOf(value_)].name; }
const std::string& SpiceFrame::description() const { return texts()[indexOf(value_)].display; }
const std::string& SpiceFrame::longDescription() const { return texts()[indexOf(value_)].longDescription; }

// Lists the frames in table order, so the undefined placeholder comes first.
const std::vector<SpiceFrame>& SpiceFrame::allCases() {
    static const std::vector<SpiceFrame> all = [] {
        std::vector<SpiceFrame> v;
        for (const auto& f : frames) v.push_back(f.value);
        return v;
    }();
    return all;
}

// Written as a 64-bit integer, the type decode reads back.
void SpiceFrame::encode(Support::Encoder& encoder) const { encoder.encode(static_cast<std::int64_t>(rawValue())); }

// Stricter than fromName: a number without a row is an error here and does not become undefined.
SpiceFrame SpiceFrame::decode(const Support::Decoder& decoder) {
    const auto raw = decoder.decode<std::int64_t>();
    if (auto f = fromRawValue(raw)) return *f;
    throw Support::DecodingError::dataCorrupted(
        {decoder.codingPath(), "Cannot initialize SpiceFrame from invalid Int value " + std::to_string(raw)});
}

} // namespace Spice
