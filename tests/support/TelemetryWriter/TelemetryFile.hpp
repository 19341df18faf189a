#pragma once
// Assembles a telemetry file for tests and benchmarks: an optional head of
// bytes to skip, then packets one after another, plain, after a 4-byte UMS
// prefix, in the BDS emulator's form (a 4-byte header, optionally with junk
// words before the packet) or inside SFDU records. Written to memory or to a
// file; `adpFile` puts a JSON metadata line and a line feed in front.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "TelemetryWriter/SFDUWriter.hpp"

namespace TelemetryWriter {

class TelemetryFile {
public:
    // Raw bytes: a head to skip, junk, a cut-off packet.
    TelemetryFile& bytes(std::span<const uint8_t> octets);
    TelemetryFile& head(std::size_t length, uint8_t fill = 0xEE);
    TelemetryFile& packet(std::span<const uint8_t> packet);
    TelemetryFile& umsPacket(std::span<const uint8_t> packet, uint32_t prefix = 0x554D5300);
    // The BDS emulator's form: its 4-byte header, `junkWords` 16-bit words that
    // are no start word, then the packet.
    TelemetryFile& bdsPacket(std::span<const uint8_t> packet, std::size_t junkWords = 0,
                             uint32_t header = 0xFACE0000);
    TelemetryFile& sfduPacket(std::span<const uint8_t> packet, const SFDURecordSpec& spec = {});

    const std::vector<uint8_t>& contents() const noexcept { return bytes_; }
    std::size_t size() const noexcept { return bytes_.size(); }
    // Writes the contents to `path` and returns it.
    std::filesystem::path write(const std::filesystem::path& path) const;

private:
    std::vector<uint8_t> bytes_;
};

// An accountability-data-product file: the JSON line, the byte 0x0A, then the telemetry.
std::vector<uint8_t> adpFile(const std::string& metadataLine, std::span<const uint8_t> telemetry);

// A JSON metadata line of an ADP file in the snake-case names the files use.
std::string adpMetadataLine(int64_t aid = 42, const std::string& status = "COMPLETE", bool withComment = true);

void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace TelemetryWriter
