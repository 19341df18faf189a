#pragma once
// Helpers of the coding tests that exchange files with Python's json and plistlib.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace CodingTest {

inline int runPython(const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " CORVALE_TEST_DATA "/Support/coding_crosscheck.py " + arguments;
    return std::system(command.c_str());
}

// A file in this test process's own directory, removed when the process ends.
inline std::filesystem::path temporaryFile(const std::string& name) {
    struct Directory {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("corvale-coding-" + std::to_string(getpid()));
        Directory() { std::filesystem::create_directories(path); }
        ~Directory() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Directory directory;
    return directory.path / name;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace CodingTest
