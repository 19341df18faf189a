/*
 * Wraps a packet in an SFDU record by writing four CHDOs into a body and then putting the label
 * and aggregation header in front. The body comes first because both length fields are derived
 * from its size. Each CHDO and each length can be replaced through the spec, which lets a record
 * disagree with its own contents on purpose.
 */
#include "TelemetryWriter/SFDUWriter.hpp"

namespace TelemetryWriter {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, static_cast<uint16_t>(value >> 16));
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
}

// Always writes four bytes: shorter text is padded with spaces ("AB" becomes "AB" and two spaces)
// and longer text is cut.
void putFour(std::vector<uint8_t>& out, const std::string& text) {
    for (std::size_t i = 0; i < 4; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
}

void putCHDO(std::vector<uint8_t>& out, const CHDOSpec& chdo) {
    // The length field counts the data alone, without the 4 header bytes. An override of 0 is
    // honoured, since only negative values mean "use the real size".
    put16(out, chdo.type);
    put16(out, chdo.lengthOverride >= 0 ? static_cast<uint16_t>(chdo.lengthOverride)
                                        : static_cast<uint16_t>(chdo.data.size()));
    out.insert(out.end(), chdo.data.begin(), chdo.data.end());
}

} // namespace

std::vector<uint8_t> secondaryTelemetryData(uint16_t ertDays, uint32_t ertMsecs) {
    std::vector<uint8_t> data(80, 0);
    // The day count takes bytes 6 and 7 and the milliseconds bytes 8 to 11, both big-endian; the
    // other bytes stay zero.
    data[6] = static_cast<uint8_t>(ertDays >> 8);
    data[7] = static_cast<uint8_t>(ertDays & 0xFF);
    data[8] = static_cast<uint8_t>(ertMsecs >> 24);
    data[9] = static_cast<uint8_t>((ertMsecs >> 16) & 0xFF);
    data[10] = static_cast<uint8_t>((ertMsecs >> 8) & 0xFF);
    data[11] = static_cast<uint8_t>(ertMsecs & 0xFF);
    return data;
}

std::vector<uint8_t> tertiaryTelemetryData(uint8_t byte6, uint8_t byte7) {
    std::vector<uint8_t> data(26, 0);
    data[6] = byte6;
    data[7] = byte7;
    return data;
}

std::vector<uint8_t> sfduRecord(std::span<const uint8_t> packet, const SFDURecordSpec& spec) {
    const CHDOSpec primary = spec.primary.value_or(CHDOSpec{2, {0, 0, 0, 1}});
    const CHDOSpec secondary = spec.secondary.value_or(CHDOSpec{92, secondaryTelemetryData(spec.ertDays, spec.ertMsecs)});
    const CHDOSpec tertiary =
        spec.tertiary.value_or(CHDOSpec{94, tertiaryTelemetryData(spec.tertiaryByte6, spec.tertiaryByte7)});
    const CHDOSpec quaternary =
        spec.quaternary.value_or(CHDOSpec{spec.quaternaryType, std::vector<uint8_t>(packet.begin(), packet.end())});

    std::vector<uint8_t> body;
    putCHDO(body, primary);
    putCHDO(body, secondary);
    putCHDO(body, tertiary);
    putCHDO(body, quaternary);

    std::vector<uint8_t> record;
    record.reserve(24 + body.size());
    putFour(record, spec.controlAuthority);
    record.push_back(spec.versionId);
    record.push_back(spec.classId);
    put16(record, 0); // spare
    putFour(record, spec.ddpId);
    put32(record, spec.highLength.value_or(0));
    // The label's length includes the 4-byte aggregation header, the aggregation length does not.
    // A default record around a 100-byte packet has a body of 226 bytes, so the fields hold 230
    // and 226 and the record is 250 bytes long.
    put32(record, spec.lowLength.value_or(static_cast<uint32_t>(4 + body.size())));
    put16(record, spec.aggregationType);
    put16(record, spec.aggregationLength.value_or(static_cast<uint16_t>(body.size())));
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

} // namespace TelemetryWriter
