#pragma once
// One SFDU record as it frames a telemetry packet: the 20-byte label, a
// 4-byte aggregation header and four CHDOs (primary, secondary, tertiary,
// quaternary), the quaternary data being the packet itself. The record keeps
// the label fields, the Earth-received time, the 6-bit APID and 5-bit
// subsystem number of packet telemetry, and the four CHDO headers; the
// packet read from it carries a copy.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "Shardmill/framing/CHDO.hpp"
#include "Support/core/streams/InputStream.hpp"

namespace Shardmill {

class CCSDS;

struct SFDU {
    std::string control_authority_id;
    uint8_t version_id = 0;
    uint8_t class_id = 0;
    std::string ddp_id;
    int64_t block_length = 0;
    int64_t ertDays = 0;
    int64_t ertMsecs = 0;
    int64_t apid = 0;
    int64_t subsys_id = 0;
    // Bytes of the record consumed so far.
    int64_t readBytes = 0;
    CHDO primary{.name = "primary"};
    CHDO secondary{.name = "secondary"};
    CHDO tertiary{.name = "tertiary"};
    CHDO quaternary{.name = "quaternary"};

    // Reads one whole record from the stream into this one and returns the
    // packet made from the quaternary data, carrying a copy of the record and
    // counting the record's bytes as its `readBytes`. No packet when the
    // quaternary data is not exactly one packet; throws SFDUError when the
    // framing is damaged or the stream ends inside the record (the bytes taken
    // stay consumed).
    std::optional<CCSDS> read(Support::InputStream& stream);
    // `read` for a reader that keeps this record: the packet's data field stays
    // in the stream's block (`CCSDS::readInPlace`) and the packet carries no
    // copy of the record. One record read after another reuses its texts.
    std::optional<CCSDS> readInPlace(Support::InputStream& stream);

    // Reads the label, the aggregation header and the four CHDO headers with
    // the data of the first three, stopping in front of the quaternary data;
    // returns the quaternary data length. Throws as `read`.
    int64_t readFraming(Support::InputStream& stream);

    // The start of the record whose quaternary data (the packet) begins at
    // `packetPosition`, both counted from the first byte after
    // `numberOfBytesToSkip` bytes of the file: the label and CHDO headers in
    // front of the packet are checked by their type and length rules and must
    // end exactly at the packet, whose size must be the quaternary length.
    // None when no such record lies in front of the packet.
    static std::optional<int64_t> searchForRecordStart(const std::filesystem::path& url,
                                                       int64_t numberOfBytesToSkip, int64_t packetPosition);

    // How many bytes the record at the front of `bytes` takes, told by the
    // rules of the one-pass read: `size` when the record lies there whole
    // (its quaternary data, the packet, after its first `framing` bytes),
    // else `needed` when more bytes are needed to tell or to hold it, else
    // neither: a framing left to the field-by-field reads.
    struct Extent {
        std::size_t size = 0;
        std::size_t needed = 0;
        std::size_t framing = 0;
    };
    static Extent recordExtent(std::span<const uint8_t> bytes);

private:
    std::optional<CCSDS> readPacket(Support::InputStream& stream, bool inPlace);
    // `readFraming` from the stream's block, when the whole framing lies there
    // and is sound; none otherwise, with nothing taken, and the reads of
    // `readFraming` then tell what is wrong.
    std::optional<int64_t> readFramingInBlock(Support::InputStream& stream);
};

} // namespace Shardmill
