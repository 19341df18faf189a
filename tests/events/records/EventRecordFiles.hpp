#pragma once
// Event records exchanged with Python's json and plistlib: fixtures written by
// tests/data/events/make-fixtures.py, and files the tests write and
// read-records.py reads back.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TelemetryWriter/TelemetryFile.hpp"

namespace EventRecordFiles {

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(CORVALE_TEST_DATA) / "events" / name;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::filesystem::path& path) {
    const auto bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

inline bool hasPython() { return std::filesystem::exists("/usr/bin/python3"); }

// What read-records.py prints for `bytes` written as a "json" or "plist" file.
inline std::string readWithPython(const std::string& kind, const std::string& bytes) {
    const TelemetryWriter::TemporaryDirectory directory;
    const auto path = directory / ("record." + kind);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const std::string command =
        "/usr/bin/python3 " + fixture("read-records.py").string() + " " + kind + " " + path.string();
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return output;
}

} // namespace EventRecordFiles
