#pragma once
// Helpers of the reference-database tests: a unique temporary Application
// Support directory (CORVALE_HOME) set up through AppInfo and removed at the
// end, new databases of the current layout, and the sqlite3 fixture script.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "Support/core/values/UUID.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "app/database/AppInfo.hpp"
#include "app/database/ReferenceSchema.hpp"

namespace ReferenceFiles {

inline std::filesystem::path fixtureScript() {
    return std::filesystem::path(CORVALE_TEST_DATA) / "app" / "reference_fixture.py";
}

// Runs the fixture script with the arguments; its output (stdout and stderr).
inline std::string python(const std::string& arguments, int* status = nullptr) {
    const std::string command = "/usr/bin/python3 " + fixtureScript().string() + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int code = pclose(pipe);
    if (status) *status = code;
    return output;
}

// The SQL dump of a file, by sqlite3.
inline std::string dump(const std::filesystem::path& file) { return python("dump '" + file.string() + "'"); }

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A database of the current layout at `path`, written through `fill` (given
// the database object) when there is one.
template <typename Fill> void makeCurrentDatabase(const std::filesystem::path& path, Fill&& fill) {
    auto database = std::make_shared<Support::MockAppDataBase>();
    database->databaseValue =
        std::make_shared<SQLite::Database>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    Corvale::createReferenceSchema(*database);
    fill(*database);
}
inline void makeCurrentDatabase(const std::filesystem::path& path) {
    makeCurrentDatabase(path, [](const Support::MockAppDataBase&) {});
}

// A unique Application Support directory for one test, set up with AppInfo.
class SupportDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("corvale-refdb-" + Support::UUID().uuidString());
        if (const char* old = std::getenv("CORVALE_HOME")) previousHome = old;
        setenv("CORVALE_HOME", (root / "Support").c_str(), 1);
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        if (previousHome)
            setenv("CORVALE_HOME", previousHome->c_str(), 1);
        else
            unsetenv("CORVALE_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path reference() const { return root / "Support" / "Reference"; }
    std::filesystem::path userFile() const { return reference() / "reference.sqlite"; }

    std::filesystem::path root;
    std::optional<std::string> previousHome;
};

} // namespace ReferenceFiles
