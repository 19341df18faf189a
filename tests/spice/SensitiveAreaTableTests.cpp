/*
 * Saves a small table, makes a larger save under the same name fail, then checks that the first
 * table still loads and is the one name listed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TelemetryWriter/TelemetryFile.hpp"
#include "TestFiles/FileSizeLimit.hpp"
#include "spice/SensitiveAreaTable.hpp"

using Spice::SensitiveAreaTable;
using Spice::SensitiveAreaTableError;

namespace {

// The table directory is static state of SensitiveAreaTable, so the destructor body unsets it
// before the temporary member is destroyed.
struct TableDirectory {
    TelemetryWriter::TemporaryDirectory temporary;
    TableDirectory() { SensitiveAreaTable::setDirectory(temporary.path()); }
    ~TableDirectory() { SensitiveAreaTable::setDirectory(std::nullopt); }
};

SensitiveAreaTable table(std::string name, std::size_t points) {
    SensitiveAreaTable t;
    t.name = std::move(name);
    t.author = "lab";
    for (std::size_t i = 0; i < points; ++i) {
        t.angle.push_back(float(i));
        t.sensitiveArea.push_back(0.5f + float(i));
    }
    return t;
}

} // namespace

// A save cut short by a full disk keeps the saved table and leaves no
// temporary that the listing would offer as a table.
TEST(SensitiveAreaTable, ASaveCutShortKeepsTheTableAndIsNotListed) {
    TableDirectory directory;
    table("target", 3).save();
    {
        // The limit is the size of the 3-point file, which 500 points overrun. The block ends the
        // limit's lifetime before the stray files below are written.
        const TestFiles::FileSizeLimit fullDisk(std::filesystem::file_size(directory.temporary / "target"));
        EXPECT_THROW(table("target", 500).save(), SensitiveAreaTableError);
    }
    EXPECT_EQ(SensitiveAreaTable("target", {}).angle.size(), 3u);
    EXPECT_EQ(SensitiveAreaTable::tableNames(), std::vector<std::string>{"target"});
    for (const char* name : {".DS_Store", ".target.saving-0123456789abcdef", "old.saving"})
        std::ofstream(directory.temporary / name) << "not a table";
    EXPECT_EQ(SensitiveAreaTable::tableNames(), std::vector<std::string>{"target"});
}
