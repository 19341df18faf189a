#pragma once
// A temporary definition directory that tests fill with small definition files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TelemetryWriter/TelemetryFile.hpp"

class DefinitionDirectoryFixture : public ::testing::Test {
protected:
    // Writes "<baseName>.xml" holding the definitions inside a `hydraDef` element.
    void write(const std::string& baseName, const std::string& definitions) {
        writeRaw(baseName, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hydraDef>\n" + definitions + "\n</hydraDef>\n");
    }
    void writeRaw(const std::string& baseName, const std::string& contents) {
        std::ofstream(directory / (baseName + ".xml"), std::ios::binary) << contents;
    }

    TelemetryWriter::TemporaryDirectory temporary;
    const std::filesystem::path& directory = temporary.path();
};
