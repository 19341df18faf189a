/*
 * Checks property list coding in the binary and the XML format, from whole records down to single
 * damaged bytes. Records and loose values are encoded and read back, and files are exchanged with
 * Python in both directions. For the failure cases, binaryPlist wraps raw object bytes in a valid
 * header, offset table and trailer, so that only the objects or the top index are wrong.
 * Unreadable input must end in DecodingError, and text that a format cannot hold in EncodingError.
 */
#include <gtest/gtest.h>

#include <random>

#include "../CodingCrossCheck.hpp"
#include "../CodingTestRecords.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

using namespace CodingTest;
using Support::CodingValue;
using Support::DecodingError;
using Support::PropertyListDecoder;
using Support::PropertyListEncoder;
using Support::PropertyListSerialization;
using Format = PropertyListSerialization::Format;

namespace {

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

PropertyListEncoder encoder(Format format) {
    PropertyListEncoder encoder;
    encoder.outputFormat = format;
    return encoder;
}

// A binary property list whose objects are given as raw bytes, with one-byte
// references and offsets.
std::vector<uint8_t> binaryPlist(const std::vector<std::vector<uint8_t>>& objects, uint8_t top = 0) {
    // Objects start at offset 8, right after this header. Offsets, the object count and the table
    // position are each cast to one byte, so the objects must end below 256. The largest use here
    // has 40 objects of three bytes and one of one byte, which puts the table at 8 + 121 = 129.
    std::vector<uint8_t> out = bytesOf("bplist00");
    std::vector<uint8_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(uint8_t(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    const auto table = uint8_t(out.size());
    out.insert(out.end(), offsets.begin(), offsets.end());
    // The trailer is 32 bytes: six unused, the sizes of an offset and of a reference, then object
    // count, top index and table position as eight-byte big-endian numbers.
    const std::vector<uint8_t> trailer{0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, uint8_t(objects.size()),
                                       0, 0, 0, 0, 0, 0, 0, top, 0, 0, 0, 0, 0, 0, 0, table};
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

} // namespace

TEST(PropertyListCoding, RoundTripsRecordsInBothFormats) {
    Sample sample = makeSample();
    for (Format format : {Format::binary, Format::xml}) {
        // The change to sample outlasts this pass, so binary has to come first to be tested with
        // the original date.
        if (format == Format::xml) sample.recorded = Support::Date(123456789); // XML dates hold whole seconds
        const auto bytes = encoder(format).encode(sample);
        Format detected;
        EXPECT_EQ(PropertyListDecoder().decode<Sample>(bytes, &detected), sample);
        EXPECT_EQ(detected, format);
    }
    const std::vector<Shape> shapes{{Shape::Gauss{1, 2.5}}, {Shape::Flat{-4}}};
    EXPECT_EQ(PropertyListDecoder().decode<std::vector<Shape>>(encoder(Format::binary).encode(shapes)), shapes);
}

TEST(PropertyListCoding, KeepsEveryKindOfValue) {
    CodingValue::Dictionary dictionary;
    dictionary.append("int", INT64_MIN);
    dictionary.append("max", INT64_MAX);
    // This lies above INT64_MAX, so it survives only if the value stays unsigned on the way out
    // and back.
    dictionary.append("unsigned", CodingValue(UINT64_MAX));
    // 200 fits one byte but not a signed one; sign extension on reading would turn it into -56.
    dictionary.append("small", 200);
    dictionary.append("real", 0.1);
    dictionary.append("nan", std::nan(""));
    dictionary.append("text", "α ≠ 😀 <&>");
    // A length of 300 does not fit one byte, so the count itself needs a wider integer; the same
    // goes for the UID below.
    dictionary.append("long", std::string(300, 'x'));
    dictionary.append("data", Support::Data(std::string(20, '\x01')));
    dictionary.append("uid", CodingValue::UID{300});
    dictionary.append("empty", CodingValue::Array{});
    dictionary.append("list", CodingValue::Array{true, false, "x", "x"});
    // A negative date lies before the reference date, and being a whole number of seconds it also
    // survives XML.
    dictionary.append("date", Support::Date(-1e9));
    for (Format format : {Format::binary, Format::xml}) {
        const CodingValue value(dictionary);
        const auto back = PropertyListSerialization::value(PropertyListSerialization::data(value, format));
        ASSERT_EQ(back.kind(), CodingValue::Kind::dictionary);
        for (const auto& [key, expected] : dictionary) {
            const CodingValue* found = back.find(key);
            // ASSERT, because found is dereferenced right below.
            ASSERT_TRUE(found) << key;
            // NaN is unequal to itself, so it cannot go through the comparison used for the other
            // values.
            if (key == "nan")
                EXPECT_TRUE(std::isnan(found->real()));
            else
                EXPECT_EQ(*found, expected) << key << (format == Format::xml ? " in XML" : " in binary");
        }
    }
}

TEST(PropertyListCoding, NullIsTheNullMarker) {
    // Sets two kinds of nothing side by side: encodeNil writes the marker text under its key,
    // while encoding an empty optional leaves the key out.
    struct Record {
        std::optional<int> a;
        void encode(Support::Encoder& encoder) const {
            auto c = encoder.keyedContainer();
            c.encodeNil("n");
            c.encode("a", a);
        }
    };
    const auto bytes = encoder(Format::xml).encode(Record{});
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("<key>n</key>\n\t<string>$null</string>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<key>a</key>"), std::string::npos);
    const auto value = PropertyListSerialization::value(bytes);
    const auto options = PropertyListDecoder().codingOptions();
    Support::Decoder decoder(value, options);
    // The key is present and holds a string, yet it must read as no value instead of failing as a
    // bad integer.
    EXPECT_EQ(decoder.keyedContainer().decodeIfPresent<int>("n"), std::nullopt);
    EXPECT_TRUE(decoder.keyedContainer().decodeNil("n"));
}

TEST(PropertyListCoding, PythonReadsWhatCorvaleWrites) {
    for (Format format : {Format::binary, Format::xml}) {
        const bool xml = format == Format::xml;
        const auto path = temporaryFile(xml ? "sample.xml.plist" : "sample.plist");
        writeBytes(path, encoder(format).encode(makeSample()));
        EXPECT_EQ(runPython((xml ? "read-plist-xml " : "read-plist-binary ") + path.string()), 0);
    }
}

TEST(PropertyListCoding, CorvaleReadsWhatPythonWrites) {
    for (Format format : {Format::binary, Format::xml}) {
        const bool xml = format == Format::xml;
        const auto path = temporaryFile(xml ? "python.xml.plist" : "python.plist");
        ASSERT_EQ(runPython((xml ? "write-plist-xml " : "write-plist-binary ") + path.string()), 0);
        Sample expected = makeSample();
        // The XML file carries the date in whole seconds, so the expected record is cut to match.
        if (xml) expected.recorded = Support::Date(123456789);
        EXPECT_EQ(PropertyListDecoder().decode<Sample>(readBytes(path)), expected);
    }
}

TEST(PropertyListCoding, MalformedBinaryIsDataCorrupted) {
    // The first two inputs are too short to hold a trailer. The others have a sound frame, so the
    // refusal must come from the object or index named beside them.
    const std::vector<std::vector<uint8_t>> cases{
        {},
        bytesOf("bplist00"),
        binaryPlist({{0xA1, 0x00}}),                  // an array holding itself
        binaryPlist({{0xA1, 0x05}}),                  // reference past the objects
        binaryPlist({{0x5F, 0x10, 0xFF, 'a'}}),       // string longer than the file
        binaryPlist({{0xD1, 0x01, 0x01}, {0x10, 1}}), // integer key
        binaryPlist({{0x63, 0xD8, 0x00, 0x00, 'a', 0x00, 'b'}}), // unpaired surrogate
        binaryPlist({{0x8F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}), // 16-byte UID
        binaryPlist({{0x70}}),                        // unknown marker
        binaryPlist({{0x10, 1}}, 3),                  // top object out of range
    };
    for (const auto& bytes : cases)
        EXPECT_THROW(PropertyListSerialization::value(bytes), DecodingError) << bytes.size();

    // A chain of 1000 nested arrays (two-byte references): refused, not a stack overflow.
    std::vector<uint8_t> deep = bytesOf("bplist00");
    std::vector<uint32_t> offsets;
    // Indexes up to 999 need two bytes, high byte first: object 299 refers to 300, written 0x01
    // 0x2C. The last object is an empty array, which ends the chain without a cycle.
    for (uint32_t i = 0; i < 1000; ++i) {
        offsets.push_back(uint32_t(deep.size()));
        if (i < 999) {
            deep.insert(deep.end(), {0xA1, uint8_t((i + 1) >> 8), uint8_t(i + 1)});
        } else {
            deep.push_back(0xA0);
        }
    }
    const auto table = uint32_t(deep.size());
    // The last object starts at 8 + 999 * 3 = 3005, too far for one-byte offsets, so four bytes
    // are written, high byte first. The 4 in the trailer must agree with this.
    for (uint32_t offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8) deep.push_back(uint8_t(offset >> shift));
    const std::vector<uint8_t> trailer{0, 0, 0, 0, 0, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0x03, 0xE8, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, uint8_t(table >> 24), uint8_t(table >> 16), uint8_t(table >> 8),
                                       uint8_t(table)};
    deep.insert(deep.end(), trailer.begin(), trailer.end());
    // The message is checked as well as the type, because a mistake in the hand-made layout would
    // also throw DecodingError and hide a missing depth limit.
    try {
        PropertyListSerialization::value(deep);
        ADD_FAILURE() << "deep nesting read";
    } catch (const DecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("nested"), std::string::npos) << error.what();
    }

    // Arrays sharing one child 40 levels deep would expand to 2^40 values.
    std::vector<std::vector<uint8_t>> shared;
    // Object i refers to i + 1 twice; object 39 refers to 40, the single leaf added after the
    // loop.
    for (uint8_t i = 0; i < 40; ++i) shared.push_back({0xA2, uint8_t(i + 1), uint8_t(i + 1)});
    shared.push_back({0x08});
    try {
        PropertyListSerialization::value(binaryPlist(shared));
        ADD_FAILURE() << "shared containers expanded";
    } catch (const DecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("Too many objects"), std::string::npos) << error.what();
    }
}

TEST(PropertyListCoding, DamagedBytesNeverCrash) {
    const auto good = encoder(Format::binary).encode(makeSample());
    // The trailer is found from the end of the bytes, so even a cut of one byte shifts it. The
    // full length is left out, as that would decode.
    for (size_t length = 0; length < good.size(); ++length) {
        const std::vector<uint8_t> prefix(good.begin(), good.begin() + std::ptrdiff_t(length));
        EXPECT_THROW(PropertyListDecoder().decode<Sample>(prefix), DecodingError);
    }
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        auto damaged = good;
        // The mask runs from 1 to 255 and is never 0, so the chosen byte really changes.
        damaged[random() % damaged.size()] ^= uint8_t(1 + random() % 255);
        try {
            // Damage inside a text or number may still decode, so success is accepted too. Any
            // exception other than DecodingError escapes and fails the test.
            PropertyListDecoder().decode<Sample>(damaged);
        } catch (const DecodingError&) {
        }
    }
}

