/*
 * Checks ConversionTable, which turns digital numbers into voltages and back through one row of
 * values per range. Tables are built in memory, saved to and loaded from a directory by name, or
 * imported from a laboratory text file. That directory is a setting shared by the whole class, so
 * tests that use it set it and clear it again. The failure tests check what survives: a failed
 * save keeps the old file, and a failed read leaves the table's values as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "Support/core/streams/StreamReader.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListSerialization.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestFiles/FileSizeLimit.hpp"
#include "Waveforms/processing/ConversionTable.hpp"

using namespace Waveforms;
namespace fs = std::filesystem;

namespace {

// Row k: a gently curved voltage ramp, so the three-point interpolation matters.
ConversionTable::Row curvedRow(float scale = 1) {
    // The values rise throughout, from 0 to 2.55 + 0.65025 = 3.20025 at scale 1, as the way back
    // from voltage to number requires.
    ConversionTable::Row row(256);
    for (int k = 0; k < 256; ++k) row[k] = scale * (0.01f * k + 1e-5f * k * k);
    return row;
}

// Points the class at a fresh directory for the lifetime of the object. The destructor body runs
// before the members are destroyed, so the setting is cleared while the directory still exists.
// path refers into temporary and has to be declared after it.
struct TablesDirectory {
    TelemetryWriter::TemporaryDirectory temporary;
    const fs::path& path = temporary.path();
    TablesDirectory() { ConversionTable::setTablesDirectory(path); }
    ~TablesDirectory() { ConversionTable::setTablesDirectory(std::nullopt); }
};

fs::path writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Writes the ranges one after another, 256 lines each, with the index starting again at 0. The
// last line of the second range holds 0.01 * 256 + 1 = 3.56, the value the import test looks up.
std::string dataBlock(int ranges) {
    std::string text;
    for (int r = 0; r < ranges; ++r)
        for (int k = 0; k < 256; ++k) text += std::to_string(k) + " " + std::to_string(0.01 * (k + 1) + r) + "\n";
    return text;
}

} // namespace

TEST(ConversionTable, ConvertsThroughThreePointInterpolation) {
    const ConversionTable table("M1.C2", "Lab", 2.5f, {curvedRow(), curvedRow(2)}, {12});
    const auto row = curvedRow();
    // At a node the stored value comes back exactly, hence no tolerance here.
    EXPECT_EQ(table.voltage(0.0f, 0), row[0]);
    EXPECT_EQ(table.voltage(255.0f, 0), row[255]);
    // Without a range argument the first row is used.
    EXPECT_EQ(table.voltage(17.0f), row[17]);
    // Between and beyond the nodes: the parabola through three neighbours.
    auto parabola = [&](int i, float x) {
        // The three nodes are i - 1, i and i + 1, and each term is one node's value times a weight
        // that is 1 there and 0 at the other two.
        const float x0 = i - 1, x1 = i, x2 = i + 1;
        return row[i - 1] * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) +
               row[i] * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
               row[i + 1] * (x - x1) * (x - x0) / ((x2 - x0) * (x2 - x1));
    };
    // Beyond the last node the final three, 253 to 255, are carried on instead of clamping to
    // row[255].
    EXPECT_FLOAT_EQ(table.voltage(300.0f, 0), parabola(254, 300.0f));
    // The parabola gives 0.1061025 here. A straight line between nodes 10 and 11 would give
    // 0.106105, far enough off to fail the comparison.
    EXPECT_FLOAT_EQ(table.voltage(10.5f, 0), parabola(10, 10.5f));
    // The second row is built with scale 2, so range 1 gives exactly twice the values of range 0.
    EXPECT_EQ(table.voltage(std::vector<uint16_t>{0, 255}, 1), (std::vector<float>{2 * row[0], 2 * row[255]}));
    EXPECT_EQ(table.voltage(std::vector<double>{255.0}), (std::vector<double>{row[255]}));

    EXPECT_EQ(table.dn(row[0], 0), 0.0f);
    EXPECT_EQ(table.dn(row[255], 0), 255.0f);
    EXPECT_NEAR(table.dn(table.voltage(37.9f, 0), 0), 37.9f, 1e-3);
    // Whole numbers are cut, not rounded: 37.9 becomes 37.
    EXPECT_EQ(table.dnValues({table.voltage(37.9f, 0)}), (std::vector<uint16_t>{37}));
}

TEST(ConversionTable, RejectsBadRangesAndVoltages) {
    const ConversionTable table("t", "", 0, {curvedRow()}, {});
    const auto row = curvedRow();
    // With one row, only range 0 is valid; these are the nearest values on either side.
    for (int64_t range : {int64_t(-1), int64_t(1)}) {
        EXPECT_THROW(table.voltage(1.0f, range), ConversionTableError);
        EXPECT_THROW(table.dn(0.5f, range), ConversionTableError);
    }
    EXPECT_THROW(ConversionTable().voltage(1.0f), ConversionTableError);
    // An empty list does not excuse a bad range for voltage, while dn in the next line returns an
    // empty list without complaint.
    EXPECT_THROW(ConversionTable().voltage(std::vector<float>{}, 3), ConversionTableError);
    EXPECT_TRUE(ConversionTable().dn(std::vector<float>{}, 3).empty());
    try {
        // The closest float below the first value: the lower bound has no tolerance.
        table.dn(std::nextafter(row[0], -1.0f), 0);
        FAIL();
    } catch (const ConversionTableError& e) {
        EXPECT_EQ(e.errorCase(), ConversionTableError::Case::outOfBounds);
    }
    // NaN compares false with both bounds, so a test for "too small or too large" alone would let
    // it through.
    EXPECT_THROW(table.dn(std::nanf(""), 0), ConversionTableError);
    // One voltage outside the row refuses the whole list, even though the first one is valid.
    EXPECT_THROW(table.dn(std::vector<float>{row[1], row[255] + 1}, 0), ConversionTableError);
    auto descending = curvedRow();
    std::reverse(descending.begin(), descending.end());
    // The voltage does occur in this row, but the search needs rising values and a falling row is
    // refused.
    EXPECT_THROW(ConversionTable("d", "", 0, {descending}, {}).dn(descending[3], 0), ConversionTableError);
    // A row that is not 256 long is never read past its end.
    EXPECT_THROW(ConversionTable("s", "", 0, {{1, 2, 3}}, {}).voltage(200.0f, 0), ConversionTableError);
    EXPECT_EQ(ConversionTableError::outOfBounds(), ConversionTableError::outOfBounds());
    // Equality takes in the table name as well as the case.
    EXPECT_FALSE(ConversionTableError::tableDoesNotExist("a") == ConversionTableError::tableDoesNotExist("b"));
}

TEST(ConversionTable, SavesAndLoadsByName) {
    TablesDirectory directory;
    const ConversionTable table("M1.C2", "Lab", 2.5f, {curvedRow(), curvedRow(3)}, {12, 14});
    table.save();
    const auto loaded = ConversionTable::named("M1.C2");
    EXPECT_EQ(loaded.name(), "M1.C2");
    EXPECT_EQ(loaded.author(), "Lab");
    EXPECT_EQ(loaded.version(), 2.5f);
    EXPECT_EQ(loaded.dn2v(), table.dn2v());
    EXPECT_EQ(loaded.baseLine(), table.baseLine());
    // A table loaded by name carries an empty url.
    EXPECT_EQ(loaded.url(), fs::path());
    EXPECT_EQ(ConversionTable::tableNames(), (std::vector<std::string>{"M1.C2"}));

    // The file is a keyed archive whose root data object is a binary property list.
    std::ifstream in(directory.path / "M1.C2", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two layers are undone in turn: the keyed archive gives up its data object, and that is
    // parsed as a property list.
    const auto plist = Support::KeyedUnarchiver::unarchivedData(bytes);
    Support::PropertyListSerialization::Format format;
    const auto value = Support::PropertyListSerialization::value(plist, &format);
    EXPECT_EQ(format, Support::PropertyListSerialization::Format::binary);
    EXPECT_EQ(value.find("author")->string(), "Lab");

    try {
        ConversionTable::named("M1.C3");
        FAIL();
    } catch (const ConversionTableError& e) {
        EXPECT_EQ(e.errorCase(), ConversionTableError::Case::tableDoesNotExist);
        EXPECT_STREQ(e.what(), "Conversion table M1.C3 does not exist!");
    }
    writeText(directory.path / "broken", "not an archive");
    // Content that is no archive is reported as the table's own error type, so callers of named
    // need to catch just one.
    EXPECT_THROW(ConversionTable::named("broken"), ConversionTableError);
}

// A save cut short by a full disk keeps the table on disk; hidden files and the
// temporaries of such saves are not offered as tables.
TEST(ConversionTable, ASaveCutShortKeepsTheTableAndIsNotListed) {
    TablesDirectory directory;
    ConversionTable("M1.C2", "Lab", 2.5f, {curvedRow()}, {12}).save();
    std::ifstream in(directory.path / "M1.C2", std::ios::binary);
    const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    {
        // The new table has two rows against one in the old file, so half the old size runs out
        // part-way through the write. The block ends the limit before the files below are written.
        const TestFiles::FileSizeLimit fullDisk(old.size() / 2);
        EXPECT_THROW(ConversionTable("M1.C2", "Lab", 3, {curvedRow(), curvedRow(2)}, {12, 14}).save(),
                     ConversionTableError);
    }
    // Version 2.5 instead of 3 shows that the old file was neither replaced nor truncated.
    EXPECT_EQ(ConversionTable::named("M1.C2").version(), 2.5f);
    EXPECT_EQ(ConversionTable::tableNames(), (std::vector<std::string>{"M1.C2"}));
    for (const char* name : {".DS_Store", ".M1.C2.saving-0123456789abcdef", "M1.C2.saving"})
        writeText(directory.path / name, "not a table");
    EXPECT_EQ(ConversionTable::tableNames(), (std::vector<std::string>{"M1.C2"}));
}

TEST(ConversionTable, NamesNeverLeaveTheDirectoryAndAMissingDirectoryIsAnError) {
    {
        TablesDirectory directory;
        // The names are joined to the directory, so a separator or a dot name could point
        // elsewhere, and an empty one would mean the directory itself. Both save and named refuse
        // them.
        for (const char* name : {"../escape", "a/b", "..", ".", ""}) {
            EXPECT_THROW(ConversionTable(name, "", 0, {curvedRow()}, {}).save(), ConversionTableError) << name;
            EXPECT_THROW(ConversionTable::named(name), ConversionTableError) << name;
        }
        EXPECT_FALSE(fs::exists(directory.path.parent_path() / "escape"));
    }
    ConversionTable::setTablesDirectory(std::nullopt);
    try {
        ConversionTable("x", "", 0, {}, {}).save();
        FAIL();
    } catch (const ConversionTableError& e) {
        EXPECT_EQ(e.errorCase(), ConversionTableError::Case::tablesDirectoryDoesNotExist);
    }
    EXPECT_THROW(ConversionTable::named("x"), ConversionTableError);
    // No directory gives an empty optional, which differs from the empty list of a directory
    // without tables.
    EXPECT_EQ(ConversionTable::tableNames(), std::nullopt);
    const TelemetryWriter::TemporaryDirectory temporary;
    // A directory that is set but missing on disk fails in the same way; save does not create it.
    ConversionTable::setTablesDirectory(temporary / "no-such-directory");
    EXPECT_THROW(ConversionTable("x", "", 0, {}, {}).save(), ConversionTableError);
    EXPECT_EQ(ConversionTable::tableNames(), std::nullopt);
    // No TablesDirectory object clears the setting in this part, so it is done by hand.
    ConversionTable::setTablesDirectory(std::nullopt);
}

TEST(ConversionTable, ImportsTheLaboratoryTextFile) {
    TablesDirectory directory;
    const std::string header = "author = Lab\nversion = 2.5\nmodel = M1\nchannel = C2\n";
    // The name is put together from model and channel, and each baseline line adds one value. The
    // author line after end_data has no effect, so the author stays Lab.
    const auto file = writeText(directory.path / "two.txt", header + "range = 2\nbaseline = 12\nbaseline = 14\n"
                                                                     "begin_data\n" +
                                                                dataBlock(2) + "end_data\nauthor = Late\n");
    ConversionTable table;
    ASSERT_TRUE(table.importTable(file));
    EXPECT_EQ(table.name(), "M1.C2");
    EXPECT_EQ(table.author(), "Lab");
    EXPECT_EQ(table.version(), 2.5f);
    EXPECT_EQ(table.baseLine(), (std::vector<int64_t>{12, 14}));
    ASSERT_EQ(table.nRange(), 2);
    EXPECT_EQ(table.dn2v()[0].size(), 256u);
    EXPECT_FLOAT_EQ(table.dn2v()[1][255], 3.56f);

    // Without a range line, or with a range of 1, the 512 data lines are not split at 256 but form
    // a single long row.
    for (const char* rangeLine : {"", "range = 1\n"}) {
        ConversionTable one;
        ASSERT_TRUE(one.importTable(writeText(directory.path / "one.txt", header + rangeLine + "begin_data\n" +
                                                                              dataBlock(2) + "end_data\n")));
        ASSERT_EQ(one.nRange(), 1);
        EXPECT_EQ(one.dn2v()[0].size(), 512u);
    }
    ConversionTable anonymous;
    // With no header the name is just the dot between an empty model and an empty channel. Neither
    // the blank line nor the dashes add a value or fail the import.
    ASSERT_TRUE(anonymous.importTable(writeText(directory.path / "anon.txt", "begin_data\n0 1\n\n----\n")));
    EXPECT_EQ(anonymous.name(), ".");
    EXPECT_EQ(anonymous.dn2v(), (std::vector<ConversionTable::Row>{{1.0f}}));
}

TEST(ConversionTable, ImportStopsAtTheFirstBadValue) {
    TablesDirectory directory;
    struct Case {
        const char* text;
        const char* author; // what stays set from before the bad line
    };
    // A header value takes effect as its line is read, so an author before the bad line stays. The
    // carriage return spoils the version number. The model and author texts containing "range"
    // fail as well, the author after it has been set. In the data, two spaces between the numbers
    // are already too many.
    const Case cases[] = {
        {"author = Lab\nversion = 2.5\r\n", "Lab"},
        {"range = \n", ""},
        {"model = TEST range\n", ""},
        {"author = Orange group\n", "Orange group"},
        {"baseline = 1.5\n", ""},
        {"begin_data\n12  0.5\n", ""},
        {"begin_data\nx y\n", ""},
    };
    for (const auto& c : cases) {
        ConversionTable table("keep", "", 0, {{1.0f}}, {});
        EXPECT_FALSE(table.importTable(writeText(directory.path / "bad.txt", c.text))) << c.text;
        EXPECT_EQ(table.author(), c.author) << c.text;
        // The name and the rows are replaced only by an import that succeeds.
        EXPECT_EQ(table.name(), "keep");
        EXPECT_EQ(table.nRange(), 1);
    }
    ConversionTable table;
    EXPECT_FALSE(table.importTable(directory.path / "missing.txt"));
    // The line is split at its first equals sign, and the rest belongs to the value. A file
    // without data still imports.
    ASSERT_TRUE(table.importTable(writeText(directory.path / "eq.txt", "author = A = B\n")));
    EXPECT_EQ(table.author(), "A = B");
}

// A path that is not a regular file, or a file whose reading fails, is refused
// and leaves the table as it was: no header value, no name, no rows of it.
TEST(ConversionTable, ImportOfWhatCannotBeReadLeavesTheTableUnchanged) {
    TablesDirectory directory;
    // The starting values differ from what the pipe below supplies, so a header value applied too
    // early would show up here.
    const auto expectUnchanged = [](const ConversionTable& table, const std::string& what) {
        EXPECT_EQ(table.name(), "keep") << what;
        EXPECT_EQ(table.author(), "Old") << what;
        EXPECT_EQ(table.version(), 1.0f) << what;
        EXPECT_EQ(table.baseLine(), (std::vector<int64_t>{3})) << what;
        EXPECT_EQ(table.dn2v(), (std::vector<ConversionTable::Row>{{1.0f, 2.0f}})) << what;
    };
    // /proc/self/mem is a regular file whose first read fails.
    for (const fs::path& path : {directory.path, fs::path("/dev/null"), fs::path("/proc/self/mem")}) {
        // A directory and a device are refused for what they are; the third path is opened but
        // cannot be read.
        ConversionTable table("keep", "Old", 1, {{1.0f, 2.0f}}, {3});
        EXPECT_FALSE(table.importTable(path)) << path;
        expectUnchanged(table, path.string());
    }

    // A read error after the header and part of the data: a pipe with nothing more to give.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Every line here is well formed, so the failure can come from the read alone.
    const std::string text = "author = New\nversion = 2.5\nmodel = M\nchannel = C\nbaseline = 9\n"
                             "begin_data\n0 0.5\n1 0.7\n";
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), ssize_t(text.size()));
    // With the read end non-blocking and the write end still open, the read after the last byte
    // fails instead of waiting. Closing the write end first would make it a normal end of file.
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    auto reader = Support::StreamReader::fromDescriptor(ends[0], "\n", Support::StreamReader::Encoding::ascii, 4096);
    ASSERT_TRUE(reader);
    ConversionTable table("keep", "Old", 1, {{1.0f, 2.0f}}, {3});
    EXPECT_FALSE(table.importTable(*reader));
    expectUnchanged(table, "read error part-way");
    ::close(ends[1]);
}
