/*
 * Decodes the event records of one catalog chunk, starting right after the chunk header. The
 * category in the first word of a record decides between a short noise record and a full one, and
 * so where the next record starts. The time stamp offset and the previous coarse seconds come from
 * the caller and go back updated, so chunks must be decoded in order with the same two variables
 * for time to run on across them.
 */
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/processed/TavoProcessedEvent.hpp"
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"

namespace Shardmill {

namespace {

// Big-endian and without a bounds check; the caller must have made sure that four bytes from `at`
// exist.
uint32_t be32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// `count` must stay below 32, the width of the shifted one.
uint32_t bits(uint32_t word, int low, int count) { return (word >> low) & ((1u << count) - 1); }

// A 7-bit magnitude with the sign bit above it; a set sign with magnitude 0 is 0.
int32_t signMagnitude(uint32_t word, int low) {
    // The byte 0x85 has magnitude 5 with the sign set and gives -5; 0x05 gives 5.
    const auto magnitude = static_cast<int32_t>(bits(word, low, 7));
    return bits(word, low + 7, 1) ? -magnitude : magnitude;
}

constexpr size_t noiseRecordLength = 4;
constexpr size_t processedRecordLength = 28;

} // namespace

std::vector<TavoProcessedEvent> TavoSciCatalogPacket::processedEvents(int64_t& timeStampOffset,
                                                                      uint32_t& previousCoarseSeconds) const {
    const int64_t count = numberOfEvents();
    std::vector<TavoProcessedEvent> events;
    // An empty chunk leaves both carried values as they were, so wrap detection goes on from the
    // chunk before it.
    if (count == 0) return events;
    events.reserve(static_cast<size_t>(count));

    const auto& d = data();
    size_t p = chunkHeaderLength;
    // Event numbers are counted up from the header's first number, one per record of either kind;
    // the records hold none.
    int64_t eventNumber = firstEventNumber_;
    uint32_t previousHigh = previousCoarseSeconds;
    for (int64_t i = 0; i < count; ++i) {
        if (p + noiseRecordLength > d.size()) throw ShardmillError::incompletePacket();
        const uint32_t w0 = be32(d, p);
        // The top 6 bits of the 16-bit time stamp taken below, so it runs from 0 to 63.
        const uint32_t high = bits(w0, 21, 6);
        // A drop means the 6-bit count has wrapped: going from 63 to 2 adds 64. This comes before
        // the event is built, so the event after the wrap already gets the new offset.
        if (previousHigh > high) timeStampOffset += 64;
        const uint32_t category = w0 >> 27;
        const auto lowResTimeStamp = static_cast<uint16_t>(bits(w0, 11, 16));
        if (category >= noiseCategory_) {
            events.push_back(TavoProcessedEvent::noise(category, lowResTimeStamp, timeStampOffset, eventNumber,
                                                            bits(w0, 0, 5), bits(w0, 5, 6)));
            p += noiseRecordLength;
        } else {
            // The length includes the word already read, so the last of the six further words, at
            // p + 24, ends exactly at the record's end.
            if (p + processedRecordLength > d.size()) throw ShardmillError::incompletePacket();
            const uint32_t w1 = be32(d, p + 4), w2 = be32(d, p + 8), w3 = be32(d, p + 12), w4 = be32(d, p + 16),
                           w5 = be32(d, p + 20), w6 = be32(d, p + 24);
            TavoProcessedEvent::FullEventItem item;
            item.category = category;
            item.lowResTimeStamp = lowResTimeStamp;
            item.timeOffset = timeStampOffset;
            item.eventNumber = eventNumber;
            item.peakCount = bits(w0, 7, 4);
            item.rawTofPeak1Amplitude = bits(w0, 0, 7);
            item.rawTofPeak1Index = bits(w1, 21, 10);
            item.tofPeak2RelativeAmplitude = bits(w1, 16, 5);
            item.rawTofPeak2Index = bits(w1, 5, 10);
            item.tofPeak3RelativeAmplitude = bits(w1, 0, 5);
            item.rawTofPeak3Index = bits(w2, 21, 10);
            item.tofPeak4RelativeAmplitude = bits(w2, 16, 5);
            item.rawTofPeak4Index = bits(w2, 5, 10);
            item.tofPeak5RelativeAmplitude = bits(w2, 0, 5);
            item.isTofClipped = bits(w3, 30, 1) != 0;
            item.isQVClipped = bits(w3, 29, 1) != 0;
            item.isQTClipped = bits(w3, 28, 1) != 0;
            item.isQIClipped = bits(w3, 27, 1) != 0;
            item.rawTofPeak5Index = bits(w3, 16, 11);
            item.rawTofMean = signMagnitude(w3, 8);
            item.tofS2N = bits(w3, 4, 4);
            item.qvS2N = bits(w3, 0, 4);
            item.qtS2N = bits(w4, 28, 4);
            item.qiS2N = bits(w4, 24, 4);
            item.rawQvMean = signMagnitude(w4, 16);
            item.rawQvMaximumAmplitude = bits(w4, 8, 8);
            item.rawQvMaximumAmplitudeIndex = bits(w4, 0, 8);
            item.rawQtMean = signMagnitude(w5, 24);
            item.rawQtMaximumAmplitude = bits(w5, 16, 8);
            item.rawQtMaximumAmplitudeIndex = bits(w5, 8, 8);
            item.qtImpactIndex = signMagnitude(w5, 0);
            item.rawQiMean = signMagnitude(w6, 24);
            item.rawQiMaximumAmplitude = bits(w6, 16, 8);
            item.rawQiMaximumAmplitudeIndex = bits(w6, 8, 8);
            item.qiImpactIndex = signMagnitude(w6, 0);
            events.push_back(TavoProcessedEvent::full(item));
            p += processedRecordLength;
        }
        ++eventNumber;
        previousHigh = high;
    }
    previousCoarseSeconds = previousHigh;
    return events;
}

} // namespace Shardmill