TEST(PropertyListCoding, MalformedXMLIsDataCorrupted) {
    // The two long integers lie outside the 64-bit ranges: the first is above UINT64_MAX, the
    // second is one below INT64_MIN.
    const char* cases[] = {
        "",
        "<plist version=\"1.0\"><dict><key>a</key></dict></plist>",
        "<plist><dict><integer>1</integer></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><real>1.5.5</real></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>AP8*</data></plist>",
        "<plist><set/></plist>",
        "<plist><array><string>a</string>text</array></plist>",
        "<plist><string>a<b/></string></plist>",
        "<plist><array>",
        "<plist><true/><false/></plist>",
    };
    for (const char* text : cases)
        EXPECT_THROW(PropertyListSerialization::valueFromXML(bytesOf(text)), DecodingError) << text;
    // These tags are properly balanced, so the depth alone has to cause the refusal, and it must
    // come before recursion exhausts the stack.
    std::string nested = "<plist>";
    for (int i = 0; i < 100000; ++i) nested += "<array>";
    for (int i = 0; i < 100000; ++i) nested += "</array>";
    nested += "</plist>";
    EXPECT_THROW(PropertyListSerialization::valueFromXML(bytesOf(nested)), DecodingError);

    // One sound document gathers the lenient spots: blanks around a hexadecimal integer (0x1F is
    // 31), an entity and a CDATA section joined into one string, base64 broken across lines, and a
    // signed infinity.
    const auto value = PropertyListSerialization::valueFromXML(bytesOf(
        "<?xml version=\"1.0\"?><plist><dict><key>n</key><integer> 0x1F </integer><key>s</key><string>a&amp;<![CDATA[<b>]]></string>"
        "<key>d</key><data>\n  AP8Q\n  gH8=\n</data><key>r</key><real>-infinity</real></dict></plist>"));
    EXPECT_EQ(value.find("n")->integer(), 31);
    EXPECT_EQ(value.find("s")->string(), "a&<b>");
    EXPECT_EQ(value.find("d")->data(), (Support::Data{0x00, 0xFF, 0x10, 0x80, 0x7F}));
    EXPECT_EQ(value.find("r")->real(), -INFINITY);
}

TEST(PropertyListCoding, TextXMLCannotHoldIsRefused) {
    // XML 1.0 has no way to write U+0001, not even as a character reference. The byte 0xFF below
    // is not valid UTF-8, so the binary format has no text to store either.
    EXPECT_THROW(encoder(Format::xml).encode(std::string("a\x01")), Support::EncodingError);
    EXPECT_THROW(encoder(Format::binary).encode(std::string("\xFF")), Support::EncodingError);
}
