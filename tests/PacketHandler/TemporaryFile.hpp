/*
 * Gives tests a scratch file that lasts as long as its object, and runs Python scripts against
 * files. The constructor creates the file, writes go through its path, and the destructor removes
 * it; the script runner keeps its own program text in such a file.
 */
#pragma once
// A file with a unique name in the temporary folder, removed when the test
// is done with it.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>

class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& suffix = "") {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvale-packethandler-XXXXXX").string() + suffix;
        // The call replaces the X characters inside the string itself and needs the suffix length
        // to find them. It also creates the file, which reserves the name, so the descriptor can
        // be closed and later writes reopen by path.
        const int fd = mkstemps(pattern.data(), int(suffix.size()));
        if (fd < 0) throw std::runtime_error("no temporary file");
        ::close(fd);
        path_ = pattern;
    }
    ~TemporaryFile() {
        // Taking the error code keeps the destructor from throwing, for example on a removal that
        // fails.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // Two objects with one path would let the first destroyed delete the file under the other.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(std::span<const uint8_t> bytes) const {
        // Each write replaces the whole content.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void write(const std::string& text) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    std::filesystem::path path_;
};

// What `/usr/bin/python3` prints for `script` run with the file as its
// argument (stdout only).
inline std::string python(const std::string& script, const std::filesystem::path& file) {
    TemporaryFile program(".py");
    program.write(script);
    const std::string command = "/usr/bin/python3 '" + program.path().string() + "' '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("python3 did not start");
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // The output is read to its end before closing, since pclose waits for the script and a full
    // pipe would block it. A nonzero exit status throws with what was printed.
    if (pclose(pipe) != 0) throw std::runtime_error("python3 failed: " + output);
    return output;
}
