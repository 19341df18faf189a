/*
 * Fills the six sample vectors and compression factors of an event by one of two routes. When the
 * data was joined, a single cursor walks through rawData and cuts it into fixed-width samples.
 * Otherwise extractChannels goes through the channel table and asks the waveform methods for one
 * channel at a time. Its flag decides whether a failure is thrown at once or kept in issues while
 * the remaining channels are decoded. Both routes rely on the constructor having filled header,
 * rawData or packets beforehand.
 */
#include "Shardmill/event/TavoEvent.hpp"

#include <spdlog/spdlog.h>

#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/waveform/WaveformChannelDecoder.hpp"

namespace Shardmill {

namespace {

// One row of the table below. The pointers to members let a single loop store into whichever
// vector and factor belong to the type.
struct Channel {
    TavoSciDataType type;
    std::vector<int32_t> TavoEvent::*samples;
    double TavoEvent::*compression;
};

// The order in which the channels are decoded from their packets.
const Channel channels[] = {
    {TavoSciDataType::highGainWaveform, &TavoEvent::highGainAmplitudes, &TavoEvent::highGainAmplitudesCompression},
    {TavoSciDataType::midGainWaveform, &TavoEvent::midGainAmplitudes, &TavoEvent::midGainAmplitudesCompression},
    {TavoSciDataType::lowGainWaveform, &TavoEvent::lowGainAmplitudes, &TavoEvent::lowGainAmplitudesCompression},
    {TavoSciDataType::targetWaveform, &TavoEvent::lsAdcCh0, &TavoEvent::lsAdcCh0Compression},
    {TavoSciDataType::ionGridWaveform, &TavoEvent::lsAdcCh1, &TavoEvent::lsAdcCh1Compression},
    {TavoSciDataType::velocityGridWaveform, &TavoEvent::lsAdcCh2, &TavoEvent::lsAdcCh2Compression},
};

// Every bit of the type must be set in the content, so a type of 6 is not announced by a content
// of 4. A type of 0 counts as unannounced, although the mask test alone would accept it.
bool announces(TavoSciPacketContent content, TavoSciDataType type) {
    const uint8_t bit = rawValue(type);
    return bit != 0 && (content.rawValue & bit) == bit;
}

// Bits [first, first + width) of the bit string that runs through the words
// from w[0]'s most significant bit.
uint32_t bitField(std::span<const uint32_t> w, size_t first, int width) {
    // Width must lie between 1 and 32. With first 30 and width 10 the field starts at offset 30 of
    // word 0 and takes 2 bits there and 8 from word 1; shifting left by 30 and right by 54 leaves
    // just those 10 bits.
    const size_t word = first / 32;
    const int offset = int(first % 32);
    uint64_t window = uint64_t(w[word]) << 32;
    // The next word is read only when the field crosses into it. The last field of a group ends
    // exactly at a word boundary, so reading ahead regardless would run past the span.
    if (offset + width > 32) window |= w[word + 1];
    return uint32_t((window << offset) >> (64 - width));
}

} // namespace

void TavoEvent::extractFSW1() {
    const int64_t length = int64_t(rawData.size());
    // packetLength counts 4-byte words including the 256-byte header: 1000 words leave 3744 bytes
    // of samples. Without a header only empty data passes the check.
    const int64_t expected = header ? 4 * header->packetLength - 256 : 0;
    if (length != expected) throw ShardmillError::wrongEventDataLength(InstrumentType::tavo);

    const auto words = WaveformChannelDecoder::bigEndianWords(rawData);
    // The last four words of the record carry no samples.
    const int64_t limit = int64_t(words.size()) - 4;
    // All six unpack calls share this position, each starting where the one before stopped. The
    // arithmetic is signed, so a record of fewer than four words gives a negative limit and no
    // group is read.
    int64_t cursor = 0;

    // A fast block holds 32 groups of 16 samples, a slow block one group of 8. Two blocks before
    // and three after the trigger thus give 160 fast groups, or 2560 samples per channel.
    const int64_t hsGroups = header ? 32 * (header->hsPreTriggerBlocksNumber + header->hsPostTriggerBlocksNumber) : 0;
    const int64_t lsGroups = header ? header->lsPreTriggerBlocksNumber + header->lsPostTriggerBlocksNumber : 0;

    // A group is read when all its words lie before the limit.
    auto unpack = [&](std::vector<int32_t>& out, int64_t groups, int64_t groupWords, int samples, int width) {
        out.clear();
        for (int64_t g = 0; g < groups; ++g) {
            if (cursor + groupWords > limit) break;
            const auto group = std::span<const uint32_t>(words).subspan(size_t(cursor), size_t(groupWords));
            // The bits are not sign-extended: 10-bit samples run from 0 to 1023 and 12-bit samples
            // from 0 to 4095.
            for (int k = 0; k < samples; ++k) out.push_back(int32_t(bitField(group, size_t(k * width), width)));
            cursor += groupWords;
        }
    };
    // The calls follow the order of the channels in the record, low gain before mid gain, unlike
    // the table above. Swapping two of them would put samples into the wrong channel. The sizes
    // must agree: 16 times 10 bits fill 5 words, 8 times 12 bits fill 3.
    unpack(highGainAmplitudes, hsGroups, 5, 16, 10);
    unpack(lowGainAmplitudes, hsGroups, 5, 16, 10);
    unpack(midGainAmplitudes, hsGroups, 5, 16, 10);
    unpack(lsAdcCh0, lsGroups, 3, 8, 12);
    unpack(lsAdcCh1, lsGroups, 3, 8, 12);
    unpack(lsAdcCh2, lsGroups, 3, 8, 12);
}

void TavoEvent::extractFSW3() { extractChannels(true); }

void TavoEvent::extractFSW5() { extractChannels(false); }

void TavoEvent::extractChannels(bool stopAtFailure) {
    if (packets.empty()) return;
    // The first packet's content mask and its compressed and packed flags stand for the whole
    // event.
    const auto& first = packets.front()->metaData();
    const TavoSciPacketContent content = first.dataContent;
    const bool isCompressed = first.isCompressed;
    const bool isPacked = !stopAtFailure && first.isPacked;
    const char* prefix = stopAtFailure ? "TavoEvent.extractFSW3()" : "TavoEvent.extractFSW5()";
    const auto& log = ShardmillLogger::logger();

    // The loop ends at the first unannounced type, so it adds at most one issue, and decoding
    // still goes ahead afterwards.
    for (const auto& packet : packets)
        if (!announces(content, packet->metaData().dataType)) {
            auto error = ShardmillError::missingEventPacket(InstrumentType::tavo, "Content: " + content.description());
            if (stopAtFailure) throw error;
            issues.push_back(std::move(error));
            break;
        }
    if (log->should_log(spdlog::level::debug))
        log->debug("{}.{} content: {}", prefix, __LINE__, content.description());

    for (const auto& channel : channels) {
        std::optional<ChannelSamples> result;
        try {
            result = stopAtFailure ? extractWaveformFSW3(channel.type, isCompressed)
                                   : extractWaveform(channel.type, isCompressed, isPacked);
        } catch (const ShardmillError& error) {
            if (stopAtFailure) throw;
            // The failed channel keeps its previous samples and factor. Exceptions of other types
            // are not caught here and end the extraction in both modes.
            issues.push_back(error);
            continue;
        }
        if (!result) continue;
        // The sample count must be logged before the vector is moved out below.
        if (log->should_log(spdlog::level::debug))
            log->debug("{}.{} {} {}", prefix, __LINE__, description(channel.type), result->samples.size());
        this->*channel.samples = std::move(result->samples);
        this->*channel.compression = result->compressionFactor;
    }
}

} // namespace Shardmill
