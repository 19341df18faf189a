/*
 * Checks the entries of the colour tables, how tables are looked up, how values map to entries,
 * and the colour bar images made from them. A table is chosen by family and number or by PlotCT
 * case and then holds 256 RGB entries; plotColors and logPlotColors turn values into its colours,
 * which the tests turn back into indexes to compare. The last test runs the generator script to
 * confirm that it still produces the committed table data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <QTemporaryDir>

#include "DataPlot/PlotColorTable.hpp"

using namespace DataPlot;

namespace {

// Entries are stored as doubles holding whole numbers, so the casts lose nothing. at() throws on
// an index out of range.
std::array<int, 3> rgb(const PlotColorTable& table, int index) {
    const auto& e = table.rgbs().at(size_t(index));
    return {int(e[0]), int(e[1]), int(e[2])};
}

// Gives the first entry of that colour, so the index is certain just in tables without repeated
// colours; the mapping tests use the grey ramp idl0. Returns -1 when no entry matches, as for an
// empty colour.
int indexOf(const PlotColorTable& table, const std::optional<QColor>& colour) {
    for (int i = 0; i < table.count(); ++i)
        if (table.color(i) == colour) return i;
    return -1;
}

} // namespace

TEST(PlotColorTable, SampleRows) {
    const struct {
        std::string_view family;
        int number;
        int entry;
        std::array<int, 3> value;
    } rows[] = {
        {"IDL", 0, 0, {0, 0, 0}},         {"IDL", 0, 128, {128, 128, 128}},   {"IDL", 0, 255, {255, 255, 255}},
        {"IDL", 1, 1, {0, 0, 1}},         {"IDL", 1, 64, {0, 0, 86}},         {"IDL", 1, 128, {0, 52, 173}},
        {"IDL", 2, 64, {216, 48, 0}},     {"IDL", 10, 128, {20, 56, 196}},    {"IDL", 11, 255, {255, 0, 0}},
        {"IDL", 12, 1, {0, 84, 0}},       {"IDL", 12, 15, {0, 84, 0}},        {"IDL", 12, 64, {0, 255, 168}},
        {"IDL", 12, 128, {255, 0, 220}},  {"IDL", 12, 208, {220, 190, 190}},  {"IDL", 12, 223, {223, 190, 190}},
        {"IDL", 12, 240, {255, 255, 255}}, {"IDL", 13, 1, {4, 0, 3}},          {"IDL", 13, 128, {0, 255, 157}},
        {"IDL", 33, 64, {0, 123, 255}},   {"IDL", 38, 128, {150, 200, 0}},    {"IDL", 47, 255, {179, 179, 179}},
        {"IDL", 48, 64, {238, 141, 137}}, {"gmt", 7, 0, {10, 0, 121}},        {"gmt", 7, 255, {255, 255, 255}},
        {"gmt", 8, 64, {171, 0, 0}},      {"gmt", 8, 95, {255, 0, 0}},         {"gmt", 8, 128, {255, 85, 0}},
        {"gmt", 8, 191, {255, 255, 0}},   {"gmt", 8, 192, {255, 255, 0}},     {"gmt", 8, 255, {255, 255, 255}},
        {"gmt", 10, 0, {32, 96, 255}},    {"gmt", 12, 255, {158, 0, 0}},      {"gmt", 13, 126, {252, 252, 255}},
        {"gmt", 13, 127, {255, 255, 255}}, {"gmt", 13, 129, {255, 252, 252}}, {"gmt", 14, 0, {255, 0, 255}},
        {"gmt", 14, 64, {0, 63, 255}},    {"gmt", 14, 128, {0, 255, 127}},    {"gmt", 14, 192, {191, 255, 0}},
        {"gmt", 14, 255, {255, 4, 0}},    {"gmt", 21, 0, {64, 0, 64}},        {"gmt", 21, 242, {255, 160, 255}},
        {"gmt", 21, 243, {255, 224, 255}}, {"gmt", 21, 255, {255, 224, 225}}, {"brewer", 17, 0, {255, 247, 251}},
        {"brewer", 17, 64, {197, 204, 227}}, {"brewer", 17, 128, {78, 156, 199}}, {"brewer", 17, 192, {1, 113, 101}},
        {"brewer", 17, 255, {1, 70, 54}}, {"brewer", 21, 0, {103, 0, 31}},    {"brewer", 21, 64, {236, 147, 116}},
        {"brewer", 21, 128, {228, 238, 243}}, {"brewer", 21, 192, {58, 135, 189}}, {"brewer", 21, 255, {5, 48, 97}},
        {"brewer", 30, 0, {158, 1, 66}},  {"brewer", 30, 64, {250, 157, 89}}, {"brewer", 30, 128, {242, 250, 171}},
        {"brewer", 30, 192, {89, 179, 171}}, {"brewer", 30, 255, {94, 79, 162}}, {"esdb", 11, 32, {255, 179, 0}},
        {"ktb", 16, 0, {0, 0, 0}},        {"ktb", 16, 4, {4, 4, 4}},          {"ktb", 16, 64, {0, 81, 148}},
        {"ktb", 16, 255, {255, 255, 255}},
    };
    for (const auto& r : rows) {
        const PlotColorTable table(r.family, r.number);
        ASSERT_EQ(table.count(), 256) << r.family << r.number;
        EXPECT_EQ(rgb(table, r.entry), r.value) << r.family << " " << r.number << " entry " << r.entry;
    }
    // Every table of every case: 256 whole numbers in 0-255.
    for (const auto ct : Support::allCases<PlotCT>()) {
        const PlotColorTable table(ct);
        ASSERT_EQ(table.count(), 256);
        for (const auto& e : table.rgbs())
            for (double c : e) ASSERT_TRUE(c >= 0 && c <= 255 && c == std::floor(c));
    }
    // Stepped runs: gmt 10 holds each colour for 16 entries.
    const PlotColorTable gmt10("gmt", 10);
    // i - i % 16 is the first entry of the run: for 37 it is 37 - 5 = 32.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(rgb(gmt10, i), rgb(gmt10, i - i % 16));
}

TEST(PlotColorTable, UnknownTablesLoadTheDefault) {
    const PlotColorTable idl13("IDL", 13);
    // gmt has no table 9, and family names are matched with their case, so these pairs fall back
    // to IDL 13.
    for (const auto& [family, n] : std::vector<std::pair<std::string, int>>{{"gmt", 9}, {"GMT", 7}, {"idl", 13}, {"", 0}})
        EXPECT_EQ(PlotColorTable(family, n).rgbs(), idl13.rgbs()) << family;
    EXPECT_EQ(plotCT("gmt", 21), PlotCT::gmt21);
    // The number alone does not name a table: 21 is gmt21 in one family and idl12 in the other.
    EXPECT_EQ(plotCT("IDL", 21), PlotCT::idl12);
    EXPECT_EQ(plotCT("brewer", 17), PlotCT::brewer17);
    EXPECT_EQ(plotCTNamed("GMT: Hot"), PlotCT::gmt8);
    EXPECT_EQ(plotCTNamed("gmt: hot"), std::nullopt);
    EXPECT_EQ(description(PlotCT::ktb16), "KTB: Cyanotype 01");
}

TEST(PlotColorTable, Mappings) {
    const PlotColorTable table(PlotCT::idl0);
    const std::vector<double> range = {0, 10};
    const std::vector<double> values = {0, 5, 10, 20, -3, NAN, -INFINITY, INFINITY};
    std::vector<int> indexes;
    for (const auto& c : table.plotColors(values, range)) indexes.push_back(indexOf(table, c));
    // 5 of 10 gives 0.5 * 255 = 127.5, cut to 127. Values outside the range take the nearer end,
    // the infinities too, and NAN takes entry 0.
    EXPECT_EQ(indexes, (std::vector<int>{0, 127, 255, 255, 0, 0, 0, 255}));

    indexes.clear();
    // A reversed range is not mapped backwards: each value, NAN included, gets entry 255.
    for (const auto& c : table.plotColors(values, std::vector<double>{10, 0})) indexes.push_back(indexOf(table, c));
    EXPECT_EQ(indexes, std::vector<int>(values.size(), 255));

    const auto flat = table.plotColors(std::vector<double>{1, 2}, std::vector<double>{3, 3});
    // A range of zero width can't be divided by, so both values get the fixed entry 100.
    EXPECT_EQ(indexOf(table, flat[0]), 100);
    EXPECT_EQ(indexOf(table, flat[1]), 100);
    EXPECT_TRUE(table.plotColors(std::vector<double>{}, range).empty());
    const std::vector<float> floats = {5};
    EXPECT_EQ(indexOf(table, table.plotColors(floats, std::vector<float>{0, 10})[0]), 127);

    indexes.clear();
    const std::vector<double> decades = {1, 10, 100, 1000, 0, INFINITY, NAN, -5};
    // The range is given as powers of ten: 0 to 2 means 1 to 100, so 10 gives 1 / 2 * 255, cut to
    // 127. Zero, the negative value and NAN get entry 0, and so does INFINITY, unlike in the
    // linear mapping.
    for (const auto& c : table.logPlotColors(decades, std::vector<double>{0, 2})) indexes.push_back(indexOf(table, c));
    EXPECT_EQ(indexes, (std::vector<int>{0, 127, 255, 255, 0, 0, 0, 0}));
    // A default table has no entries, yet it gives an empty colour for a value instead of failing.
    EXPECT_TRUE(PlotColorTable().plotColors(values, range)[0] == std::nullopt);
    EXPECT_EQ(table.color(256), std::nullopt);
    EXPECT_EQ(table.color(-1), std::nullopt);
}

TEST(PlotColorTable, ColourBarImages) {
    const QImage bar = image(PlotCT::idl0);
    ASSERT_EQ(bar.size(), QSize(1, 256));
    // The image runs from the highest entry down: row 0 is entry 255 and the last row entry 0.
    EXPECT_EQ(bar.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(bar.pixelColor(0, 255), QColor(0, 0, 0));
    const QImage wide = PlotColorTable(PlotCT::gmt8).colorBarBitmap(true);
    ASSERT_EQ(wide.size(), QSize(256, 1));
    // Lying flat, the bar starts with entry 255 too, which is white in gmt 8.
    EXPECT_EQ(wide.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(image(PlotCT::idl0, true, 100, 12).size(), QSize(100, 12));
    EXPECT_TRUE(PlotColorTable().colorBarBitmap(false).isNull());
}

TEST(PlotColors, CycleNumbersAndSystemNames) {
    using Colours::ColorCase;
    EXPECT_EQ(plotColor(17), Colours::Color(ColorCase::yellowOrangeCrayola));
    EXPECT_EQ(plotColor(-16), Colours::Color(ColorCase::redOrangeCrayola));
    // Numbers repeat every 16, below zero too: -3 + 16 = 13.
    EXPECT_EQ(plotColor(-3), plotColor(13));
    // INT64_MIN has no positive counterpart, so negating it would overflow; it is a multiple of 16
    // and gives colour 0.
    EXPECT_EQ(plotColor(INT64_MIN), plotColor(0));
    // plotColorNumber does not repeat: 0 and 10 give nothing, though 1 is valid.
    EXPECT_EQ(plotColorNumber(0), std::nullopt);
    EXPECT_EQ(plotColorNumber(10), std::nullopt);
    EXPECT_EQ(plotColorNumber(1), Colours::Color(ColorCase::scarletCrayola));
    EXPECT_EQ(systemColor("Gray"), std::nullopt);
    EXPECT_TRUE(systemColor("gray").has_value());
}

TEST(PlotColorTable, TablesRegenerateUnchanged) {
    if (!std::ifstream("/usr/bin/python3")) GTEST_SKIP();
    const std::string source = std::string(CORVALE_SOURCE_DIR) + "/src/DataPlot/ColorTableData.inc";
    std::ifstream in(source);
    const std::string committed((std::istreambuf_iterator<char>(in)), {});
    const QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string copy = directory.path().toStdString();
    // The script is copied into a temporary folder and its output read from there, to be compared
    // with the committed file. The steps are joined with &&, so a failure in one gives a non-zero
    // result.
    const std::string command = "mkdir -p " + copy + "/scripts " + copy + "/src/DataPlot && cp " +
                                CORVALE_SOURCE_DIR + "/scripts/make-colour-tables " + copy +
                                "/scripts/ && /usr/bin/python3 " + copy + "/scripts/make-colour-tables";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream regenerated(copy + "/src/DataPlot/ColorTableData.inc");
    // The comparison is byte for byte, so a hand edit of the committed file fails unless the
    // script yields the same.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(regenerated)), {}), committed);
}
