#pragma once
// A temporary definition directory that tests fill with small definition files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class DefinitionDirectoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() /
                    ("corvale-defs-" + std::to_string(std::random_device{}()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // Writes "<baseName>.xml" holding the definitions inside a `hydraDef` element.
    void write(const std::string& baseName, const std::string& definitions) {
        writeRaw(baseName, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hydraDef>\n" + definitions + "\n</hydraDef>\n");
    }
    void writeRaw(const std::string& baseName, const std::string& contents) {
        std::ofstream(directory / (baseName + ".xml"), std::ios::binary) << contents;
    }

    std::filesystem::path directory;
};
