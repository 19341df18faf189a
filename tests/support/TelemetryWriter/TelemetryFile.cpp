/*
 * Gathers a telemetry file in one growing byte vector. Each appending method puts its framing
 * ahead of the packet, goes through bytes or inserts directly, and returns the object so that
 * calls can be chained; the order of calls is the order in the file. Packets are copied as they
 * come, without a check, so damaged ones can be added too. write hands the vector to writeFile,
 * while adpFile builds a separate buffer from a metadata line and finished telemetry.
 */
#include "TelemetryWriter/TelemetryFile.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace TelemetryWriter {

// `octets` must not view this file's own contents, because a vector cannot insert a range of
// itself.
TelemetryFile& TelemetryFile::bytes(std::span<const uint8_t> octets) {
    bytes_.insert(bytes_.end(), octets.begin(), octets.end());
    return *this;
}

TelemetryFile& TelemetryFile::head(std::size_t length, uint8_t fill) {
    bytes_.insert(bytes_.end(), length, fill);
    return *this;
}

TelemetryFile& TelemetryFile::packet(std::span<const uint8_t> packet) { return bytes(packet); }

TelemetryFile& TelemetryFile::umsPacket(std::span<const uint8_t> packet, uint32_t prefix) {
    // Shifts fix the byte order whatever the host's: the default prefix is stored as 55 4D 53 00.
    const uint8_t word[4] = {static_cast<uint8_t>(prefix >> 24), static_cast<uint8_t>(prefix >> 16),
                             static_cast<uint8_t>(prefix >> 8), static_cast<uint8_t>(prefix)};
    bytes(word);
    return bytes(packet);
}

TelemetryFile& TelemetryFile::bdsPacket(std::span<const uint8_t> packet, std::size_t junkWords, uint32_t header) {
    const uint8_t word[4] = {static_cast<uint8_t>(header >> 24), static_cast<uint8_t>(header >> 16),
                             static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header)};
    bytes(word);
    for (std::size_t i = 0; i < junkWords; ++i) {
        // The second byte numbers the junk words and wraps after 256; two words give A5 00 A5 01.
        const uint8_t junk[2] = {0xA5, static_cast<uint8_t>(i)};
        bytes(junk);
    }
    return bytes(packet);
}

TelemetryFile& TelemetryFile::sfduPacket(std::span<const uint8_t> packet, const SFDURecordSpec& spec) {
    return bytes(sfduRecord(packet, spec));
}

std::filesystem::path TelemetryFile::write(const std::filesystem::path& path) const {
    writeFile(path, bytes_);
    return path;
}

std::vector<uint8_t> adpFile(const std::string& metadataLine, std::span<const uint8_t> telemetry) {
    std::vector<uint8_t> file(metadataLine.begin(), metadataLine.end());
    file.push_back(0x0A);
    file.insert(file.end(), telemetry.begin(), telemetry.end());
    return file;
}

std::string adpMetadataLine(int64_t aid, const std::string& status, bool withComment) {
    // `status` goes in unescaped, so it must hold no quote or backslash for the line to stay valid
    // JSON.
    std::string line = "{\"created\":\"2024-03-01T12:00:00Z\",\"aid\":" + std::to_string(aid) +
                       ",\"aid_hex\":\"0x2A\",\"version\":\"1.0\",\"status\":\"" + status + "\"";
    if (withComment) line += ",\"comment\":\"test product\"";
    line += ",\"start_sclk\":{\"acquired_start_sclk\":\"100\"},\"end_sclk\":{\"acquired_end_sclk\":\"200\"}}";
    return line;
}

void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

TemporaryDirectory::TemporaryDirectory() {
    // mkdtemp replaces the six X's in place, so it needs this writable string, which afterwards
    // holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvale-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // The error_code overload keeps a failed removal from throwing out of the destructor; what
    // could not be removed stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace TelemetryWriter
