#pragma once
// What the record of every packet family holds (`TAVOPacket`, `RumaPacket`,
// `QORPacket`): its kind, running count, identifier, the primary-header fields,
// the generation time as whole seconds and sub-seconds, and the application
// data; their memberwise construction, equality and keyed form, written once.
// `TrailedPacket` adds the sync word and CRC-16 that end Ruma and Tavo packets.
//
// The keyed form is written with the family's own coding-key enumeration `Key`,
// whose cases packetCount, uuid, apid, sequenceFlag, sequenceCount, length,
// packetGenerationTime, packetGenerationTimeSeconds,
// packetGenerationTimeSubSeconds and data carry the same texts in every family.

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/InstrumentTime.hpp"
#include "Shardmill/framing/PacketTimeCode.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/packet/PacketBytes.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Shardmill/packet/PacketTypeTable.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

namespace FamilyPacketDetail {

// The family enumeration's free functions, found by argument-dependent lookup
// where the record's members of the same names would hide them.
template <typename E> InstrumentType instrumentOf(E type) { return instrumentType(type); }
template <typename E> double subSecondsOf(E type) { return subSecondsPerSecond(type); }
template <typename E> bool science(E type) { return isScience(type); }
template <typename E> bool catalog(E type) { return isCatalog(type); }
template <typename E> bool housekeeping(E type) { return isHousekeeping(type); }
template <typename E> bool memory(E type) { return isMemory(type); }
template <typename E> bool log(E type) { return isLog(type); }
template <typename E> std::string_view describe(E type) { return description(type); }

} // namespace FamilyPacketDetail

// The fields, memberwise construction and keyed form of `E`'s records; `E` is
// the family's packet-type enumeration.
template <PacketTypeEnumeration E>
class FamilyPacket : public Packet {
public:
    // The record's kind, fixed when it is made.
    E packetType() const { return packetType_; }

    // Packet
    InstrumentType instrumentType() const override { return FamilyPacketDetail::instrumentOf(packetType_); }
    const Support::UUID& uuid() const override { return uuid_; }
    int64_t apid() const override { return apid_; }
    void setApid(int64_t apid) override { apid_ = apid; }
    CCSDSSequenceFlag sequenceFlag() const override { return sequenceFlag_; }
    void setSequenceFlag(CCSDSSequenceFlag flag) override { sequenceFlag_ = flag; }
    int64_t sequenceCount() const override { return sequenceCount_; }
    void setSequenceCount(int64_t count) override { sequenceCount_ = count; }
    int64_t length() const override { return length_; }
    void setLength(int64_t length) override { length_ = length; }
    std::span<const uint8_t> data() const override { return data_.span(); }
    void setData(std::vector<uint8_t> data) override { data_ = std::move(data); }
    bool isScience() const override { return FamilyPacketDetail::science(packetType_); }
    bool isCatalog() const override { return FamilyPacketDetail::catalog(packetType_); }
    bool isHousekeeping() const override { return FamilyPacketDetail::housekeeping(packetType_); }
    bool isMemory() const override { return FamilyPacketDetail::memory(packetType_); }
    bool isLog() const override { return FamilyPacketDetail::log(packetType_); }
    // seconds + sub-seconds in the family's unit (`PacketTypeRows<E>::subSecondsPerSecond`).
    double packetGenerationTime() const override {
        return static_cast<double>(seconds_) +
               static_cast<double>(subSeconds_) / FamilyPacketDetail::subSecondsOf(packetType_);
    }
    uint32_t packetGenerationTimeSeconds() const override { return seconds_; }
    void setPacketGenerationTimeSeconds(uint32_t seconds) override { seconds_ = seconds; }
    uint16_t packetGenerationTimeSubSeconds() const override { return subSeconds_; }
    void setPacketGenerationTimeSubSeconds(uint16_t subSeconds) override { subSeconds_ = subSeconds; }
    int64_t packetCount() const override { return packetCount_; }
    void setPacketCount(int64_t count) override { packetCount_ = count; }
    // The packet type's description, " length: ", length, "  sequence count: ", sequence count.
    std::string description() const override {
        std::string line;
        appendDescription(line);
        return line;
    }
    void appendDescription(std::string& line) const override {
        fmt::format_to(std::back_inserter(line), "{} length: {}  sequence count: {}",
                       FamilyPacketDetail::describe(packetType_), length_, sequenceCount_);
    }

protected:
    // The default record of a kind: not numbered, header fields unread, a fresh uuid.
    explicit FamilyPacket(E type) : packetType_(type) {}
    // The memberwise record: the kind's type number as APID and the given fields.
    FamilyPacket(E type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount,
                 int64_t length, std::vector<uint8_t> data, ClockParts time, int64_t packetCount)
        : packetCount_(packetCount),
          packetType_(type),
          uuid_(uuid),
          apid_(Support::rawValue(type)),
          sequenceFlag_(sequenceFlag),
          sequenceCount_(sequenceCount),
          length_(length),
          seconds_(time.seconds),
          subSeconds_(time.subseconds),
          data_(std::move(data)) {}
    FamilyPacket(const FamilyPacket&) = default;
    FamilyPacket& operator=(const FamilyPacket&) = default;

