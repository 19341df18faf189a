/*
 * Checks the science catalog record, which reads a chunk header from its data and turns the
 * records behind it into events. The helpers pack records bit by bit, the telemetry writer puts
 * them into a chunk, and the tests compare the decoded events with the values that went in.
 * processedEvents takes a time offset by reference and raises it whenever the coarse seconds wrap,
 * so a caller can pass the same variable from one chunk to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../PacketTesting.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/packet/CatalogPacket.hpp"
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

using namespace Shardmill;
using TelemetryWriter::TavoCatalogHeader;
using TelemetryWriter::TavoCatalogRecord;

namespace {

// Goes straight from the chunk bytes to a record, with no CCSDS packet and hence no sync word or
// CRC to satisfy. The header is not matched against the records, which lets tests announce more
// than they supply.
TavoSciCatalogPacket chunkPacket(const TavoCatalogHeader& header, const std::vector<TavoCatalogRecord>& records) {
    return TavoSciCatalogPacket(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0,
                                TelemetryWriter::tavoCatalogChunk(header, records), std::nullopt, 0, 0, -1);
}

// The time stamp holds the coarse seconds in its upper 6 bits and the fine part in the lower 10:
// coarse 5 and fine 1 give 5 × 1024 + 1 = 5121.
TavoCatalogRecord noise(uint8_t category, uint8_t coarse, uint16_t fine, uint8_t qt, uint8_t qi) {
    return {.category = category, .lowResTimeStamp = static_cast<uint16_t>(coarse << 10 | fine),
            .qtMaximumAmplitude = qt, .qiMaximumAmplitude = qi};
}

// A processed record written from the values its words carry.
struct Processed {
    uint8_t category = 0, coarse = 0;
    uint16_t fine = 0;
    uint32_t peakCount = 0, peak1Amplitude = 0, peak1Index = 0, peak2Relative = 0, peak2Index = 0, peak3Relative = 0,
             peak3Index = 0, peak4Relative = 0, peak4Index = 0, peak5Relative = 0, peak5Index = 0;
    bool tofClipped = false, qvClipped = false, qtClipped = false, qiClipped = false;
    uint8_t tofMean = 0, qvMean = 0, qtMean = 0, qiMean = 0, qtImpact = 0, qiImpact = 0; // sign-magnitude bytes
    uint32_t tofS2N = 0, qvS2N = 0, qtS2N = 0, qiS2N = 0;
    uint32_t qvMax = 0, qvMaxIndex = 0, qtMax = 0, qtMaxIndex = 0, qiMax = 0, qiMaxIndex = 0;

    // Fields are shifted into place without masks, so a value wider than its field would spill
    // into its neighbour. Callers have to stay within the widths.
    TavoCatalogRecord record() const {
        TavoCatalogRecord r{.category = category, .lowResTimeStamp = static_cast<uint16_t>(coarse << 10 | fine)};
        // The first peak amplitude has the low 7 bits and the peak count stands above it: 9 and
        // 127 give 9 × 128 + 127 = 1279.
        r.firstWordLowBits = static_cast<uint16_t>(peakCount << 7 | peak1Amplitude);
        // Peak indices take 11 bits and relative amplitudes 5. The relative amplitude of the third
        // peak thus lands here, while its index opens the next word.
        r.words[0] = peak1Index << 21 | peak2Relative << 16 | peak2Index << 5 | peak3Relative;
        r.words[1] = peak3Index << 21 | peak4Relative << 16 | peak4Index << 5 | peak5Relative;
        // The four clipping flags stand in bits 30 to 27, above the 11-bit index of the fifth
        // peak. Bit 31 stays clear.
        r.words[2] = uint32_t{tofClipped} << 30 | uint32_t{qvClipped} << 29 | uint32_t{qtClipped} << 28 |
                     uint32_t{qiClipped} << 27 | peak5Index << 16 | uint32_t{tofMean} << 8 | tofS2N << 4 | qvS2N;
        // Signal-to-noise values have 4 bits each, and the other fields of this word and of the
        // two that follow are whole bytes. Means and impact indices go in as raw sign-magnitude
        // bytes.
        r.words[3] = qtS2N << 28 | qiS2N << 24 | uint32_t{qvMean} << 16 | qvMax << 8 | qvMaxIndex;
        r.words[4] = uint32_t{qtMean} << 24 | qtMax << 16 | qtMaxIndex << 8 | qtImpact;
        r.words[5] = uint32_t{qiMean} << 24 | qiMax << 16 | qiMaxIndex << 8 | qiImpact;
        return r;
    }
};

} // namespace

TEST(TavoSciCatalogPacket, ChunkHeader) {
    // 63, 1023 and 31 are the largest values that 6, 10 and 5 bits can hold, so a mask that is too
    // narrow would show. The last event number differs from the first, so that mixing them up
    // shows as well.
    const TavoCatalogHeader header{.catalogAID = 0xCA7A106, .dataLength = 4000, .chunkNumber = 63,
                                   .blockNumber = 1023, .numberOfCatalogItems = 70000, .numberOfPacketItems = 12,
                                   .firstItemIndex = 99, .numberOfNoiseEvents = 0, .numberOfProcessedEvents = 0,
                                   .firstEventNumber = 10, .lastEventNumber = 100, .isOverflown = true,
                                   .noiseCategory = 31};
    auto chunk = TelemetryWriter::tavoCatalogChunk(header, {});
    chunk[16] = 0xAB; // bytes 16 and 17 carry neither field
    chunk[17] = 0xCD;
    EXPECT_EQ(chunk[36], 0x00);
    EXPECT_EQ(chunk[37], 0x64); // the last event number stands first
    const auto packet = chunkPacket(header, {});
    EXPECT_EQ(packet.catalogAID(), 0xCA7A106);
    EXPECT_EQ(packet.dataLength(), 4000);
    EXPECT_EQ(packet.chunkNumber(), 63);
    EXPECT_EQ(packet.blockNumber(), 1023);
    EXPECT_FALSE(packet.isFirstChunk());
    EXPECT_EQ(packet.numberOfCatalogItems(), 70000);
    EXPECT_EQ(packet.numberOfPacketItems(), 12);
    EXPECT_EQ(packet.firstItemIndex(), 99);
    EXPECT_EQ(packet.firstEventNumber(), 10);
    EXPECT_EQ(packet.lastEventNumber(), 100);
    EXPECT_TRUE(packet.isOverflown());
    EXPECT_EQ(packet.noiseCategory(), 31);
    EXPECT_EQ(packet.instrumentType(), InstrumentType::tavo);
    // Built from the altered bytes, unlike the record above, to show that bytes 16 and 17 do not
    // leak into the neighbouring chunk and block numbers.
    const TavoSciCatalogPacket same(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, chunk, std::nullopt, 0, 0, -1);
    EXPECT_EQ(same.chunkNumber(), 63);
    EXPECT_EQ(same.blockNumber(), 1023);

    // Chunk numbers count from 0. The overflow flag is set together with noise category 0 to show
    // that the two are read independently.
    const auto first = chunkPacket({.chunkNumber = 0, .blockNumber = 1, .isOverflown = true, .noiseCategory = 0}, {});
    EXPECT_TRUE(first.isFirstChunk());
    EXPECT_EQ(first.blockNumber(), 1);
    EXPECT_EQ(first.noiseCategory(), 0);
    EXPECT_TRUE(first.isOverflown());

    // The header needs 44 bytes.
    std::vector<uint8_t> shortChunk(chunk.begin(), chunk.begin() + 43);
    EXPECT_EQ(errorOf([&] {
                  TavoSciCatalogPacket(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, shortChunk,
                                       std::nullopt, 0, 0, -1);
              }).errorCase(),
              ShardmillError::Case::invalidCatalogHeader);
    // Exactly 44 bytes is a valid chunk without records. Reading it yields no events and leaves
    // the offset as it was.
    const auto bare = std::vector<uint8_t>(chunk.begin(), chunk.begin() + 44);
    int64_t offset = 5;
    EXPECT_TRUE(TavoSciCatalogPacket(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, bare, std::nullopt, 0, 0, -1)
                    .processedEvents(offset)
                    .empty());
    EXPECT_EQ(offset, 5);
}

TEST(TavoSciCatalogPacket, FromTelemetry) {
    // Takes the full path through a CCSDS packet, where the trailer is checked as well. The data
    // of the record is the whole chunk, header included.
    const auto chunk = TelemetryWriter::tavoCatalogChunk({.catalogAID = 7, .numberOfNoiseEvents = 1, .noiseCategory = 4},
                                                         std::vector{noise(5, 1, 2, 3, 4)});
    const auto spec = TelemetryWriter::tavoPacketSpec(0x592, chunk);
    EXPECT_EQ(spec.trailer.sync, 0x7777);
    const TavoSciCatalogPacket packet(*CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec)));
    EXPECT_EQ(packet.sync(), 0x7777);
    EXPECT_EQ(packet.catalogAID(), 7);
    EXPECT_TRUE(std::ranges::equal(packet.data(), chunk));
    EXPECT_EQ(packet.typeName(), "TavoSciCatalogPacket");

    auto wrong = spec;
    wrong.trailer.sync = 0x3333;
    const auto error = errorOf([&] { TavoSciCatalogPacket{*CCSDS::fromBytes(TelemetryWriter::tavoPacket(wrong))}; });
    EXPECT_STREQ(error.what(), "Wrong Science Catalog packet sync pattern");
    // The writer gives this packet a correct trailer, so it passes the sync and CRC checks. It
    // fails afterwards because 20 bytes cannot hold the 44-byte header.
    auto tooShort = TelemetryWriter::tavoPacketSpec(0x592, std::vector<uint8_t>(20));
    EXPECT_EQ(errorOf([&] { TavoSciCatalogPacket{*CCSDS::fromBytes(TelemetryWriter::tavoPacket(tooShort))}; })
                  .errorCase(),
              ShardmillError::Case::invalidCatalogHeader);
}

TEST(TavoSciCatalogPacket, NoiseAndProcessedRecords) {
    // Category 2 lies below the noise category 4, which makes this a processed record. Many fields
    // get their largest value or one that differs from their neighbours, so a wrong shift or mask
    // is noticed.
    const Processed full{.category = 2, .coarse = 5, .fine = 3, .peakCount = 9, .peak1Amplitude = 127,
                         .peak1Index = 1023, .peak2Relative = 31, .peak2Index = 512, .peak3Relative = 17,
                         .peak3Index = 700, .peak4Relative = 1, .peak4Index = 2, .peak5Relative = 30,
                         .peak5Index = 2047, .tofClipped = true, .qtClipped = true, .tofMean = 0x81, .qvMean = 0x7F,
                         .qtMean = 0x80, .qiMean = 0x85, .qtImpact = 0x83, .qiImpact = 0x04, .tofS2N = 15,
                         .qvS2N = 1, .qtS2N = 14, .qiS2N = 2, .qvMax = 200, .qvMaxIndex = 201, .qtMax = 202,
                         .qtMaxIndex = 86, .qiMax = 255, .qiMaxIndex = 204};
    // The processed record stands between two noise records. The third is read correctly only if
    // the reader has moved past all the words of the second.
    const std::vector records{noise(7, 5, 1, 63, 31), full.record(), noise(4, 6, 0, 1, 2)};
    const auto packet = chunkPacket({.numberOfNoiseEvents = 2, .numberOfProcessedEvents = 1, .firstEventNumber = 10,
                                     .lastEventNumber = 3, .noiseCategory = 4},
                                    records);
    EXPECT_EQ(packet.numberOfEvents(), 3);
    int64_t offset = 0;
    const auto events = packet.processedEvents(offset);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].eventNumber, 10); // numbered from the first event number; the last one is not used
    EXPECT_EQ(events[1].eventNumber, 11);
    EXPECT_EQ(events[2].eventNumber, 12);

    const auto& n = events[0];
    EXPECT_FALSE(n.fullEvent);
    EXPECT_EQ(n.category, 7);
    EXPECT_EQ(n.lowResTimeStamp, 5 << 10 | 1);
    EXPECT_EQ(n.rawQtMaximumAmplitude, 63u);
    EXPECT_EQ(n.rawQiMaximumAmplitude, 31u);
    // A noise record carries no mean values, so these are fixed defaults and not something read
    // from the chunk.
    EXPECT_EQ(n.rawTofMean, 512);
    EXPECT_EQ(n.rawQiMean, 2048);
    EXPECT_EQ(n.eventTime, 0);
    EXPECT_TRUE(n.parameters.empty());

    const auto& f = events[1];
    EXPECT_TRUE(f.fullEvent);
    EXPECT_EQ(f.category, 2);
    // Coarse seconds form the part above bit 16, and the 10-bit fine part is moved up by 6 to fill
    // 16 bits. With offset 0 this gives 5 × 65536 + 3 × 64 = 327872.
    EXPECT_EQ(f.reconstructedTimeStamp, (int64_t{5} << 16) | (3 << 6));
    EXPECT_EQ(f.peakCount, 9u);
    EXPECT_EQ(f.rawTofPeak1Amplitude, 127u);
    EXPECT_EQ(f.rawTofPeak1Index, 1023u);
    EXPECT_EQ(f.tofPeak2RelativeAmplitude, 31u);
    EXPECT_EQ(f.rawTofPeak2Index, 512u);
    EXPECT_EQ(f.tofPeak3RelativeAmplitude, 17u);
    EXPECT_EQ(f.rawTofPeak3Index, 700u);
    EXPECT_EQ(f.tofPeak4RelativeAmplitude, 1u);
    EXPECT_EQ(f.rawTofPeak4Index, 2u);
    EXPECT_EQ(f.tofPeak5RelativeAmplitude, 30u);
    EXPECT_EQ(f.rawTofPeak5Index, 2047u);
    EXPECT_TRUE(f.isTofClipped);
    EXPECT_FALSE(f.isQVClipped);
    EXPECT_TRUE(f.isQTClipped);
    EXPECT_FALSE(f.isQIClipped);
    // The top bit of these bytes is the sign and the lower seven are the size, so 0x85 is -5.
    // Reading them as two's complement would give -123.
    EXPECT_EQ(f.rawTofMean, -1);  // sign-magnitude 0x81
    EXPECT_EQ(f.rawQvMean, 127);  // 0x7F
    EXPECT_EQ(f.rawQtMean, 0);    // 0x80: a negative zero
    EXPECT_EQ(f.rawQiMean, -5);
    EXPECT_EQ(f.qtImpactIndex, -3);
    EXPECT_EQ(f.qiImpactIndex, 4);
    EXPECT_EQ(f.tofS2N, 15u);
    EXPECT_EQ(f.qvS2N, 1);
    EXPECT_EQ(f.qtS2N, 14);
    EXPECT_EQ(f.qiS2N, 2);
    EXPECT_EQ(f.rawQvMaximumAmplitude, 200u);
    EXPECT_EQ(f.rawQvMaximumAmplitudeIndex, 201u);
    EXPECT_EQ(f.rawQtMaximumAmplitude, 202u);
    EXPECT_EQ(f.rawQtMaximumAmplitudeIndex, 86u);
    EXPECT_EQ(f.rawQiMaximumAmplitude, 255u);
    EXPECT_EQ(f.rawQiMaximumAmplitudeIndex, 204u);

    EXPECT_FALSE(events[2].fullEvent); // category equal to the noise category is noise

    // Noise category 0: every record is noise; 31: only category 31 is.
    const std::vector small{noise(0, 0, 0, 1, 1), noise(30, 0, 0, 1, 1)};
    // A record counts as noise when its category is equal to or above the noise category. With 0
    // as the limit this holds for any category.
    offset = 0;
    for (const auto& e : chunkPacket({.numberOfNoiseEvents = 2, .noiseCategory = 0}, small).processedEvents(offset))
        EXPECT_FALSE(e.fullEvent);
    const std::vector mixed{Processed{.category = 30}.record(), noise(31, 0, 0, 1, 1)};
    const auto top = chunkPacket({.numberOfNoiseEvents = 1, .numberOfProcessedEvents = 1, .noiseCategory = 31}, mixed)
                         .processedEvents(offset);
    // 30 is just below the limit of 31, and 31 just reaches it.
    EXPECT_TRUE(top[0].fullEvent);
    EXPECT_FALSE(top[1].fullEvent);
}

TEST(TavoSciCatalogPacket, CoarseSecondsWrap) {
    // The coarse seconds have 6 bits and start again after 63. A value lower than the one before
    // is taken as a wrap and adds 64 to the offset: 63 to 2 wraps, 2 to 60 does not, and 60 to 1
    // wraps again.
    const std::vector records{noise(9, 63, 0, 0, 0), noise(9, 2, 1, 0, 0), noise(9, 60, 0, 0, 0), noise(9, 1, 0, 0, 0)};
    const auto packet = chunkPacket({.numberOfNoiseEvents = 4, .noiseCategory = 0}, records);
    int64_t offset = 128; // a previous chunk's offset: the first record of a call never wraps
    const auto events = packet.processedEvents(offset);
    // The caller gets the raised offset back, ready for the next chunk.
    EXPECT_EQ(offset, 128 + 2 * 64);
    EXPECT_EQ(events[0].reconstructedTimeStamp, int64_t{128 + 63} << 16);
    EXPECT_EQ(events[1].reconstructedTimeStamp, (int64_t{192 + 2} << 16) | (1 << 6));
    EXPECT_EQ(events[3].reconstructedTimeStamp, int64_t{256 + 1} << 16);

    // Read again with another offset: the same identifiers, times shifted by the offset difference.
    int64_t other = 0;
    const auto again = packet.processedEvents(other);
    for (size_t i = 0; i < events.size(); ++i) {
        // Identifiers belong to the stored records and are not made anew on each read, so events
        // from two reads can be matched.
        EXPECT_EQ(again[i].id, events[i].id);
        EXPECT_EQ(again[i].lowResTimeStamp, events[i].lowResTimeStamp);
        EXPECT_EQ(events[i].reconstructedTimeStamp - again[i].reconstructedTimeStamp, int64_t{128} << 16);
    }
}

TEST(TavoSciCatalogPacket, MoreRecordsAnnouncedThanHeld) {
    const std::vector two{noise(9, 63, 0, 0, 0), noise(9, 2, 0, 0, 0)};
    int64_t offset = 0;
    // The header announces three records but the data ends after two. The step from 63 to 2 has
    // already raised the offset by 64 when the third is found missing, and the exception does not
    // undo that.
    const auto error = errorOf([&] {
        chunkPacket({.numberOfNoiseEvents = 3, .noiseCategory = 0}, two).processedEvents(offset);
    });
    EXPECT_STREQ(error.what(), "Incomplete instrument package");
    EXPECT_EQ(offset, 64); // what was added stays added

    // A processed record cut off at the end of the data.
    auto chunk = TelemetryWriter::tavoCatalogChunk({.numberOfProcessedEvents = 1, .noiseCategory = 31},
                                                   std::vector{Processed{.category = 1}.record()});
    // Dropping a single byte cuts into the last word of the processed record, which must then be
    // refused and not returned in part.
    chunk.resize(chunk.size() - 1);
    const TavoSciCatalogPacket cut(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, chunk, std::nullopt, 0, 0, -1);
    EXPECT_EQ(errorOf([&] { cut.processedEvents(offset); }).errorCase(), ShardmillError::Case::incompletePacket);
}

TEST(TavoSciCatalogPacket, DecodedChunksKeepTheirCatalogFields) {
    // Two chunks of one catalog of 7 items, 3 and 4 per chunk.
    const auto a = chunkPacket({.catalogAID = 5, .chunkNumber = 0, .numberOfCatalogItems = 7, .numberOfPacketItems = 3}, {});
    const auto b = chunkPacket({.catalogAID = 5, .chunkNumber = 1, .numberOfCatalogItems = 7, .numberOfPacketItems = 4}, {});
    const Support::JSONDecoder decoder;
    // The decoded records must answer from their catalog header just as the originals do, or
    // joining chunks after a round trip would fail.
    const auto a2 = decoder.decode<TavoSciCatalogPacket>(*a.jsonString());
    const auto b2 = decoder.decode<TavoSciCatalogPacket>(*b.jsonString());
    EXPECT_TRUE(a2 == a);
    EXPECT_EQ(a2.catalogAID(), 5);
    EXPECT_EQ(b2.chunkNumber(), 1);
    EXPECT_EQ(a2.numberOfCatalogItems(), 7);
    EXPECT_EQ(b2.numberOfPacketItems(), 4);

    // The chunks together hold 3 + 4 = 7 items, the number that each header gives for the whole
    // catalog. One chunk with 3 of 7 falls short.
    EXPECT_TRUE(CatalogPackets::isComplete(std::vector{a2, b2}));
    // One chunk alone is not a complete catalog, decoded or not.
    EXPECT_FALSE(CatalogPackets::isComplete(std::vector{a2}));
    EXPECT_FALSE(CatalogPackets::isComplete(std::vector{a}));
}

TEST(TavoSciCatalogPacket, FactoryAndTime) {
    const auto chunk = TelemetryWriter::tavoCatalogChunk({.catalogAID = 3}, {});
    // The factory returns the base type, so the cast shows that the catalog class was built and
    // its header read. The time of 12.5 splits into 12 seconds and 32768 sub-seconds.
    const auto packet = TAVOPacket::packet(0x592, Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, chunk, -1, 12.5);
    const auto* catalog = dynamic_cast<const TavoSciCatalogPacket*>(packet.get());
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(catalog->catalogAID(), 3);
    EXPECT_EQ(catalog->packetGenerationTimeSeconds(), 12u);
    EXPECT_EQ(catalog->packetGenerationTimeSubSeconds(), 32768);
    EXPECT_TRUE(catalog->isCatalog());
}
