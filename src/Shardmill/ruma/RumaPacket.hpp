#pragma once
// The Ruma packet family: the fields, defaults, trailer checks and common parse
// that every Ruma record kind (RumaHwPacket, RumaSciDataPacket, ...) shares, and
// the family's factory, which makes the record kind an APID names from stored
// field values (packets imported from the research database, for example).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/packet/FamilyPacket.hpp"
#include "Shardmill/framing/PacketTimeCode.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class Decoder;
class KeyedDecodingContainer;
class KeyedEncodingContainer;
} // namespace Support

namespace Shardmill {

class RumaPacket : public TrailedPacket<RumaPacketType> {
public:
    // Whether building from a CCSDS packet runs the sync and the CRC check.
    virtual bool checksSync() const = 0;
    virtual bool checksCRC() const = 0;

    // The factory: the record of the kind whose APID is `apid`, with the time
    // as seconds and sub-seconds, or as one real number of seconds. An APID of
    // no Ruma kind throws `ShardmillError.undefinedPacketAPID`; a science
    // record passes on the errors of its metadata block.
    static std::unique_ptr<RumaPacket> packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                              int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                              uint32_t packetGenerationTimeSeconds,
                                              uint16_t packetGenerationTimeSubSeconds, int64_t packetCount);
    static std::unique_ptr<RumaPacket> packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                              int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                              double packetGenerationTime, int64_t packetCount);
    // The kind whose APID is `apid`, `undefined` for any other value.
    static RumaPacketType packetType(int64_t apid);
    using TrailedPacket::packetType;

protected:
    // The default record of a kind: not numbered, header fields unread, a fresh uuid.
    explicit RumaPacket(RumaPacketType type) : TrailedPacket(type) {}
    // The memberwise record: the kind's APID, the given fields, sync and crc 0.
    // A given real-number time is split into seconds and sub-seconds (in
    // 1/65535 s) and the two explicit time arguments are then ignored.
    RumaPacket(RumaPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount,
               int64_t length, std::vector<uint8_t> data, std::optional<double> packetGenerationTime,
               uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds, int64_t packetCount);
    RumaPacket(const RumaPacket&) = default;
    RumaPacket& operator=(const RumaPacket&) = default;

    // Fills the record from a CCSDS packet: header fields, sync check, time
    // code, CRC check, then the application data from `payloadStart` (or, when
    // none is given, from byte 6 when the packet declares a secondary header
    // and from byte 0 otherwise) up to the trailer. A failed check throws its
    // `ShardmillError`; a data field too short for the time code or the
    // payload start throws `incompletePacket`.
    void parse(const CCSDS& ccsds, std::optional<size_t> payloadStart = std::nullopt);

    // How a kind's keyed form differs from the family's.
    struct CodingShape {
        bool writesGenerationTime = true; // the real-number "packetGenerationTime"
        bool hasSync = true;              // "sync" is written and read
        bool readsTimeFirst = false;      // the generation time is read before "packetCount"
    };
    using EncodeBeforeData = std::function<void(Support::KeyedEncodingContainer&)>;
    using DecodeBeforeData = std::function<void(const Support::KeyedDecodingContainer&)>;

    // Writes packetCount, uuid, apid, sequenceFlag, sequenceCount, length, the
    // generation time, what `beforeData` adds, data, sync and crc, in this order.
    void encodeRecord(Support::Encoder& encoder, const CodingShape& shape,
                      const EncodeBeforeData& beforeData = {}) const;
    // Reads the same keys; a missing "packetCount" is -1; without both explicit
    // time fields the real-number "packetGenerationTime" is split (in 1/65535 s).
    void decodeRecord(const Support::Decoder& decoder, const CodingShape& shape,
                      const DecodeBeforeData& beforeData = {});
};

} // namespace Shardmill