    void setGenerationTime(ClockParts time) {
        seconds_ = time.seconds;
        subSeconds_ = time.subseconds;
    }

    // What `Packet::setHeader` and `setData` do, for the record's own
    // construction: no call through the protocol and no vector in between.
    void readHeader(const CCSDS& ccsds) {
        apid_ = ccsds.apid();
        sequenceFlag_ = ccsds.sequenceFlag();
        sequenceCount_ = ccsds.sequenceCount();
        length_ = ccsds.dataLength();
    }
    void assignData(std::span<const uint8_t> bytes) { data_.assign(bytes); }

    // The fields that equality compares in every family: packet count, uuid,
    // apid, sequence flag and count, length and the two time fields.
    bool equalFamilyFields(const FamilyPacket& other) const {
        return packetCount_ == other.packetCount_ && uuid_ == other.uuid_ && apid_ == other.apid_ &&
               sequenceFlag_ == other.sequenceFlag_ && sequenceCount_ == other.sequenceCount_ &&
               length_ == other.length_ && seconds_ == other.seconds_ && subSeconds_ == other.subSeconds_;
    }

    // Writes packetCount, uuid, apid, sequenceFlag, sequenceCount and length.
    template <typename Key>
    void encodeIdentity(Support::KeyedEncodingContainer& c) const {
        c.encode(key(Key::packetCount), packetCount_);
        c.encode(key(Key::uuid), uuid_);
        c.encode(key(Key::apid), apid_);
        c.encode(key(Key::sequenceFlag), sequenceFlag_);
        c.encode(key(Key::sequenceCount), sequenceCount_);
        c.encode(key(Key::length), length_);
    }
    // Reads the same keys; a missing "packetCount" is -1.
    template <typename Key>
    void decodeIdentity(const Support::KeyedDecodingContainer& c) {
        packetCount_ = c.decodeIfPresent<int64_t>(key(Key::packetCount)).value_or(-1);
        uuid_ = c.decode<Support::UUID>(key(Key::uuid));
        apid_ = c.decode<int64_t>(key(Key::apid));
        sequenceFlag_ = c.decode<CCSDSSequenceFlag>(key(Key::sequenceFlag));
        sequenceCount_ = c.decode<int64_t>(key(Key::sequenceCount));
        length_ = c.decode<int64_t>(key(Key::length));
    }

    // Writes the real-number "packetGenerationTime" (when asked) and the two time fields.
    template <typename Key>
    void encodeGenerationTime(Support::KeyedEncodingContainer& c, bool withRealNumber = true) const {
        if (withRealNumber) c.encode(key(Key::packetGenerationTime), packetGenerationTime());
        c.encode(key(Key::packetGenerationTimeSeconds), seconds_);
        c.encode(key(Key::packetGenerationTimeSubSeconds), subSeconds_);
    }
    // Reads the two time fields; without both of them the real-number
    // "packetGenerationTime" is read and split by the family's rule
    // `split(container, time)`, which throws for a time it cannot split.
    template <typename Key, typename Split>
    void decodeGenerationTime(const Support::KeyedDecodingContainer& c, Split split) {
        const auto seconds = c.decodeIfPresent<uint32_t>(key(Key::packetGenerationTimeSeconds));
        const auto subSeconds = c.decodeIfPresent<uint16_t>(key(Key::packetGenerationTimeSubSeconds));
        if (seconds && subSeconds) {
            seconds_ = *seconds;
            subSeconds_ = *subSeconds;
            return;
        }
        setGenerationTime(split(c, c.decode<double>(key(Key::packetGenerationTime))));
    }

