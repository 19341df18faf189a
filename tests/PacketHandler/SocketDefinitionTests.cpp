/*
 * Checks the forms a socket definition is read from and written to, and how it picks its address.
 * The keyed form is plain JSON, the settings form is a keyed archive, and lists of definitions
 * come from property list files whose entries pass through string dictionaries. Keyed decoding
 * throws on a missing port, while the archive, dictionary and file readers answer bad input with
 * no value, defaults or an empty list.
 */
#include <gtest/gtest.h>

#include <string>

#include "PacketHandler/socket/SocketDefinition.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "TemporaryFile.hpp"

using namespace PacketHandler;

TEST(SocketDefinition, KeyedFormLeavesAbsentAddressesOut) {
    const SocketDefinition bare{"Lab", std::nullopt, std::nullopt, 2000};
    EXPECT_EQ(Support::JSONEncoder().encode(bare), R"({"name":"Lab","port":2000})");
    const auto back = Support::JSONDecoder().decode<SocketDefinition>(R"({"name":"Lab","port":2000})");
    EXPECT_EQ(back, bare);
    // The port is required in the keyed form, unlike the two addresses; a dictionary without one
    // reads as port 0 instead.
    EXPECT_THROW(Support::JSONDecoder().decode<SocketDefinition>(R"({"name":"Lab"})"), Support::DecodingError);
}

TEST(SocketDefinition, SettingsFormRoundTripsAndPythonReadsIt) {
    const SocketDefinition full{"Ground station", "gs.example.org", "10.0.0.7", 5001};
    const auto archived = full.archive();
    EXPECT_EQ(SocketDefinition::unarchive(std::span<const uint8_t>(archived)), full);

    TemporaryFile file(".archive");
    file.write(archived);
    // Python's plistlib serves as an independent reader, so a mistake made alike in writing and
    // reading would still show. The root object of the archive is itself data holding a binary
    // property list, which is why the script loads twice.
    const auto read = python(R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    archive = plistlib.load(f)
assert archive['$archiver'] == 'NSKeyedArchiver' and archive['$version'] == 100000
root = archive['$objects'][archive['$top']['root'].data]
inner = plistlib.loads(root)
assert bytes(root[:8]) == b'bplist00'
print(inner['name'], inner['offSite'], inner['onSite'], inner['port'])
)",
                             file.path());
    EXPECT_EQ(read, "Ground station gs.example.org 10.0.0.7 5001\n");
}

TEST(SocketDefinition, UnarchiveGivesNoneForWhatIsNoSocketArchive) {
    EXPECT_FALSE(SocketDefinition::unarchive(std::nullopt));
    // The inputs from here on get further in turn: bytes that are no archive, an archive whose
    // root is a string instead of data, and a root with the right opening bytes but no valid
    // property list behind them.
    const std::vector<uint8_t> garbage{1, 2, 3};
    EXPECT_FALSE(SocketDefinition::unarchive(std::span<const uint8_t>(garbage)));
    const auto stringRoot = Support::KeyedArchiver::archivedData(Support::CodingValue("text"));
    EXPECT_FALSE(SocketDefinition::unarchive(std::span<const uint8_t>(stringRoot)));
    const auto notASocket = Support::KeyedArchiver::archivedData(Support::Data(std::string_view("bplist00 broken")));
    EXPECT_FALSE(SocketDefinition::unarchive(std::span<const uint8_t>(notASocket)));
}

TEST(SocketDefinition, DictionaryPortsReadAsDecimalOrZero) {
    // The whole text must be a number, so "80a" and " 80" give 0, as does a value one past the
    // 64-bit maximum. A result of 0 therefore does not tell a missing port from an unreadable one.
    const std::pair<std::optional<std::string>, int64_t> cases[] = {
        {"8080", 8080}, {"+42", 42}, {"-7", -7}, {"80a", 0}, {"+", 0}, {"-", 0}, {"", 0}, {std::nullopt, 0},
        {"9223372036854775807", 9223372036854775807}, {"9223372036854775808", 0},
        {"-9223372036854775808", INT64_MIN}, {" 80", 0},
    };
    for (const auto& [text, port] : cases) {
        std::map<std::string, std::string> dictionary{{"name", "n"}};
        if (text) dictionary["port"] = *text;
        EXPECT_EQ(SocketDefinition::fromDictionary(dictionary).port, port) << text.value_or("(missing)");
    }
    const auto empty = SocketDefinition::fromDictionary({});
    EXPECT_EQ(empty, (SocketDefinition{"?", std::nullopt, std::nullopt, 0}));
}

TEST(SocketDefinition, LoadsTheDefinitionsOfAPropertyListFile) {
    TemporaryFile file(".plist");
    file.write(std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><array>
<dict><key>name</key><string>A</string><key>port</key><string>1</string><key>onSite</key><string>h</string></dict>
<dict><key>name</key><string>B</string></dict>
</array></plist>)"));
    const auto loaded = SocketDefinition::load(file.path());
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], (SocketDefinition{"A", std::nullopt, "h", 1}));
    EXPECT_EQ(loaded[1], (SocketDefinition{"B", std::nullopt, std::nullopt, 0}));

    // The values must be strings, as the port "1" was above. A single integer empties the whole
    // result; the missing name is not the cause, since that alone would read as "?".
    file.write(std::string(R"(<plist version="1.0"><array><dict><key>port</key><integer>1</integer></dict></array></plist>)"));
    EXPECT_TRUE(SocketDefinition::load(file.path()).empty());
    EXPECT_TRUE(SocketDefinition::load(file.path().string() + ".missing").empty());
}

TEST(SocketDefinition, TheAddressIsTheChosenOneOrElseTheOther) {
    struct Case {
        std::optional<std::string> onSite, offSite;
        bool isOnSite;
        std::optional<std::string> address;
    };
    // An empty text counts as absent: with "" on site and "off" off site, the on-site choice gives
    // "off", and two empty texts give no address.
    const Case cases[] = {
        {"on", "off", true, "on"},          {"on", "off", false, "off"},
        {std::nullopt, "off", true, "off"}, {"", "off", true, "off"},
        {"on", std::nullopt, false, "on"},  {std::nullopt, std::nullopt, true, std::nullopt},
        {"", "", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // The definition takes the off-site address before the on-site one, the reverse of Case.
        // Both have the same type, so swapping them would still compile.
        const PacketHandler::SocketDefinition socket{"Feed", c.offSite, c.onSite, 5000};
        EXPECT_EQ(socket.address(c.isOnSite), c.address)
            << c.onSite.value_or("none") << " / " << c.offSite.value_or("none") << " " << c.isOnSite;
    }
}
