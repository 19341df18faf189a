/*
 * Checks Color from its case names through its sRGB values to its coded forms in JSON and property
 * lists. The helpers read lists from the test data directory and look colours up by key text, so
 * that long tables can be compared with the enumeration. Many tests walk all 1514 cases by number
 * and rely on ColorCase running without gaps from 0 to 1513. The coding tests go from exact JSON
 * text through round trips and files read by or from outside tools to the errors for bad input.
 * There, JSONDecoder reports what is wrong, whereas Color::fromData gives an empty optional.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "Support/documents/PropertyListSerialization.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "colours/Color.hpp"

using Colours::Color;
using Colours::ColorCase;
using Colours::PlatformColor;

namespace {

// Ends in a slash, since the readers below append the bare file name.
const std::string dataDir = std::string(CORVALE_TEST_DATA) + "/colours/";
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Skips blank lines and lines starting with '#'. A file that can't be opened gives an empty list
// and no error, which is why the tests compare the number of rows with a fixed count.
std::vector<std::string> readLines(const std::string& name) {
    std::ifstream in(dataDir + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

// Splits at tabs. An empty field between two tabs is kept, so later columns don't shift, but an
// empty one at the end of the line is dropped.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
    return out;
}

// Reads raw bytes; istreambuf_iterator skips no white space, which a binary property list needs. A
// missing file gives an empty vector, from which Color::fromData makes no colour, so the
// comparison in the calling test fails.
std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream in(dataDir + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Throws on an unknown name, so a misspelt row in a table ends the test with that name in the
// message and isn't compared with some default colour.
ColorCase named(std::string_view name) {
    const auto found = Color::CodingKeys::fromString(name);
    if (!found) throw std::runtime_error("no case " + std::string(name));
    return *found;
}

std::array<int, 3> srgb(std::string_view name) {
    const auto c = Color::srgbComponents(named(name));
    return {c[0], c[1], c[2]};
}

} // namespace

TEST(Color, CaseNamesAndKeyTextsFollowTheCatalogueList) {
    const auto expected = readLines("key-texts.txt");
    ASSERT_EQ(expected.size(), 1514u);
    // Line i of the list belongs to case i. One name missing or out of order would shift all those
    // after it, so the loop stops at the first mismatch. Looking each text up again also proves
    // the texts unique, as two equal ones could not both lead back to their own number.
    for (int i = 0; i < 1514; ++i) {
        ASSERT_EQ(Color::CodingKeys::stringValue(i), expected[size_t(i)]) << i;
        ASSERT_EQ(Color::CodingKeys::fromString(expected[size_t(i)]), ColorCase(i)) << i;
    }
    // 1514 is one past the last case. Numbers outside the range on either side give an empty text.
    EXPECT_EQ(Color::CodingKeys::stringValue(1514), "");
    EXPECT_EQ(Color::CodingKeys::stringValue(-1), "");
    EXPECT_EQ(Color::CodingKeys::stringValue(698), "fenupChickenColorHTMLCSSKhaki");
    // The loop above ties texts to numbers; these lines tie the enumerators themselves to numbers,
    // near the start and at the very end.
    EXPECT_EQ(int(ColorCase::amberSAEECE), 34);
    EXPECT_EQ(int(ColorCase::zomp), 1513);
    // The enumerator is written in plain letters, while the key text carries the accent.
    EXPECT_EQ(Color::CodingKeys::stringValue(int(ColorCase::cafeAuLait)), "caf\u00e9AuLait");
}

TEST(Color, Descriptions) {
    const std::string notImplemented = "not implemented yet";
    const struct {
        Color color;
        std::string text;
    } cases[] = {
        {Color::custom(1, 0, 0, 1), notImplemented},
        {Color::custom(0, 0, 0, 0), notImplemented},
        {Color(ColorCase::macOsBlack, 0.5), "macOsBlack"},
        {Color(ColorCase::macOsSystemBlue, 1), notImplemented},
        {Color(ColorCase::macOsLabelColor), notImplemented},
        {Color(ColorCase::macOsLightGray), "macOsLightGray"},
        {Color(ColorCase::aero, 0), "aero"},
        {Color(ColorCase::aero, notANumber), "aero"},
        {Color(ColorCase::aero, 2), "aero"},
        {Color(ColorCase::cafeAuLait), "caf\u00e9AuLait"},
        {Color(ColorCase::halayaube), "halay\u00e0\u00fabe"},
        {Color(ColorCase::acidGreen), "acidGreen"},
        {Color(ColorCase::zomp), "zomp"},
        {Color(ColorCase::amberSAEECE), "amberSAEECE"},
        {Color(ColorCase::blueGrey50), "blueGrey50"},
        {Color(ColorCase::uSCCardinal), "uSCCardinal"},
    };
    // The alpha value has no influence on the text: aero reads the same with 0, NaN and 2.
    for (const auto& c : cases) EXPECT_EQ(c.color.description(), c.text) << c.text;
    // Goes through all cases, so one that gains or loses its text is noticed even if the table
    // above doesn't list it. Each comparison adds 0 or 1.
    int unimplemented = 0;
    for (int i = 0; i < 1514; ++i) unimplemented += Color(ColorCase(i)).description() == notImplemented;
    EXPECT_EQ(unimplemented, 10);
    EXPECT_EQ(Color(ColorCase::cafeAuLait).description().size(), 11u);
}

TEST(Color, PlatformColors) {
    EXPECT_EQ(Color::custom(0.2, 0.4, 0.6, 0.5).platformColor(), PlatformColor::calibratedRGB(0.2, 0.4, 0.6, 0.5));
    // Custom components are handed on as they are; values below 0 or above 1 aren't clamped.
    EXPECT_EQ(Color::custom(1.5, -0.25, 0, 2).platformColor(), PlatformColor::calibratedRGB(1.5, -0.25, 0, 2));
    // Cases 1 to 14 have a fixed platform colour. Asking with alpha 0.3 must give the same opaque
    // sRGB colour as asking with 1.
    for (int i = 1; i < 15; ++i) {
        const auto opaque = Color(ColorCase(i), 1).platformColor();
        EXPECT_EQ(Color(ColorCase(i), 0.3).platformColor(), opaque) << i;
        EXPECT_EQ(opaque.alpha, 1.0);
        EXPECT_EQ(opaque.colorSpace, PlatformColor::ColorSpace::sRGB);
    }
    // For the catalogue cases the bytes are divided by 255 and the given alpha is kept.
    EXPECT_EQ(Color(ColorCase::zomp, 0.5).platformColor(), PlatformColor::sRGB(57 / 255.0, 167 / 255.0, 142 / 255.0, 0.5));
    EXPECT_EQ(Color(ColorCase::aeroBlue).platformColor().green, 1.0);
    // Two different cases with the same components, 193, 154 and 107, so their platform colours
    // are equal although the colours aren't the same case.
    EXPECT_EQ(Color(ColorCase::camel, 0.7).platformColor(), Color(ColorCase::lion, 0.7).platformColor());
    // NaN is unequal to itself, hence the check with isnan in place of a comparison.
    const auto nanAlpha = Color(ColorCase::zomp, notANumber).platformColor();
    EXPECT_TRUE(std::isnan(nanAlpha.alpha));
}

TEST(Color, SRGBValues) {
    // Several of these names are also CSS keywords but have other values here: violet is 143, 0,
    // 255, whereas the CSS keyword is 238, 130, 238. A case name alone therefore doesn't say which
    // table it follows. Some rows share one value on purpose, such as camel, desert, fallow, lion
    // and woodBrown.
    const std::map<std::string, std::array<int, 3>> given = {
        {"acidGreen", {176, 191, 26}},     {"aero", {124, 185, 232}},       {"aeroBlue", {201, 255, 229}},
        {"africanViolet", {178, 132, 190}}, {"airForceBlueRAF", {93, 138, 168}}, {"yellowRose", {255, 240, 0}},
        {"zaffre", {0, 20, 168}},           {"zinnwalditeBrown", {44, 22, 8}}, {"zomp", {57, 167, 142}},
        {"azure", {0, 127, 255}},           {"darkGreen", {1, 50, 32}},     {"mediumAquamarine", {102, 221, 170}},
        {"plum", {142, 69, 133}},           {"rebeccaPurple", {102, 52, 153}}, {"sienna", {136, 45, 23}},
        {"violet", {143, 0, 255}},          {"khaki", {189, 183, 107}},     {"moccasin", {250, 235, 215}},
        {"camel", {193, 154, 107}},         {"desert", {193, 154, 107}},    {"fallow", {193, 154, 107}},
        {"lion", {193, 154, 107}},          {"woodBrown", {193, 154, 107}}, {"aqua", {0, 255, 255}},
        {"electricCyan", {0, 255, 255}},    {"spanishSkyBlue", {0, 255, 255}}, {"red500", {244, 67, 54}},
        {"indigo500", {63, 81, 181}},       {"grey900", {33, 33, 33}},      {"yellowA200", {255, 255, 0}},
        {"yellow500", {255, 235, 59}},      {"amber600", {255, 179, 0}},    {"uCLAGold", {255, 179, 0}},
        {"scarletCrayola", {252, 40, 71}},  {"blueA100", {130, 177, 255}},  {"blueA200", {68, 138, 255}},
        {"bulgarianRose", {72, 6, 7}},      {"burgundy", {72, 6, 7}},
    };
    for (const auto& [name, value] : given) EXPECT_EQ(srgb(name), value) << name;

    // CSS Color 4 keywords (and X11 where named) against the published table.
    std::map<std::string, std::array<int, 3>> css;
    for (const auto& line : readLines("css-keywords.tsv")) {
        const auto f = fields(line);
        // Columns are the keyword, then red, green and blue as decimal numbers.
        css[f[0]] = {std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3])};
    }
    int checked = 0;
    for (const auto& line : readLines("css-rows.tsv")) {
        // The first field is the case name and the second the keyword it should match; the pairing
        // is explicit because the two can differ.
        const auto f = fields(line);
        // Must come before css[f[1]], which would insert 0, 0, 0 for an unknown keyword and
        // compare the colour with black.
        ASSERT_TRUE(css.count(f[1])) << f[1];
        EXPECT_EQ(srgb(f[0]), css[f[1]]) << f[0] << " as " << f[1];
        ++checked;
    }
    // Without the count, a missing or shortened file would let the loop pass with nothing checked.
    EXPECT_EQ(checked, 171);

    // Material Design (2014): every hue and shade.
    checked = 0;
    for (const auto& line : readLines("material.tsv")) {
        const auto f = fields(line);
        // Hue and shade are joined to the case name: "red" and "500" make red500.
        const std::string name = f[0] + f[1];
        EXPECT_EQ(srgb(name), (std::array<int, 3>{std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])})) << name;
        ++checked;
    }
    EXPECT_EQ(checked, 254);
}

TEST(Color, WithAlpha) {
    for (const auto colorCase : {ColorCase::acidGreen, ColorCase::zomp}) {
        // withAlpha returns a new colour; the check at the end of the loop makes sure that the
        // original still has 0.9 after all the calls.
        const Color original(colorCase, 0.9);
        for (double alpha : {0.4, 0.0, 2.5, -1.0}) {
            EXPECT_EQ(original.withAlpha(alpha), Color(colorCase, alpha));
        }
        EXPECT_TRUE(std::isnan(original.withAlpha(notANumber).alpha()));
        EXPECT_EQ(original.alpha(), 0.9);
    }
    // For these macOS cases the result compares equal to the colour with alpha 1, whatever alpha
    // is asked for, even the 0.3 it was made with.
    EXPECT_EQ(Color(ColorCase::macOsBlack).withAlpha(0.25), Color(ColorCase::macOsBlack, 1.0));
    EXPECT_EQ(Color(ColorCase::macOsLabelColor, 0.3).withAlpha(0.3), Color(ColorCase::macOsLabelColor, 1.0));
    EXPECT_EQ(Color::custom(0.1, 0.2, 0.3, 1).withAlpha(0.5), Color::custom(0.1, 0.2, 0.3, 0.5));
}

TEST(ColorCoding, KeyedForm) {
    const Support::JSONEncoder json;
    // One outer key names the case and its object holds the payload: alpha alone for a named
    // colour, all four components for a custom one. The texts are compared whole, so the order
    // red, green, blue, alpha counts too.
    EXPECT_EQ(json.encode(Color(ColorCase::zomp, 0.5)), R"({"zomp":{"alpha":0.5}})");
    EXPECT_EQ(json.encode(Color(ColorCase::macOsLabelColor)), R"({"macOsLabelColor":{"alpha":1}})");
    EXPECT_EQ(json.encode(Color::custom(0.25, 0.5, 0.75, 1)),
              R"({"custom":{"red":0.25,"green":0.5,"blue":0.75,"alpha":1}})");
    EXPECT_EQ(json.encode(Color(ColorCase::cafeNoir, 0)), "{\"caf\u00e9Noir\":{\"alpha\":0}}");
    // A colour whose value a JSON text cannot hold fails with the encoder's error.
    for (const Color& color : {Color(ColorCase::zomp, notANumber), Color::custom(0, inf, 0, 1)})
        EXPECT_THROW(json.encode(color), Support::EncodingError);
}

TEST(ColorCoding, RoundTripsEveryCase) {
    const Support::JSONEncoder json;
    const Support::JSONDecoder jsonReader;
    for (int i = 0; i < 1514; ++i) {
        // Case 0 is the custom colour and needs its four components. The others get an alpha of
        // their own, such as 757 / 1514 = 0.5; most of these fractions have no short decimal form,
        // so the JSON text must carry enough digits to restore the exact double.
        const Color color = i == 0 ? Color::custom(0.1, 0.2, 0.3, 0.4) : Color(ColorCase(i), i / 1514.0);
        ASSERT_EQ(jsonReader.decode<Color>(json.encode(color)), color) << i;
    }
}

TEST(ColorCoding, RoundTripsInEveryForm) {
    const Color samples[] = {
        Color::custom(0.2, 0.4, 0.6, 1),      Color::custom(1.5, -0.25, 300, 7),
        Color(ColorCase::macOsBlack, 0.5),    Color(ColorCase::macOsLabelColor, 1),
        Color(ColorCase::acidGreen, 0.1),     Color(ColorCase::cafeAuLait, 0.25),
        Color(ColorCase::halayaube, 1),       Color(ColorCase::tenne, 0.75),
        Color(ColorCase::fenupChickenColorHTMLCSSKhaki, 0.5), Color(ColorCase::amber50, 0.3),
        Color(ColorCase::zomp, 0.5),
    };
    Support::PropertyListEncoder xml;
    xml.outputFormat = Support::PropertyListEncoder::Format::xml;
    for (const auto& color : samples) {
        const auto json = Support::JSONEncoder().encode(color);
        EXPECT_EQ(Support::JSONDecoder().decode<Color>(json), color) << json;
        // data() writes a binary property list, recognised by its first eight bytes. The size is
        // asserted first because the string is built from begin() + 8.
        const auto binary = color.data();
        ASSERT_GE(binary.size(), 8u);
        EXPECT_EQ(std::string(binary.begin(), binary.begin() + 8), "bplist00");
        EXPECT_EQ(Color::fromData(binary), color) << json;
        // fromData takes the XML form as well as the binary one, without being told which it gets.
        EXPECT_EQ(Color::fromData(xml.encode(color)), color) << json;
    }
    // Non-finite values live in property lists.
    const Color odd = Color::custom(notANumber, inf, -inf, 0);
    // Passes only if comparing colours counts two NaN components as equal, since a plain
    // comparison of doubles would not.
    EXPECT_EQ(Color::fromData(odd.data()), odd);
}

TEST(ColorCoding, ReadsPlistsWrittenByPython) {
    EXPECT_EQ(Color::fromData(readFile("zomp-xml.plist")), Color(ColorCase::zomp, 0.5));
    EXPECT_EQ(Color::fromData(readFile("custom-xml.plist")), Color::custom(0.25, 0.5, 0.75, 1));
    EXPECT_EQ(Color::fromData(readFile("cafe-decomposed-xml.plist")), Color(ColorCase::cafeAuLait, 0.75));
    EXPECT_EQ(Color::fromData(readFile("halayaube-binary.plist")), Color(ColorCase::halayaube, 0.125));
}

TEST(ColorCoding, DataFormReadByPython) {
    // The stream tests false if the file can't be opened, so machines without this interpreter
    // skip the test instead of failing it.
    if (!std::ifstream("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    const TelemetryWriter::TemporaryDirectory directory;
    const std::string path = (directory / "colour.plist").string();
    const auto bytes = Color::custom(0.25, 0.5, 0.75, 1).data();
    // The stream is a temporary and is closed at the end of this statement. The bytes are thus in
    // the file before the command below opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The script exits with 0 only if the values match and the keys come in the order red, green,
    // blue, alpha. The order needs its own check through list(), because comparing Python
    // dictionaries ignores it.
    const std::string command = "/usr/bin/python3 -c \"import plistlib,sys; v=plistlib.load(open(sys.argv[1],'rb'), "
                                "fmt=plistlib.FMT_BINARY); sys.exit(0 if v=={'custom':{'red':0.25,'green':0.5,"
                                "'blue':0.75,'alpha':1.0}} and list(v['custom'])==['red','green','blue','alpha'] "
                                "else 1)\" " + path;
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(ColorCoding, DecodingErrors) {
    using Kind = Support::DecodingError::Kind;
    const std::string wrongCount = "Invalid number of keys found, expected one.";
    const struct {
        const char* json;
        std::optional<Color> result;
        Kind kind = Kind::dataCorrupted;
        std::string description = {}; // for the wrong count
        std::string path = {};
    } cases[] = {
        {R"({})", {}, Kind::typeMismatch, wrongCount, ""},
        {R"({"aquamarine":{"alpha":1},"custom":{"red":0}})", {}, Kind::typeMismatch, wrongCount, ""},
        {R"({"zomp":{"alpha":1},"aero":"not a payload"})", {}, Kind::typeMismatch, wrongCount, ""},
        {R"({"Aquamarine":{"alpha":1}})", {}, Kind::typeMismatch, wrongCount, ""},
        {R"({"notAColour":{"alpha":1}})", {}, Kind::typeMismatch, wrongCount, ""},
        {R"({"Aquamarine":{"alpha":1},"aquamarine":{"alpha":0.5},"x":3})", Color(ColorCase::aquamarine, 0.5)},
        {"{\"cafe\u0301AuLait\":{\"alpha\":0.5}}", Color(ColorCase::cafeAuLait, 0.5)},
        {"{\"caf\u00e9AuLait\":{\"alpha\":0.5}}", Color(ColorCase::cafeAuLait, 0.5)},
        {"{\"international\u212AleinBlue\":{\"alpha\":1}}", Color(ColorCase::internationalKleinBlue, 1)},
        {R"({"aquamarine":{"alpha":7,"red":1}})", Color(ColorCase::aquamarine, 7)},
        {R"({"custom":{"red":-1,"green":300,"blue":0,"alpha":1,"gamma":2}})", Color::custom(-1, 300, 0, 1)},
        {R"({"aquamarine":{}})", {}, Kind::keyNotFound, "", "aquamarine"},
        {R"({"aquamarine":{"alpha":"1"}})", {}, Kind::typeMismatch, "", "aquamarine.alpha"},
        {R"({"aquamarine":{"alpha":null}})", {}, Kind::valueNotFound, "", "aquamarine.alpha"},
        {R"({"custom":{"red":1,"blue":1,"alpha":1}})", {}, Kind::keyNotFound, "", "custom"},
        {R"({"custom":{"alpha":1}})", {}, Kind::keyNotFound, "", "custom"},
        {R"({"aquamarine":5})", {}, Kind::typeMismatch, "", "aquamarine"},
        {R"({"aquamarine":null})", {}, Kind::valueNotFound, "", "aquamarine"},
        {R"(["aquamarine"])", {}, Kind::typeMismatch, "", ""},
    };
    for (const auto& c : cases) {
        if (c.result) {
            EXPECT_EQ(Support::JSONDecoder().decode<Color>(std::string(c.json)), *c.result) << c.json;
            continue;
        }
        try {
            // The result is dropped on purpose: getting past this call is already the failure,
            // reported on the next line.
            Support::JSONDecoder().decode<Color>(std::string(c.json));
            ADD_FAILURE() << "decoded " << c.json;
        } catch (const Support::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.json;
            EXPECT_EQ(error.codingPath().description(), c.path) << c.json;
            // An empty description means that the text isn't compared; only the wrong-count rows
            // fix the text and the type name.
            if (!c.description.empty()) {
                EXPECT_EQ(error.debugDescription(), c.description);
                EXPECT_EQ(error.type(), "Color");
                EXPECT_FALSE(error.context().underlyingError);
            }
        }
    }
    // A missing "green" is the error, not blue's or alpha's.
    try {
        // The table already demands an error for this text; here it is only about which key the
        // error names.
        Support::JSONDecoder().decode<Color>(std::string(R"({"custom":{"red":1,"blue":1,"alpha":1}})"));
    } catch (const Support::DecodingError& error) {
        ASSERT_TRUE(error.key());
        EXPECT_EQ(error.key()->stringValue(), "green");
    }
}

TEST(ColorCoding, UnreadableDataGivesNoColour) {
    Support::PropertyListEncoder encoder;
    const std::vector<uint8_t> empty;
    const std::string garbage = "not a property list";
    EXPECT_EQ(Color::fromData(std::nullopt), std::nullopt);
    EXPECT_EQ(Color::fromData(empty), std::nullopt);
    // None of the failures may escape as an exception, whether the bytes are no property list at
    // all or, as below, a valid one of the wrong shape: an array, a string, or a dictionary with
    // two known keys.
    EXPECT_EQ(Color::fromData(std::vector<uint8_t>(garbage.begin(), garbage.end())), std::nullopt);
    EXPECT_EQ(Color::fromData(encoder.encode(std::vector<double>{1, 2})), std::nullopt);
    EXPECT_EQ(Color::fromData(encoder.encode(std::string("zomp"))), std::nullopt);
    EXPECT_EQ(Color::fromData(encoder.encode(std::map<std::string, std::map<std::string, double>>{
                  {"zomp", {{"alpha", 1}}}, {"aero", {{"alpha", 1}}}})),
              std::nullopt);
    auto truncated = Color(ColorCase::zomp).data();
    // A binary property list keeps the trailer that locates its objects at the end, so half of the
    // file still starts correctly but can't be resolved.
    truncated.resize(truncated.size() / 2);
    EXPECT_EQ(Color::fromData(truncated), std::nullopt);
}

TEST(ColorCoding, KeyTextLookUp) {
    EXPECT_EQ(Color::CodingKeys::fromString("custom"), ColorCase::custom);
    // A letter followed by a combining accent finds the same case as the composed letter. Leaving
    // the accent out, as in "tenne" below, or changing the case of the letters finds nothing.
    EXPECT_EQ(Color::CodingKeys::fromString("tenne\u0301"), ColorCase::tenne);
    EXPECT_EQ(Color::CodingKeys::fromString("halaya\u0300u\u0301be"), ColorCase::halayaube);
    EXPECT_EQ(Color::CodingKeys::fromString("tenne"), std::nullopt);
    EXPECT_EQ(Color::CodingKeys::fromString("ZOMP"), std::nullopt);
    // The bytes 0xff and 0xfe never occur in UTF-8; such text must give no case rather than an
    // error.
    EXPECT_EQ(Color::CodingKeys::fromString("\xff\xfe"), std::nullopt);
    // stringValue returns an empty text for numbers out of range, so that text must not lead back
    // to a case.
    EXPECT_EQ(Color::CodingKeys::fromString(""), std::nullopt);
    // The number is the key's place in the payload order red, green, blue, alpha, counted from 0.
    EXPECT_EQ(Color::CustomCodingKeys::fromString("alpha"), 3);
    EXPECT_EQ(Color::CustomCodingKeys::fromString("Red"), std::nullopt);
    EXPECT_TRUE(Color::AlphaCodingKey::matches("alpha"));
    EXPECT_FALSE(Color::AlphaCodingKey::matches("red"));
}