    template <typename Key>
    void encodeData(Support::KeyedEncodingContainer& c) const {
        const auto bytes = data_.span();
        c.encode(key(Key::data), Support::Data(bytes.begin(), bytes.end()));
    }
    template <typename Key>
    void decodeData(const Support::KeyedDecodingContainer& c) {
        data_ = c.decode<Support::Data>(key(Key::data));
    }

    template <typename Key>
    static std::string_view key(Key k) {
        return Support::text(k);
    }

private:
    int64_t packetCount_ = -1;
    E packetType_;
    Support::UUID uuid_;
    int64_t apid_ = -1;
    CCSDSSequenceFlag sequenceFlag_ = CCSDSSequenceFlag::unsegmented;
    int64_t sequenceCount_ = 0;
    int64_t length_ = 0;
    uint32_t seconds_ = 0;
    uint16_t subSeconds_ = 0;
    PacketBytes data_;
};

// A family whose packets begin with the 6-byte time code and end with a sync
// word and a CRC-16 (Ruma, Tavo): the two trailer words and their checks
// against the packet-type table (expected sync word, record name, and the
// family's `logSource` for the log lines), the time code, and their part of
// equality and of the keyed form.
template <TabledPacketType E>
class TrailedPacket : public FamilyPacket<E> {
public:
    // Sync word and CRC found in the packet trailer; 0 for records not made
    // from a CCSDS packet.
    uint16_t sync() const { return sync_; }
    void setSync(uint16_t sync) { sync_ = sync; }
    uint16_t crc() const { return crc_; }
    void setCrc(uint16_t crc) { crc_ = crc; }

    // The record kind's own name ("TavoHwPacket"), which opens the check log lines.
    virtual std::string_view typeName() const { return recordName(this->packetType()); }

    // Stores the trailer's sync word in `sync` and answers whether it is the
    // word the record's packet type expects; logs a warning when not.
    bool verifySync(const CCSDS& ccsds) {
        // Named by the packet type: the science records check their trailer
        // while their base is being built, before the record's own name exists.
        return Packet::checkTrailerSync(ccsds, syncWord(this->packetType()), sync_, crc_,
                                        recordName(this->packetType()), PacketTypeRows<E>::logSource);
    }
    // Stores the trailer's CRC in `crc` and answers whether it matches the
    // CRC-16 over primary header and data field; logs an error when not.
    bool verifyCRC(const CCSDS& ccsds) {
        return Packet::checkTrailerCRC(ccsds, crc_, recordName(this->packetType()), PacketTypeRows<E>::logSource);
    }

    // Sets the generation time from data-field bytes 0 to 5; throws
    // `ShardmillError.incompletePacket` for a data field shorter than 6 bytes.
    void readGenerationTime(const CCSDS& ccsds) {
        const auto parts = PacketTimeCode::read(ccsds);
        if (!parts) throw ShardmillError::incompletePacket();
        this->setGenerationTime(*parts);
    }

    std::string sclkString() const override {
        return PacketTimeCode::sclkString(this->packetGenerationTimeSeconds(),
                                          this->packetGenerationTimeSubSeconds());
    }

protected:
    using FamilyPacket<E>::FamilyPacket;
    TrailedPacket(const TrailedPacket&) = default;
    TrailedPacket& operator=(const TrailedPacket&) = default;

    // The family's fields, then sync and crc.
    bool equalFields(const TrailedPacket& other) const {
        return this->equalFamilyFields(other) && sync_ == other.sync_ && crc_ == other.crc_;
    }

    // Writes "sync" (when the kind has one) and "crc".
    template <typename Key>
    void encodeTrailer(Support::KeyedEncodingContainer& c, bool hasSync) const {
        if (hasSync) c.encode(this->key(Key::sync), sync_);
        c.encode(this->key(Key::crc), crc_);
    }
    // Reads them; a kind without a sync word keeps 0.
    template <typename Key>
    void decodeTrailer(const Support::KeyedDecodingContainer& c, bool hasSync) {
        sync_ = hasSync ? c.decode<uint16_t>(this->key(Key::sync)) : 0;
        crc_ = c.decode<uint16_t>(this->key(Key::crc));
    }

private:
    uint16_t sync_ = 0;
    uint16_t crc_ = 0;
};

} // namespace Shardmill
