#pragma once
// The protocol of every typed telemetry packet record of every instrument
// family (Tavo, Qor, Ruma). The rest of the system (extractor, event assembly,
// packet store, decoders, exports) handles records through it and never
// through the concrete kinds. Each family adds its own protocol (`RumaPacket`,
// `QORPacket`, `TAVOPacket`); science fragments also satisfy `EventPacket`.
//
// Records are values: copy one with `clone()`. The constructors from a CCSDS
// packet, the memberwise constructors and the family factories
// (`RumaPacket::packet`, `QORPacket::packet`, ...) are members of the concrete
// kinds and families; a failure there is a `ShardmillError`.
//
// The trailer operations (`trailerSync`, `trailerCRC`, `computeCRC`) serve
// every family whose packets end with a sync word and a CRC-16 (Ruma, Tavo).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class Encoder;
}

namespace Shardmill {

class Packet {
public:
    virtual ~Packet() = default;

    // A copy of the record, of its own kind.
    virtual std::unique_ptr<Packet> clone() const = 0;

    virtual InstrumentType instrumentType() const = 0;
    virtual const Support::UUID& uuid() const = 0;
    const Support::UUID& id() const { return uuid(); }

    virtual int64_t apid() const = 0;
    virtual void setApid(int64_t apid) = 0;
    virtual CCSDSSequenceFlag sequenceFlag() const = 0;
    virtual void setSequenceFlag(CCSDSSequenceFlag flag) = 0;
    virtual int64_t sequenceCount() const = 0;
    virtual void setSequenceCount(int64_t count) = 0;
    // The primary header's packet data length field: data-field bytes minus one.
    virtual int64_t length() const = 0;
    virtual void setLength(int64_t length) = 0;
    // The record's application data.
    virtual std::span<const uint8_t> data() const = 0;
    virtual void setData(std::vector<uint8_t> data) = 0;
    // The bytes a decoder reads: `data`, except for science records (the Ruma
    // science record puts its metadata block in front).
    virtual std::vector<uint8_t> payload() const {
        const auto bytes = data();
        return {bytes.begin(), bytes.end()};
    }

    virtual bool isScience() const = 0;
    virtual bool isCatalog() const = 0;
    virtual bool isHousekeeping() const = 0;
    virtual bool isMemory() const = 0;
    virtual bool isLog() const = 0;

    // The record's keyed form, as project documents store it.
    virtual void encode(Support::Encoder& encoder) const = 0;
    // The keyed form as JSON text; none when encoding fails.
    virtual std::optional<std::string> jsonString() const;

    // Generation time in seconds (the family's rule for the sub-seconds).
    virtual double packetGenerationTime() const = 0;
    virtual uint32_t packetGenerationTimeSeconds() const = 0;
    virtual void setPacketGenerationTimeSeconds(uint32_t seconds) = 0;
    virtual uint16_t packetGenerationTimeSubSeconds() const = 0;
    virtual void setPacketGenerationTimeSubSeconds(uint16_t subSeconds) = 0;
    // Spacecraft-clock text of the generation time.
    virtual std::string sclkString() const = 0;

    // Bytes of the whole CCSDS packet: `length` + 7.
    int64_t totalLength() const { return length() + 7; }

    // Running number of the packet in its data set; -1 when not numbered.
    virtual int64_t packetCount() const = 0;
    virtual void setPacketCount(int64_t count) = 0;

    // Copies apid, sequence flag, sequence count and data length field from the
    // packet's primary header; nothing else changes.
    void setHeader(const CCSDS& ccsds);

    // One-line text of the record.
    virtual std::string description() const = 0;
    // The same text appended to `line`, so that a caller that describes many
    // records can reuse one string's storage for them.
    virtual void appendDescription(std::string& line) const { line += description(); }

    // Trailer of Ruma and Tavo packets: data bytes n-4, n-3 hold the sync word
    // (little-endian), n-2, n-1 the CRC-16 (big-endian) over the primary header
    // and data bytes 0 .. n-3. A data field too short for the value answers
    // none rather than reading outside it.
    static std::optional<uint16_t> trailerSync(const CCSDS& ccsds);
    static std::optional<uint16_t> trailerCRC(const CCSDS& ccsds);
    static std::optional<uint16_t> computeCRC(const CCSDS& ccsds);

    // The trailer checks of Ruma and Tavo records. Each stores the word it
    // read in `sync` or `crc` (0 when the data field is too short) and says
    // whether it is right; a wrong word is logged as coming from `source` for
    // the record kind `typeName`.
    static bool checkTrailerSync(const CCSDS& ccsds, uint16_t expected, uint16_t& sync, uint16_t crc,
                                 std::string_view typeName, const char* source) {
        const auto data = ccsds.data();
        const size_t n = data.size();
        sync = n < 4 ? 0 : static_cast<uint16_t>(data[n - 4] | (data[n - 3] << 8));
        if (n >= 4 && sync == expected) return true;
        logWrongSync(sync, crc, typeName, source);
        return false;
    }
    static bool checkTrailerCRC(const CCSDS& ccsds, uint16_t& crc, std::string_view typeName, const char* source) {
        const auto data = ccsds.data();
        const size_t n = data.size();
        crc = n < 2 ? 0 : static_cast<uint16_t>((data[n - 2] << 8) | data[n - 1]);
        if (n >= 3 && crc == crcOver(ccsds)) return true;
        logWrongCRC(n >= 3 ? crcOver(ccsds) : 0, crc, typeName, source);
        return false;
    }

private:
    // The CRC-16 over primary header and data bytes 0 .. n-3, for n of 3 or more.
    static uint16_t crcOver(const CCSDS& ccsds);
    static void logWrongSync(uint16_t sync, uint16_t crc, std::string_view typeName, const char* source);
    static void logWrongCRC(uint16_t computed, uint16_t crc, std::string_view typeName, const char* source);

protected:
    Packet() = default;
    Packet(const Packet&) = default;
    Packet& operator=(const Packet&) = default;
};

// A record of any kind, as packet streams and lists carry it.
using PacketPointer = std::shared_ptr<Packet>;

} // namespace Shardmill
