#pragma once
// Helpers of the coding tests that exchange files with Python's json and plistlib.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TelemetryWriter/TelemetryFile.hpp"

namespace CodingTest {

inline int runPython(const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " CORVALE_TEST_DATA "/Support/coding_crosscheck.py " + arguments;
    return std::system(command.c_str());
}

// A file in this test process's own directory, removed when the process ends.
inline std::filesystem::path temporaryFile(const std::string& name) {
    static const TelemetryWriter::TemporaryDirectory directory;
    return directory / name;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace CodingTest
