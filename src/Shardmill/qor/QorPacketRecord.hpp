#pragma once
// The seven Qor record kinds, one template over the packet type: the same
// fields, constructors, keyed form, text and equality. The four science kinds
// are also event packets with neutral answers (Qor events are not assembled
// from packets); QorScience2Packet has a frame count that stays 0. Each kind
// has its own name (QorHkPacket, ...) in a header of that name.

#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "Shardmill/packet/EventPacket.hpp"
#include "Shardmill/qor/QORPacket.hpp"

namespace Shardmill {

constexpr bool isQorEventKind(QORPacketType type) {
    return type == QORPacketType::science || type == QORPacketType::science2 || type == QORPacketType::science3 ||
           type == QORPacketType::sci2hk;
}

// The neutral event answers of the Qor science kinds.
class QorEventPacketAnswers : public EventPacket {
public:
    int64_t eventNumber() const override { return 0; }
    std::optional<int64_t> expectedEventDataLength() const override { return std::nullopt; }
    std::span<const uint8_t> eventData() const override { return {}; }
    EventKey eventKey() const override { return {0, 0}; }
    std::optional<int64_t> expectedFragmentCount() const override { return std::nullopt; }
    int64_t dataTypeValue() const override { return 0; }
    bool isFragmented() const override { return false; }
    int64_t fragmentOffset() const override { return 0; }
};

struct QorNoEventAnswers {};

template <QORPacketType Kind>
class QorPacketRecord final
    : public QORPacket,
      public std::conditional_t<isQorEventKind(Kind), QorEventPacketAnswers, QorNoEventAnswers> {
    static_assert(Kind == QORPacketType::science || Kind == QORPacketType::hk || Kind == QORPacketType::hrd ||
                  Kind == QORPacketType::science2 || Kind == QORPacketType::science3 ||
                  Kind == QORPacketType::sci2hk || Kind == QORPacketType::mro);

public:
    static constexpr QORPacketType kind = Kind;

    // The record of a CCSDS packet; the APID is kept as read and not compared
    // with the kind. Throws `incompletePacket` for a data field shorter than 6 bytes.
    explicit QorPacketRecord(const CCSDS& ccsds) : QORPacket(Kind, ccsds) {}

    // The memberwise record; the real-number time is not used (the explicit
    // seconds and thousandths are).
    QorPacketRecord(const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount, int64_t length,
                    std::vector<uint8_t> data, std::optional<double> /*packetGenerationTime*/,
                    uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
        : QORPacket(Kind, uuid, sequenceFlag, sequenceCount, length, std::move(data), packetGenerationTimeSeconds,
                    packetGenerationTimeSubSeconds, packetCount) {}

    // The record of a project document's keyed form; the stored APID is kept
    // and no packet type is read. Fails with the decoder's error.
    explicit QorPacketRecord(const Support::Decoder& decoder) : QORPacket(Kind, decoder) {}
    void encode(Support::Encoder& encoder) const override { encodeRecord(encoder); }

    std::unique_ptr<Packet> clone() const override { return std::make_unique<QorPacketRecord>(*this); }
    InstrumentType instrumentType() const override { return InstrumentType::qor; }
    // Bytes of `data` (an event answer of the science kinds).
    int64_t dataLength() const { return static_cast<int64_t>(data().size()); }

    // Frames of a science-2 packet: no rule fills it.
    int64_t numberOfFrames() const
        requires(Kind == QORPacketType::science2)
    {
        return 0;
    }

    friend bool operator==(const QorPacketRecord& a, const QorPacketRecord& b) { return a.equalFields(b); }
};

} // namespace Shardmill
