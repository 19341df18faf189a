#include "Shardmill/framing/SFDU.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/SFDUError.hpp"
#include "Support/core/streams/Reader.hpp"

namespace Shardmill {

namespace {

using Error = SFDUError::Case;

// A label byte as one character: its code point U+0001 to U+00FF in UTF-8.
void appendCharacter(std::string& text, uint8_t byte) {
    if (byte == 0) return;
    if (byte < 0x80) {
        text.push_back(static_cast<char>(byte));
    } else {
        text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
}

std::string readFourCharacters(Support::Reader& reader) {
    uint8_t bytes[4] = {};
    for (auto& byte : bytes)
        if (reader.read(byte) != 1) throw SFDUError(Error::damagedPrimaryLabel);
    std::string text;
    for (auto byte : bytes) appendCharacter(text, byte);
    return text;
}

void require(bool condition, Error error) {
    if (!condition) throw SFDUError(error);
}

uint32_t bigEndian(const uint8_t* p, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | p[i];
    return value;
}

// The header type each raw value names (every one is below 128).
constexpr auto headerTypes = [] {
    std::array<std::optional<CHDO::HeaderType>, 128> types{};
    for (const auto& entry : Support::EnumTable<CHDO::HeaderType>::entries)
        types[static_cast<std::size_t>(entry.raw)] = entry.value;
    return types;
}();

// A CHDO header's type and length, when the type is known and allows the length.
struct CHDOHeader {
    CHDO::HeaderType type;
    int64_t length;

    // Reads a header into `header`; false when its type is unknown or does
    // not allow its length.
    static bool parse(const uint8_t* p, CHDOHeader& header) {
        const uint32_t raw = bigEndian(p, 2);
        const int64_t length = bigEndian(p + 2, 2);
        if (raw >= headerTypes.size() || !headerTypes[raw] || !CHDO::acceptsLength(*headerTypes[raw], length))
            return false;
        header = {*headerTypes[raw], length};
        return true;
    }
    void store(CHDO& chdo) const {
        chdo.type = type;
        chdo.length = length;
    }
};

// Where the framing of a record lies: the label (20 bytes) and aggregation
// header (4), then each CHDO's header (4) and data, the quaternary data being
// the packet. Told from the record's first bytes by the rules of the one-pass
// read: CHDO data it skips must fit the reader's work buffer (longer data is
// for the field-by-field reads to refuse).
struct FramingLayout {
    enum class Status { sound, incomplete, unsound };
    Status status = Status::unsound;
    // Bytes up to the quaternary data when sound; the bytes needed to tell
    // more when incomplete.
    std::size_t size = 0;
    // Set when sound; left unset otherwise, as a layout is told per record
    // read and zero-filling them showed.
    std::array<std::size_t, 4> offsets;
    std::array<CHDOHeader, 4> headers;

    static FramingLayout of(const uint8_t* p, std::size_t available) {
        constexpr std::size_t labelAndAggregation = 24;
        FramingLayout layout;
        std::size_t offset = labelAndAggregation;
        for (std::size_t i = 0; i < 4; ++i) {
            if (offset + 4 > available) {
                layout.status = Status::incomplete;
                layout.size = offset + 4;
                return layout;
            }
            CHDOHeader& header = layout.headers[i];
            if (!CHDOHeader::parse(p + offset, header) ||
                (i < 3 && header.length > Support::Reader::workBufferSize) || (i == 0 && header.length < 1))
                return layout;
            layout.offsets[i] = offset;
            offset += 4 + (i < 3 ? std::size_t(header.length) : 0);
        }
        layout.status = Status::sound;
        layout.size = offset;
        return layout;
    }
};

} // namespace

SFDU::Extent SFDU::recordExtent(std::span<const uint8_t> bytes) {
    const auto layout = FramingLayout::of(bytes.data(), bytes.size());
    if (layout.status == FramingLayout::Status::unsound) return {};
    if (layout.status == FramingLayout::Status::incomplete) return {.needed = layout.size};
    const std::size_t size = layout.size + std::size_t(layout.headers[3].length);
    if (size > bytes.size()) return {.needed = size};
    return {.size = size, .framing = layout.size};
}

std::optional<int64_t> SFDU::readFramingInBlock(Support::InputStream& stream) {
    std::size_t available = stream.bytesInBlock();
    const uint8_t* p = stream.peek(available);
    auto layout = FramingLayout::of(p, available);
    while (layout.status == FramingLayout::Status::incomplete) {
        if (!(p = stream.peek(layout.size))) return std::nullopt;
        available = std::max(layout.size, stream.bytesInBlock());
        layout = FramingLayout::of(p, available);
    }
    if (layout.status != FramingLayout::Status::sound) return std::nullopt;

    control_authority_id.clear();
    for (int i = 0; i < 4; ++i) appendCharacter(control_authority_id, p[i]);
    version_id = p[4];
    class_id = p[5];
    ddp_id.clear();
    for (int i = 8; i < 12; ++i) appendCharacter(ddp_id, p[i]);
    block_length = bigEndian(p + 16, 4);
    layout.headers[0].store(primary);
    layout.headers[1].store(secondary);
    if (secondary.type == CHDO::HeaderType::secondaryPacketTelemetry) {
        ertDays = bigEndian(p + layout.offsets[1] + 4 + 6, 2);
        ertMsecs = bigEndian(p + layout.offsets[1] + 4 + 8, 4);
    }
    layout.headers[2].store(tertiary);
    if (tertiary.type == CHDO::HeaderType::tertiaryPacketTelemetry) {
        const uint8_t b6 = p[layout.offsets[2] + 4 + 6], b7 = p[layout.offsets[2] + 4 + 7];
        apid = b7 & 0x3F;
        subsys_id = (b7 >> 6) | ((b6 & 0x07) << 2);
    }
    layout.headers[3].store(quaternary);
    stream.skip(layout.size);
    readBytes = static_cast<int64_t>(layout.size);
    return quaternary.length;
}

int64_t SFDU::readFraming(Support::InputStream& stream) {
    if (const auto length = readFramingInBlock(stream)) return *length;
    Support::Reader reader(stream, true, ShardmillLogger::logger());
    readBytes = 0;

    // Label.
    std::string authority = readFourCharacters(reader);
    readBytes += 4;
    require(reader.read(version_id) == 1, Error::damagedPrimaryLabel);
    require(reader.read(class_id) == 1, Error::damagedPrimaryLabel);
    control_authority_id = std::move(authority);
    readBytes += 2;
    require(reader.offset(2) == 2, Error::damagedPrimaryLabel);
    ddp_id = readFourCharacters(reader);
    readBytes += 6;
    uint32_t highLength = 0;
    uint32_t lowLength = 0;
    require(reader.read(highLength) == 4, Error::damagedPrimaryLabel);
    require(reader.read(lowLength) == 4, Error::damagedPrimaryLabel);
    block_length = lowLength;
    readBytes += 8;

    // Aggregation header: type and length, not kept.
    require(reader.offset(2) == 2, Error::damagedAggregationHeader);
    require(reader.offset(2) == 2, Error::damagedAggregationHeader);
    readBytes += 4;

    // Primary CHDO: its data is skipped whole; a partial skip would leave the
    // rest of the record misaligned.
    readBytes += primary.read(stream);
    require(primary.length >= 1 && reader.offset(primary.length) == primary.length, Error::incompletePrimaryData);
    readBytes += primary.length;

    // Secondary CHDO: the Earth-received time of packet telemetry.
    readBytes += secondary.read(stream);
    if (secondary.type == CHDO::HeaderType::secondaryPacketTelemetry) {
        // Each value is kept as soon as it is read, so a record cut short
        // later still tells its Earth-received time.
        uint16_t days = 0;
        uint32_t milliseconds = 0;
        require(reader.offset(6) == 6, Error::incompleteSecondaryData);
        require(reader.read(days) == 2, Error::incompleteSecondaryData);
        ertDays = days;
        require(reader.read(milliseconds) == 4, Error::incompleteSecondaryData);
        ertMsecs = milliseconds;
        require(reader.offset(68) == 68, Error::incompleteSecondaryData);
    } else {
        require(reader.offset(secondary.length) == secondary.length, Error::incompleteSecondaryData);
    }
    readBytes += secondary.length;

    // Tertiary CHDO: APID and subsystem number of packet telemetry.
    readBytes += tertiary.read(stream);
    if (tertiary.type == CHDO::HeaderType::tertiaryPacketTelemetry) {
        uint8_t b6 = 0;
        uint8_t b7 = 0;
        require(reader.offset(6) == 6, Error::incompleteTertiaryData);
        require(reader.read(b6) == 1, Error::incompleteTertiaryData);
        require(reader.read(b7) == 1, Error::incompleteTertiaryData);
        require(reader.offset(18) == 18, Error::incompleteTertiaryData);
        apid = b7 & 0x3F;
        subsys_id = (b7 >> 6) | ((b6 & 0x07) << 2);
    } else {
        require(reader.offset(tertiary.length) == tertiary.length, Error::incompleteTertiaryData);
    }
    readBytes += tertiary.length;

    readBytes += quaternary.read(stream);
    return quaternary.length;
}

std::optional<CCSDS> SFDU::read(Support::InputStream& stream) { return readPacket(stream, false); }

std::optional<CCSDS> SFDU::readInPlace(Support::InputStream& stream) { return readPacket(stream, true); }

std::optional<CCSDS> SFDU::readPacket(Support::InputStream& stream, bool inPlace) {
    const int64_t length = readFraming(stream);
    if (length > 0 && !stream.hasBytesAvailable()) throw SFDUError(Error::incompleteQuaternaryData);
    // The quaternary data goes straight into the packet: its header first,
    // then, when the header's length agrees with the CHDO's, the data field.
    uint8_t header[CCSDS::headerLength];
    const int64_t headerCount = std::min<int64_t>(length, CCSDS::headerLength);
    if (stream.read(header, headerCount) != headerCount) throw SFDUError(Error::incompleteQuaternaryData);
    if (length < static_cast<int64_t>(CCSDS::headerLength)) {
        readBytes += length;
        return std::nullopt;
    }
    CCSDS packet(CCSDS::Key(), header);
    const int64_t rest = length - static_cast<int64_t>(CCSDS::headerLength);
    if (packet.dataLength_ != rest - 1) {
        // Not exactly one packet: the record is still taken whole.
        std::array<uint8_t, 4096> scratch;
        for (int64_t left = rest; left > 0;) {
            const int64_t chunk = std::min<int64_t>(left, static_cast<int64_t>(scratch.size()));
            if (stream.read(scratch.data(), chunk) != chunk) throw SFDUError(Error::incompleteQuaternaryData);
            left -= chunk;
        }
        readBytes += length;
        return std::nullopt;
    }
    if (!packet.readData(stream, rest, inPlace)) throw SFDUError(Error::incompleteQuaternaryData);
    readBytes += length;
    if (!inPlace) packet.sfdu_ = std::make_shared<const SFDU>(*this);
    packet.readBytes_ = readBytes;
    return packet;
}

} // namespace Shardmill
