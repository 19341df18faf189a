/*
 * Runs a script in a separate Python process through two temporary files and collects what it
 * prints. The text overload copies its characters into bytes and calls the other.
 */
#include "DovArerevid/PythonReading.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Support/core/values/UUID.hpp"

namespace DovArerevid::Testing {

std::string pythonReading(const std::vector<uint8_t>& bytes, const std::string& script) {
    namespace fs = std::filesystem;
    // A fresh UUID for each call keeps calls that run at the same time from sharing files.
    const std::string stem = "dov-" + Support::UUID().uuidString();
    const fs::path data = fs::temp_directory_path() / (stem + ".bin");
    const fs::path code = fs::temp_directory_path() / (stem + ".py");
    // The unnamed stream closes at the end of its statement, so the bytes are on file before
    // Python starts.
    std::ofstream(data, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(code) << script;
    // Error output is folded in, so a Python traceback reaches the caller as text.
    const std::string command = "/usr/bin/python3 " + code.string() + " " + data.string() + " 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        ::pclose(pipe);
    }
    std::error_code ignored;
    fs::remove(data, ignored);
    fs::remove(code, ignored);
    return output;
}

std::string pythonReading(const std::string& text, const std::string& script) {
    return pythonReading(std::vector<uint8_t>(text.begin(), text.end()), script);
}

} // namespace DovArerevid::Testing
