#pragma once
// Writes SFDU records around packets for tests and benchmarks: the 20-byte
// label, the 4-byte aggregation header and four CHDOs (header and data each),
// the quaternary data being the packet. By default the record is the usual
// packet-telemetry form: CHDO types 2 (4 bytes), 92 (80), 94 (26) and 97.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TelemetryWriter {

struct CHDOSpec {
    uint16_t type = 0;
    // The data written after the header; `lengthOverride` sets the header's
    // length field to something else than the data's size.
    std::vector<uint8_t> data;
    int32_t lengthOverride = -1;
};

struct SFDURecordSpec {
    std::string controlAuthority = "NJPL";
    uint8_t versionId = 2;
    uint8_t classId = 'I';
    std::string ddpId = "C123";
    // Label length words; by default the high word is 0 and the low word the
    // number of bytes after the label.
    std::optional<uint32_t> highLength;
    std::optional<uint32_t> lowLength;
    uint16_t aggregationType = 1;
    std::optional<uint16_t> aggregationLength;
    uint16_t ertDays = 0;
    uint32_t ertMsecs = 0;
    // Tertiary data bytes 6 and 7 (APID and subsystem number).
    uint8_t tertiaryByte6 = 0;
    uint8_t tertiaryByte7 = 0;
    // When set, these replace the default CHDOs (the quaternary data is then
    // taken from these CHDO settings, and the packet passed to `sfduRecord` is ignored).
    std::optional<CHDOSpec> primary;
    std::optional<CHDOSpec> secondary;
    std::optional<CHDOSpec> tertiary;
    std::optional<CHDOSpec> quaternary;
    uint16_t quaternaryType = 97;
};

// The secondary packet-telemetry CHDO data (80 bytes) with the Earth-received time.
std::vector<uint8_t> secondaryTelemetryData(uint16_t ertDays, uint32_t ertMsecs);
// The tertiary packet-telemetry CHDO data (26 bytes) with bytes 6 and 7 set.
std::vector<uint8_t> tertiaryTelemetryData(uint8_t byte6, uint8_t byte7);

// One record carrying `packet` as its quaternary data.
std::vector<uint8_t> sfduRecord(std::span<const uint8_t> packet, const SFDURecordSpec& spec = {});

// Bytes of a default record before its quaternary data (150).
constexpr std::size_t defaultSFDUFramingLength = 20 + 4 + (4 + 4) + (4 + 80) + (4 + 26) + 4;

} // namespace TelemetryWriter
