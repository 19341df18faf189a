/*
 * Checks colour values in three ways: the nine-entry plot palette with its replaceable assets, the
 * keyed archive a colour is written to and read from, and the list of named constructors against
 * the ColorCase catalogue. Failed look-ups and unreadable archives are expected as std::nullopt,
 * not as exceptions. The asset colours are static state of PlatformColor, so the palette test
 * removes the one it sets before it ends. The archive tests also build archives by hand, to reach
 * forms that data() does not produce.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "colours/Color.hpp"
#include "colours/NamedColors.hpp"

using Colours::Color;
using Colours::ColorCase;
using Colours::PlatformColor;

TEST(PlatformColor, PlotPaletteFallsBackPerAsset) {
    // Red, green and blue on the 0 to 255 scale, in palette order. The rows must line up with
    // sameValue below: row 2, {113, 188, 120}, goes with fernCrayola.
    const int fallbacks[9][3] = {{252, 40, 71},  {255, 174, 66}, {113, 188, 120}, {0, 204, 153}, {119, 221, 231},
                                 {31, 117, 254}, {93, 118, 203}, {120, 81, 169},  {255, 85, 163}};
    const ColorCase sameValue[9] = {ColorCase::scarletCrayola,       ColorCase::yellowOrangeCrayola,
                                    ColorCase::fernCrayola,          ColorCase::caribbeanGreenCrayola,
                                    ColorCase::turquoiseBlueCrayola, ColorCase::blueCrayola,
                                    ColorCase::indigoCrayola,        ColorCase::royalPurpleCrayola,
                                    ColorCase::brilliantRoseCrayola};
    const auto palette = PlatformColor::plotPalette();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(palette[size_t(i)], PlatformColor::sRGB(fallbacks[i][0] / 255.0, fallbacks[i][1] / 255.0,
                                                          fallbacks[i][2] / 255.0, 1));
        EXPECT_EQ(palette[size_t(i)], Color(sameValue[i]).platformColor());
        // paletteColor counts from 1, so i + 1 asks for the entry that plotPalette holds at i. It
        // answers with a set asset and not with the fallback, hence nothing here although the
        // palette is full.
        EXPECT_EQ(PlatformColor::paletteColor(i + 1), std::nullopt);
    }
    EXPECT_EQ(PlatformColor::plotPalette(), palette);
    // The nearest positions outside 1 to 9, and the smallest integer, where computing position - 1
    // would overflow.
    for (int64_t position : {int64_t(0), int64_t(10), int64_t(-1), INT64_MIN}) EXPECT_EQ(PlatformColor::paletteColor(position), std::nullopt);

    const auto asset = PlatformColor::calibratedRGB(0.1, 0.2, 0.3, 1);
    // The asset belongs to position 3, which is index 2 of the palette.
    PlatformColor::setAssetColor("Crayola 3 Fern", asset);
    EXPECT_EQ(PlatformColor::plotPalette()[2], asset);
    EXPECT_EQ(PlatformColor::paletteColor(3), asset);
    EXPECT_EQ(PlatformColor::assetColor("Crayola 3 Fern"), asset);
    // Asset names are compared with case: a small f finds nothing.
    EXPECT_EQ(PlatformColor::assetColor("Crayola 3 fern"), std::nullopt);
    // The asset would outlive the test if it stayed. The comparison below shows that the fallback
    // is back.
    PlatformColor::removeAssetColor("Crayola 3 Fern");
    EXPECT_EQ(PlatformColor::plotPalette(), palette);
}

TEST(PlatformColor, ArchiveRoundTrip) {
    // Covers both colour spaces, a partial alpha and components outside 0 to 1 (1.5, -0.25 and an
    // alpha of 2).
    const PlatformColor colours[] = {
        PlatformColor::sRGB(57 / 255.0, 167 / 255.0, 142 / 255.0, 0.5),
        PlatformColor::calibratedRGB(0.2, 0.4, 0.6, 1),
        PlatformColor::calibratedRGB(1.5, -0.25, 0, 2),
        Color(ColorCase::macOsSystemBlue).platformColor(),
    };
    for (const auto& colour : colours) {
        const auto bytes = colour.data();
        // The first eight bytes are the signature of a binary property list.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bplist00");
        EXPECT_EQ(PlatformColor::fromData(bytes), colour);
    }
}

TEST(PlatformColor, UnreadableArchivesGiveNoColour) {
    EXPECT_EQ(PlatformColor::fromData(std::nullopt), std::nullopt);
    EXPECT_EQ(PlatformColor::fromData(std::vector<uint8_t>{}), std::nullopt);
    // A well-formed archive whose root is plain data instead of a colour.
    EXPECT_EQ(PlatformColor::fromData(Support::KeyedArchiver::archivedData(Support::Data("0.1 0.2 0.3"))), std::nullopt);
    // Builds a colour archive with a chosen space number and component text. encodeObject stores
    // the text as an object of its own, unlike encodeBytes further down, and the reader has to
    // accept both.
    const auto build = [](int64_t space, std::string components) {
        Support::KeyedArchiver archiver;
        auto colour = archiver.makeObject("NSColor");
        colour.encode("NSColorSpace", space);
        colour.encodeObject("NSRGB", Support::CodingValue(Support::Data(components)));
        archiver.setRootObject(colour);
        return archiver.encodedData();
    };
    // The length 11 is ten characters plus the closing zero byte, which the string would lose
    // without it. Three components leave alpha at 1.
    EXPECT_EQ(PlatformColor::fromData(build(1, std::string("0.5 0.25 1\0", 11))),
              PlatformColor::calibratedRGB(0.5, 0.25, 1, 1));
    // The platform stores the components inline in the colour object, as we write them.
    Support::KeyedArchiver archiver;
    auto inlined = archiver.makeObject("NSColor");
    inlined.encode("NSColorSpace", int64_t(1));
    // Fifteen bytes: 14 characters and the zero byte. The fourth number is the alpha.
    inlined.encodeBytes("NSRGB", Support::Data(std::string("0.5 0.25 1 0.5\0", 15)));
    archiver.setRootObject(inlined);
    EXPECT_EQ(PlatformColor::fromData(archiver.encodedData()), PlatformColor::calibratedRGB(0.5, 0.25, 1, 0.5));
    const auto written = PlatformColor::calibratedRGB(0.2, 0.4, 0.6, 1).data();
    const Support::KeyedUnarchiver reader(written);
    const auto root = reader.rootObject();
    const auto* stored = root.plainValue().find("NSRGB");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->kind(), Support::CodingValue::Kind::data);
    // Too few numbers, a part that is no number, too many numbers, no text, and last three numbers
    // under space 6.
    for (const auto& [space, text] : std::vector<std::pair<int64_t, std::string>>{
             {1, "0.5 0.25"}, {1, "0.5 x 1"}, {1, "1 2 3 4 5"}, {1, ""}, {6, "0.5 0.25 1"}}) {
        EXPECT_EQ(PlatformColor::fromData(build(space, text)), std::nullopt) << text;
    }
    auto truncated = PlatformColor::sRGB(1, 0, 0, 1).data();
    // A binary property list ends in a 32-byte trailer that locates its objects, so the loss of
    // ten bytes makes it unreadable.
    truncated.resize(truncated.size() - 10);
    EXPECT_EQ(PlatformColor::fromData(truncated), std::nullopt);
}

TEST(NamedColors, ConstructorsMatchTheCatalogue) {
    namespace N = Colours::NamedColors;
    std::set<std::string_view> seen;
    std::set<std::array<int, 3>> catalogueValues;
    for (int i = Colours::firstNamedColor; i < Colours::colorCaseCount; ++i) {
        const auto c = Color::srgbComponents(ColorCase(i));
        catalogueValues.insert({c[0], c[1], c[2]});
    }
    int differing = 0;
    int index = 0;
    for (const auto& constructor : N::all) {
        // In catalogue order first, then the colours outside the catalogue.
        const int ordinal = Colours::firstNamedColor + index++;
        // second is false for a name that is already in the set, so this catches duplicate names.
        EXPECT_TRUE(seen.insert(constructor.name).second) << constructor.name;
        const auto made = constructor.make(0.25);
        EXPECT_EQ(made.colorSpace, PlatformColor::ColorSpace::sRGB);
        EXPECT_EQ(made.alpha, 0.25);
        // The range check comes first so that no ColorCase is made from an ordinal past the
        // catalogue. A match moves on; what falls through counts as differing.
        if (ordinal < Colours::colorCaseCount && Color(ColorCase(ordinal), 0.25).platformColor() == made) continue;
        ++differing;
        // Back to whole numbers: 128 / 255.0 * 255 may land a hair below 128, and rounding
        // restores it where a cut would give 127.
        const std::array<int, 3> value = {int(std::lround(made.red * 255)), int(std::lround(made.green * 255)),
                                          int(std::lround(made.blue * 255))};
        // A differing colour must not carry the value of some other catalogue entry, which would
        // point to a shifted or swapped list.
        EXPECT_FALSE(catalogueValues.count(value)) << constructor.name;
    }
    EXPECT_EQ(std::size(N::all), 1501u);
    // burgundy's own value and the two colours outside the catalogue.
    EXPECT_EQ(differing, 3);
    EXPECT_EQ(N::blueA100Color(), Color(ColorCase::blueA100).platformColor());
    EXPECT_EQ(N::blueA100Color(), PlatformColor::sRGB(130 / 255.0, 177 / 255.0, 1, 1));
    EXPECT_EQ(N::burgundyColor(), PlatformColor::sRGB(128 / 255.0, 0, 32 / 255.0, 1));
    // Values may repeat under several names; it is the names that have to be unique.
    EXPECT_EQ(N::aquaColor(0.5), N::electricCyanColor(0.5));
    EXPECT_EQ(N::aquaColor(0.5), N::spanishSkyBlueColor(0.5));
    EXPECT_EQ(N::scarletCrayolaColor(), PlatformColor::sRGB(252 / 255.0, 40 / 255.0, 71 / 255.0, 1));
    // An alpha of zero keeps the red, green and blue components.
    const auto clear = N::zompColor(0);
    EXPECT_EQ(clear, PlatformColor::sRGB(57 / 255.0, 167 / 255.0, 142 / 255.0, 0));
    EXPECT_FALSE(seen.count("macOsBlack"));
    EXPECT_FALSE(seen.count("custom"));
}
