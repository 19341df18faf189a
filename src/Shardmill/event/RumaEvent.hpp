#pragma once
// A Ruma impact event assembled from its science transfer packets: one
// header packet and the fragments of up to six digitised channels, all with
// one event number. The event extractor constructs it from the gathered
// packets (which must form a complete event with a decoded header), calls
// `extractContent()` once and publishes the resulting `RumaEventContent`.
// Channel problems do not stop an event: they are kept in `issues` and
// travel with the content.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "InstrumentValue/InstrumentValue.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/event/EventSamples.hpp"
#include "Shardmill/event/InstrumentEvent.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/ruma/RumaEventHeader.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/ruma/RumaSciDataType.hpp"
#include "Shardmill/waveform/WaveformChannelDecoder.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

struct RumaEvent : EventSamples {
    int64_t eventCount = 0;
    std::optional<RumaEventHeader> header;
    std::vector<uint8_t> rawData;  // Ruma assembly leaves it empty
    bool polarityIsPositive = true;
    int64_t aid = 0;
    RumaFSW fswVersion = RumaFSW::version9;
    std::vector<std::shared_ptr<const RumaSciDataPacket>> packets;
    std::vector<ShardmillError> issues;
    int64_t packetEventNumber = 0;
    EventReportHandler reportHandler;

    // Throws `wrongEventDataLength` (ruma) when the packets do not form a
    // complete event or one of them is no Ruma science packet, and
    // `missingEventHeader` (ruma) without a header packet carrying a decoded
    // header. AID and event number come from the first packet, the header
    // from the first header packet.
    RumaEvent(std::span<const PacketPointer> packets, int64_t eventCount, EventReportHandler reportHandler = {});

    // Seconds of the header's timestamp (0 without a header).
    double instrumentTime() const;
    std::vector<Support::UUID> packetIDs() const;
    // The "AID" reading: the AID as eight upper-case hexadecimal digits.
    InstrumentValue::InstrumentValue aidValue() const;

    // The samples of one channel from its fragments, decoded by the first
    // packet's flags (Rice, packed or plain); none when the channel has no
    // data. Throws `fragmentMergingError`, `riceDecodingError` or
    // `invalidEventContent`.
    std::optional<ChannelSamples> extractWaveform(RumaSciDataType channel, bool isCompressed, bool isPacked) const;
    // Rice decoding of a channel's words (64-sample blocks).
    ChannelSamples decompressWaveform(std::span<const uint32_t> words, RumaSciDataType channel) const;

    // Fills the six channels from the packets. A packet of a kind the event
    // does not announce and every failing channel are recorded in `issues`,
    // and the other channels are still extracted.
    void extractFSW9();
    // Extracts the channels and builds the event's content; throws what
    // cannot be kept as an issue, and the content's own failures. The event
    // keeps its issues when this throws.
    InstrumentEventContentPointer extractContent();

    // Samples a channel of this event is expected to hold (0 without a header).
    int64_t expectedSamples(RumaSciDataType channel) const;
};

} // namespace Shardmill
