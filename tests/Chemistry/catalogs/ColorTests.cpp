/*
 * Checks that colours are written as NSColor keyed archives and read back, both as a bare blob and
 * inside the keyed JSON form. Python's plistlib judges the written archives, so an error shared by
 * the program's own writer and reader can't hide. Fixture blobs then show where the two readings
 * part: for the CMYK and empty fixtures, fromBlob gives no colour while the JSON form gives the
 * label colour.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "../TemporaryPath.hpp"
#include "Chemistry/catalogs/Color.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;
namespace fs = std::filesystem;
using Colours::PlatformColor;

namespace {

const fs::path testData = fs::path(CORVALE_TEST_DATA) / "Chemistry";

std::vector<uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What plistlib reads of a colour archive: class name, colour space and the
// components or the catalogue name.
std::string pythonReading(const std::vector<uint8_t>& bytes) {
    const TemporaryPath temporary("color", ".blob");
    const fs::path& file = temporary.path;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Python opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The script follows the archive's references: "$top" names the root's index in "$objects",
    // and the root names its class the same way. Colour space 1 prints the component text without
    // its trailing zero byte, other spaces print catalogue and colour name. The shell wraps the
    // script in single quotes, so the script itself may use only double quotes.
    const std::string command =
        "/usr/bin/python3 -c 'import plistlib,sys\n"
        "a=plistlib.load(open(sys.argv[1],\"rb\")); o=a[\"$objects\"]; r=o[a[\"$top\"][\"root\"].data]\n"
        "c=o[r[\"$class\"].data][\"$classname\"]; s=r[\"NSColorSpace\"]\n"
        "d=lambda k: o[r[k].data] if isinstance(r[k], plistlib.UID) else r[k]\n"
        "v=d(\"NSRGB\").rstrip(b\"\\0\").decode() if s==1 else d(\"NSCatalogName\")+\"/\"+d(\"NSColorName\")\n"
        "print(c, s, v)' " +
        file.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

} // namespace

TEST(Color, ArchivesReadByPlistlibAndBack) {
    // Each expected text is the full line printed by the script, newline included: class name,
    // colour space, then components or catalogue path.
    const struct {
        Color color;
        std::string python;
    } cases[] = {
        {Color(PlatformColor::sRGB(0.25, 0.5, 0.75, 1)), "NSColor 1 0.25 0.5 0.75 1\n"},
        {Color(PlatformColor::calibratedRGB(1, 0, 0, 0.5)), "NSColor 1 1 0 0 0.5\n"},
        {Color::label(), "NSColor 6 System/labelColor\n"},
        {Color::SystemColor::systemPurple, "NSColor 6 System/systemPurpleColor\n"},
        {Color::SystemColor::cyan, "NSColor 6 System/cyanColor\n"},
    };
    for (const auto& c : cases) {
        const auto bytes = c.color.archiveData();
        EXPECT_EQ(pythonReading(bytes), c.python);
        EXPECT_EQ(Color::fromBlob(bytes), c.color);
        // The keyed form holds the same bytes under its one key.
        const auto json = nlohmann::json::parse(Support::JSONEncoder().encode(c.color));
        EXPECT_EQ(json.size(), 1u);
        EXPECT_EQ(Support::JSONDecoder().decode<Color>(json.dump()), c.color);
    }
    // Named colours resolve to fixed components. The comparison is exact, so green is written as
    // the quotient 122/255 and not as a rounded decimal.
    EXPECT_EQ(Color(Color::SystemColor::systemBlue).platformColor(), PlatformColor::sRGB(0, 122.0 / 255, 1, 1));
    EXPECT_EQ(Color(Color::SystemColor::cyan).platformColor(), PlatformColor::sRGB(0, 1, 1, 1));
}

TEST(Color, ScriptWrittenBlobsAndTheirFailures) {
    struct Case {
        const char* file;
        std::optional<Color> column; // what the column reads
        Color keyed;                 // what the keyed form reads
    };
    // The device RGB fixture reads as calibrated RGB, and the grey one is spread over three equal
    // components with its alpha kept: 0.5 at 0.25 becomes (0.5, 0.5, 0.5, 0.25).
    const Case cases[] = {
        {"color-srgb.blob", Color(PlatformColor::sRGB(0.25, 0.5, 0.75, 1)), Color(PlatformColor::sRGB(0.25, 0.5, 0.75, 1))},
        {"color-device-rgb.blob", Color(PlatformColor::calibratedRGB(1, 0, 0, 1)),
         Color(PlatformColor::calibratedRGB(1, 0, 0, 1))},
        {"color-grey.blob", Color(PlatformColor::calibratedRGB(0.5, 0.5, 0.5, 0.25)),
         Color(PlatformColor::calibratedRGB(0.5, 0.5, 0.5, 0.25))},
        {"color-named.blob", Color(Color::SystemColor::systemBlue), Color(Color::SystemColor::systemBlue)},
        {"color-cmyk.blob", std::nullopt, Color::label()},
        {"color-empty.blob", std::nullopt, Color::label()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = bytesOf(testData / c.file);
        EXPECT_EQ(Color::fromBlob(bytes), c.column);
        nlohmann::json keyed;
        // Encoding the raw bytes as data and placing them under "color" gives the keyed form of a
        // fixture, so the decoder can be shown blobs that Color didn't write.
        keyed["color"] = nlohmann::json::parse(Support::JSONEncoder().encode(Support::Data(bytes)));
        EXPECT_EQ(Support::JSONDecoder().decode<Color>(keyed.dump()), c.keyed);
    }
    // Another class at the root, bytes that are no archive, a missing key: errors, never a crash.
    for (const auto& bad : {bytesOf(testData / "color-other-class.blob"), std::vector<uint8_t>{'b', 'p', 'l', 'i', 's', 't'}}) {
        EXPECT_THROW(Color::fromBlob(bad), Support::DecodingError);
    }
    // A missing key throws, unlike a key whose blob holds a colour that can't be used, which reads
    // as the label colour.
    EXPECT_THROW(Support::JSONDecoder().decode<Color>("{}"), Support::DecodingError);
}
