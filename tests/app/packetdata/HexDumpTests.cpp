#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "app/packetdata/HexDump.hpp"
#include "app/packetdata/LineCount.hpp"

using namespace Corvale;

namespace {

// The dump of bytes 0, 1, 2, ... as an independent Python rendering gives it.
std::string pythonDump(size_t count) {
    const std::string script =
        "import sys\n"
        "b = bytes(i % 256 for i in range(" + std::to_string(count) + "))\n"
        "out = ''\n"
        "for l in range(0, len(b), 32):\n"
        "    line = b[l:l + 32]\n"
        "    out += ' '.join(line[g:g + 4].hex().upper() for g in range(0, len(line), 4)) + '\\n'\n"
        "sys.stdout.write(out)\n";
    const std::string command = "/usr/bin/python3 -c \"" + [&] {
        std::string quoted;
        for (char c : script) {
            if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
            quoted += c;
        }
        return quoted;
    }() + "\"";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, read);
        pclose(pipe);
    }
    return out;
}

std::vector<uint8_t> counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i % 256);
    return bytes;
}

} // namespace

TEST(HexDump, MatchesAnIndependentRendering) {
    for (const size_t count : {0u, 1u, 4u, 10u, 32u, 33u, 36u, 64u, 1000u}) {
        const auto text = HexDump::text(counting(count));
        EXPECT_EQ(text, pythonDump(count)) << count << " bytes";
    }
    EXPECT_EQ(HexDump::text(counting(1)), "00\n");
    EXPECT_EQ(HexDump::text(counting(4)), "00010203\n");
    EXPECT_EQ(HexDump::text(counting(32)).size(), 72u);
    EXPECT_EQ(HexDump::text(counting(33)).substr(72), "20\n");
    EXPECT_EQ(HexDump::text(counting(36)).substr(72), "20212223\n");
}

TEST(HexDump, MapsBitRangesToTheDigitsThatHoldThem) {
    struct Case {
        HexDump::Range bits;
        size_t bytes;
        HexDump::Range characters;
    };
    const Case cases[] = {
        {{8, 8}, 64, {2, 2}},      // the second byte: characters 2 and 3
        {{0, 32}, 64, {0, 8}},     // a whole group, not the space after it
        {{0, 2}, 64, {0, 1}},      // ends inside the first digit: that digit
        {{2, 4}, 64, {0, 2}},      // bits 2 to 5 lie in two digits
        {{0, 0}, 64, {0, 1}},      // no bits: the first bit's digit
        {{28, 8}, 64, {7, 3}},     // across a group: the space between
        {{248, 16}, 64, {69, 5}},  // across a line: the line feed between
        {{0, 256}, 64, {0, 71}},   // a whole line without its line feed
        {{500, 100}, 64, {140, 4}},// runs past the data: clipped to the text
        {{600, 8}, 64, {144, 0}},  // wholly past the data: nothing
        {{8, UINT64_MAX}, 4, {2, 7}},
    };
    for (const auto& c : cases) {
        const auto text = HexDump::text(counting(c.bytes));
        EXPECT_EQ(HexDump::textRange(c.bits, text.size()), c.characters) << c.bits.location << "+" << c.bits.length;
    }
}

TEST(LineCount, CountsLinesAndLabelsThem) {
    struct Case {
        std::u16string text;
        int64_t including;
        int64_t excluding;
    };
    const Case cases[] = {
        {u"", 0, 0},           {u"A", 1, 1},         {u"A\nB\n", 3, 2},         {u"A\r\nB", 2, 2},
        {u"A\rB\u2028C", 3, 3}, {u"\n", 2, 1},        {u"A\n\nB", 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineCount::numberOfLines(c.text, true), c.including);
        EXPECT_EQ(LineCount::numberOfLines(c.text, false), c.excluding);
    }
    // Three dump lines: labels 0, 16, 32 and 48 on the empty line after.
    const auto dump = HexDump::text(counting(96));
    const std::u16string text(dump.begin(), dump.end());
    EXPECT_EQ(LineCount::numberOfLines(text, true), 4);
    EXPECT_EQ(LineCount::labelText(1), "0");
    EXPECT_EQ(LineCount::labelText(3), "32");
    EXPECT_EQ(LineCount::labelText(4), "48");
    EXPECT_EQ(LineCount::digits(0), 1);
    EXPECT_EQ(LineCount::digits(1008), 4);
}
