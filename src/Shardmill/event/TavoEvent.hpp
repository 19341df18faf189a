#pragma once
// A Tavo dust event assembled from the science packets that share one event
// number: a header fragment and the fragments of up to six digitised
// channels. The event extractor constructs it from the gathered packets,
// then calls `extractContent()` (or, for the raw flash-RAM option,
// `extractFlashRamContent()`) once and publishes the result.
//
// The flight-software generation decides where the samples come from:
// versions 1 and 2 join all fragments into `rawData`, in which the six
// channels lie one after the other as packed groups; from version 3 on each
// channel travels in packets of its own, Rice-compressed, packed or plain.
// Failures that only damage the event are kept in `issues`.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/event/EventSamples.hpp"
#include "Shardmill/event/InstrumentEvent.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/tavo/science/TavoEventHeader.hpp"
#include "Shardmill/tavo/science/TavoEventPacket.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/science/TavoSciDataType.hpp"
#include "Shardmill/waveform/WaveformChannelDecoder.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

struct TavoEvent : EventSamples {
    int64_t eventCount = 0;
    std::optional<TavoEventHeader> header;
    // The joined event data of complete events of versions 1 and 2.
    std::vector<uint8_t> rawData;
    bool polarityIsPositive = true;
    int64_t aid = 0;
    TavoFSW fswVersion = TavoFSW::version1;
    // The event's packets; empty for complete events of versions 1 and 2.
    std::vector<std::shared_ptr<const TavoEventPacket>> packets;
    std::vector<ShardmillError> issues;
    bool isComplete = false;
    int64_t packetEventNumber = 0;
    EventReportHandler reportHandler;

    // Throws `wrongDataType` (a packet that is no Tavo science packet),
    // `missingEventMetaData` (no packets), `unsupportedFSW` (version 7, or an
    // incomplete event of versions 1 to 5) and `missingEventHeader` (a
    // complete event without a usable header).
    TavoEvent(std::span<const PacketPointer> packets, int64_t eventCount, EventReportHandler reportHandler = {});

    // Seconds of the header's timestamp (0 without a header).
    double instrumentTime() const;
    std::vector<Support::UUID> packetIDs() const;
    // Samples a channel of this event is expected to hold (0 without a header).
    int64_t expectedSamples(TavoSciDataType channel) const;

    // One channel from its packets (versions 5 and later: Rice, packed or
    // plain words); none when the channel has no data. Throws
    // `fragmentMergingError`, `riceDecodingError` or `invalidEventContent`.
    std::optional<ChannelSamples> extractWaveform(TavoSciDataType channel, bool isCompressed, bool isPacked) const;
    // The same for versions 3 and 4, which know no packed form.
    std::optional<ChannelSamples> extractWaveformFSW3(TavoSciDataType channel, bool isCompressed) const;
    // Rice decoding of a channel's words (512-sample blocks for versions 3
    // and 4, 64 from version 5 on).
    ChannelSamples decompressWaveform(std::span<const uint32_t> words, TavoSciDataType channel) const;

    // Versions 1 and 2: unpacks the joined data. Throws `wrongEventDataLength`
    // when its length disagrees with the header; a short record ends its
    // channels early.
    void extractFSW1();
    // Versions 3 and 4: decodes each channel, stopping at the first failure.
    void extractFSW3();
    // Versions 5 and later: decodes each channel, recording failures in
    // `issues` and going on.
    void extractFSW5();

    // Runs the extraction of the event's version, keeps failures that only
    // damage the event in `issues`, sets the polarity (versions 6, 8, 9) and
    // builds the `TavoEventContent`. Throws what cannot be kept and the
    // content's own failures; the event keeps its issues when it throws.
    InstrumentEventContentPointer extractContent();
    // The undecoded event (versions 1 and 2) as a `TavoRawEventDTO`.
    InstrumentEventContentPointer extractFlashRamContent() const;

private:
    std::optional<ChannelSamples> channelSamples(TavoSciDataType channel, bool isCompressed, bool isPacked) const;
    void extractChannels(bool stopAtFailure);
};

} // namespace Shardmill
