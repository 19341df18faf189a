#pragma once
// One CCSDS space packet as the telemetry library holds it: the fields of the
// 6-octet primary header, the header octets, the packet data field, the SFDU
// record that carried it (if any) and the number of stream bytes it took.
// Every typed instrument packet is built from one. Immutable once made.
//
// A packet read in place (`readInPlace`) does not copy its data field: it
// refers to the bytes in its stream's block, which stay valid until the stream
// is next read. The stream extractor reads so, and the typed record made from
// the packet then holds the only copy of its bytes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Shardmill/framing/SFDU.hpp"
#include "Shardmill/framing/StartWordTable.hpp"
#include "Support/core/streams/InputStream.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

// Bit 0x10 of the first header octet.
enum class CCSDSPacketType { telemetry, commanding };

// The two most significant bits of the third header octet; stored as its raw value.
enum class CCSDSSequenceFlag { continuationSegment, firstSegment, lastSegment, unsegmented };

class CCSDS {
public:
    static constexpr std::size_t headerLength = 6;

    // A packet from exactly six header octets, without data.
    static std::optional<CCSDS> parseHeader(std::span<const uint8_t> octets);
    // A packet from all its octets: header and exactly `dataLength` + 1 data
    // octets, neither more nor less. `readBytes` is what the packet counts as
    // taken from its stream (the SFDU reader passes the record's size).
    static std::optional<CCSDS> fromBytes(std::span<const uint8_t> octets,
                                          std::shared_ptr<const SFDU> sfdu = nullptr, int64_t readBytes = 0);
    // A packet from all its octets, as `fromBytes`, whose data field stays
    // where it lies (as for `readInPlace`).
    static std::optional<CCSDS> inPlace(std::span<const uint8_t> octets, int64_t readBytes);
    // Reads one packet from an open stream, after `precedingBytes` framing
    // bytes the caller has already taken; no packet when the stream ends
    // inside it (the octets taken stay consumed).
    static std::optional<CCSDS> read(Support::InputStream& stream, int64_t precedingBytes);
    // The same for a packet whose first 16-bit word the caller has already read.
    static std::optional<CCSDS> read(Support::InputStream& stream, uint16_t firstWord, int64_t precedingBytes);
    // `read`, with the data field left in the stream's block.
    static std::optional<CCSDS> readInPlace(Support::InputStream& stream, int64_t precedingBytes);

    // The offset, counted from the first byte after `numberOfBytesToSkip`, of
    // the first 16-bit word (at an even distance) equal to `startWord` or to
    // one of `startWords`; none when there is none or the file cannot be read.
    static std::optional<int64_t> searchForPacket(uint16_t startWord, const std::optional<std::filesystem::path>& url,
                                                  int64_t numberOfBytesToSkip);
    static std::optional<int64_t> searchForPacket(std::span<const uint16_t> startWords,
                                                  const std::optional<std::filesystem::path>& url,
                                                  int64_t numberOfBytesToSkip);
    // Reads 16-bit words from the stream until one is in `startWords`, then
    // the packet that begins with it. The words passed over are not counted in
    // the packet's `readBytes`. `foundStartWord`, when given, tells whether a
    // start word was met (so a packet cut off can be told from trailing bytes);
    // `passedBytes`, when given, counts the bytes passed over before it.
    // With `inPlace` the packet's data field stays in the stream's block.
    static std::optional<CCSDS> searchForPacketStart(Support::InputStream& stream, const StartWordTable& startWords,
                                                     bool* foundStartWord = nullptr, int64_t* passedBytes = nullptr,
                                                     bool inPlace = false);

    int64_t versionNumber() const noexcept { return versionNumber_; }
    CCSDSPacketType packetType() const noexcept { return packetType_; }
    bool hasSecondaryHeader() const noexcept { return hasSecondaryHeader_; }
    int64_t apid() const noexcept { return apid_; }
    CCSDSSequenceFlag sequenceFlag() const noexcept { return sequenceFlag_; }
    int64_t sequenceCount() const noexcept { return sequenceCount_; }
    // One less than the number of octets in the data field.
    int64_t dataLength() const noexcept { return dataLength_; }
    const std::array<uint8_t, headerLength>& primaryHeader() const noexcept { return primaryHeader_; }
    // The data field (`dataLength` + 1 octets once read).
    std::span<const uint8_t> data() const noexcept { return inPlace_.data() ? inPlace_ : std::span(data_); }
    // The header and data octets together where they lie, for a packet made
    // in place from all its octets; empty otherwise.
    std::span<const uint8_t> octets() const noexcept {
        return whole_ ? std::span(inPlace_.data() - headerLength, inPlace_.size() + headerLength)
                      : std::span<const uint8_t>();
    }
    // The SFDU record that carried the packet; null for other framings and for
    // packets read in place (their reader keeps the record).
    const SFDU* sfdu() const noexcept { return sfdu_.get(); }
    int64_t readBytes() const noexcept { return readBytes_; }

    // "apid: 1410  length: 10  sequence count: 5  sequence flag: Unsegmented".
    std::string description() const;

private:
    // Opens the constructors to this class alone; they are public so that an
    // optional can make a packet where it is returned.
    struct Key {
        explicit Key() = default;
    };

public:
    // A packet from its six header octets, without data.
    CCSDS(Key, const uint8_t* header) noexcept;
    // A packet from all its octets, its data field left where it lies.
    CCSDS(Key, std::span<const uint8_t> octets, int64_t readBytes) noexcept;

private:
    friend struct SFDU;
    static std::optional<CCSDS> readRest(Support::InputStream& stream, uint8_t* header, std::size_t alreadyRead,
                                         int64_t precedingBytes, bool inPlace);
    // Reads the data field of a packet whose header is parsed; false when the
    // stream ends inside it (what remained is then taken).
    bool readData(Support::InputStream& stream, int64_t count, bool inPlace);

    int64_t versionNumber_ = 0;
    CCSDSPacketType packetType_ = CCSDSPacketType::telemetry;
    bool hasSecondaryHeader_ = false;
    int64_t apid_ = 0;
    CCSDSSequenceFlag sequenceFlag_ = CCSDSSequenceFlag::continuationSegment;
    int64_t sequenceCount_ = 0;
    int64_t dataLength_ = 0;
    std::array<uint8_t, headerLength> primaryHeader_{};
    std::vector<uint8_t> data_;
    // The data field in its stream's block, for a packet read in place.
    std::span<const uint8_t> inPlace_;
    // Whether the header octets lie right before `inPlace_`.
    bool whole_ = false;
    std::shared_ptr<const SFDU> sfdu_;
    int64_t readBytes_ = 0;
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::CCSDSPacketType> {
    static constexpr std::array<EnumEntry<Shardmill::CCSDSPacketType, int64_t>, 2> entries{{
        {Shardmill::CCSDSPacketType::telemetry, 0, "Telemetry"},
        {Shardmill::CCSDSPacketType::commanding, 1, "Commanding"},
    }};
};

template <>
struct Support::EnumTable<Shardmill::CCSDSSequenceFlag> {
    static constexpr std::array<EnumEntry<Shardmill::CCSDSSequenceFlag, int64_t>, 4> entries{{
        {Shardmill::CCSDSSequenceFlag::continuationSegment, 0, "Continuation segment"},
        {Shardmill::CCSDSSequenceFlag::firstSegment, 1, "First segment"},
        {Shardmill::CCSDSSequenceFlag::lastSegment, 2, "Last segment"},
        {Shardmill::CCSDSSequenceFlag::unsegmented, 3, "Unsegmented"},
    }};
};
