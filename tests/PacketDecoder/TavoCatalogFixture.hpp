/*
 * Builds catalog packets with known contents and loads the definitions needed to decode them.
 * Header and item chunks are first laid out as bytes, then wrapped as a packet and parsed again,
 * so tests work on objects made by the real reading path. Header and item chunks of one catalog
 * must be given the same aid by the caller. A test fixture loads types, states and frame items
 * once per test, and derived fixtures use them from its members. The ordinary functions are inline
 * because several test sources may include them.
 */
#pragma once
// Tavo science-catalog chunks for the catalog tests, written by the telemetry
// writer and read back through the packet library, and the catalog-header
// frame of the shipped definitions.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "PacketDecoder/decoding/FrameLookup.hpp"
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

namespace TavoCatalogTesting {

// The values a header chunk carries after its chunk header, in the frame's
// order and widths.
struct HeaderValues {
    // The single-number fields all have different values, so a decoder that swaps two of them
    // gives a visible mismatch. Keep new values distinct as well.
    uint32_t aid = 0x01020304;
    uint32_t eventCount = 25;
    uint32_t blockCount = 7;
    uint32_t startTime = 130;
    uint32_t endTime = 990;
    uint8_t processedChannels = 0x86;
    uint8_t peakWidth = 11;
    uint16_t peakMin = 1200;
    uint16_t hsSamples = 300;
    uint16_t lsSamples = 301;
    uint8_t hsBlockCount = 12;
    uint8_t lsBlockCount = 13;
    uint16_t hsClip = 1400;
    uint16_t lsClip = 1401;
    uint8_t hsPreMin = 21;
    uint8_t hsPostMin = 22;
    uint8_t lsPreMin = 23;
    uint8_t lsPostMin = 24;
    uint16_t hsMinDelta = 510;
    uint16_t lsMinDelta = 511;
    uint16_t fpgaVersion = 0x0908;
    uint8_t noiseCategory = 16;
    // Values with different bytes, such as 0xA1B2, also reveal a wrong byte order, which a small
    // count might show less clearly.
    uint16_t firstEvent = 0xA1B2;
    uint32_t firstSeconds = 0xC1C2C3C4;
    uint16_t firstSub = 0xD1D2;
    uint16_t lastEvent = 0xA3B4;
    uint32_t lastSeconds = 0x71727374;
    uint16_t lastSub = 0xE1E2;
    uint16_t overflowEvent = 41;
    uint32_t overflowSeconds = 42;
    uint16_t overflowSub = 43;
    uint16_t outOfOrderEvent = 51;
    uint32_t outOfOrderSeconds = 52;
    uint16_t outOfOrderSub = 53;
    // Each category gets its index plus 100, so 0 holds 100 and 31 holds 131, and a shifted array
    // shows at once.
    std::array<uint16_t, 32> categories = [] {
        std::array<uint16_t, 32> counts{};
        for (size_t i = 0; i < counts.size(); ++i)
            counts[i] = static_cast<uint16_t>(100 + i);
        return counts;
    }();
};

// The order of these calls is the layout itself: moving one, or changing its width, shifts the
// fields after it. The fixed part takes 78 bytes and the 32 category counts 64 more, 142 in all.
inline std::vector<uint8_t> headerBytes(const HeaderValues& v) {
    using TelemetryWriter::appendBigEndian;
    std::vector<uint8_t> b;
    appendBigEndian(b, v.aid, 4);
    appendBigEndian(b, v.eventCount, 4);
    appendBigEndian(b, v.blockCount, 4);
    appendBigEndian(b, v.startTime, 4);
    appendBigEndian(b, v.endTime, 4);
    appendBigEndian(b, v.processedChannels, 1);
    appendBigEndian(b, v.peakWidth, 1);
    appendBigEndian(b, v.peakMin, 2);
    appendBigEndian(b, v.hsSamples, 2);
    appendBigEndian(b, v.lsSamples, 2);
    appendBigEndian(b, v.hsBlockCount, 1);
    appendBigEndian(b, v.lsBlockCount, 1);
    appendBigEndian(b, v.hsClip, 2);
    appendBigEndian(b, v.lsClip, 2);
    appendBigEndian(b, v.hsPreMin, 1);
    appendBigEndian(b, v.hsPostMin, 1);
    appendBigEndian(b, v.lsPreMin, 1);
    appendBigEndian(b, v.lsPostMin, 1);
    appendBigEndian(b, v.hsMinDelta, 2);
    appendBigEndian(b, v.lsMinDelta, 2);
    appendBigEndian(b, v.fpgaVersion, 2);
    appendBigEndian(b, v.noiseCategory, 1);
    // This byte fills offset 45; without it the event fields would start one byte early. It is
    // nonzero so that a reader that includes it by mistake gets a clearly wrong value.
    appendBigEndian(b, 0xEE, 1); // spare
    appendBigEndian(b, v.firstEvent, 2);
    appendBigEndian(b, v.firstSeconds, 4);
    appendBigEndian(b, v.firstSub, 2);
    appendBigEndian(b, v.lastEvent, 2);
    appendBigEndian(b, v.lastSeconds, 4);
    appendBigEndian(b, v.lastSub, 2);
    appendBigEndian(b, v.overflowEvent, 2);
    appendBigEndian(b, v.overflowSeconds, 4);
    appendBigEndian(b, v.overflowSub, 2);
    appendBigEndian(b, v.outOfOrderEvent, 2);
    appendBigEndian(b, v.outOfOrderSeconds, 4);
    appendBigEndian(b, v.outOfOrderSub, 2);
    for (const auto count : v.categories)
        appendBigEndian(b, count, 2);
    return b;
}

// A catalog chunk packet, through CCSDS bytes and the packet record.
inline std::shared_ptr<const Shardmill::TavoSciCatalogPacket> chunkPacket(const std::vector<uint8_t>& chunkData,
                                                                          uint16_t sequenceCount = 0) {
    // The caller's bytes become the packet's payload. Only the sequence count is varied here; the
    // rest of the packet description comes from the writer.
    auto spec = TelemetryWriter::tavoPacketSpec(0x592, chunkData);
    spec.sequenceCount = sequenceCount;
    const auto bytes = TelemetryWriter::tavoPacket(spec);
    const auto ccsds = Shardmill::CCSDS::fromBytes(bytes);
    // Throws because the function has to return a packet. The test then stops with this message
    // and does not go on to use an empty result.
    if (!ccsds) throw std::runtime_error("the written catalog packet does not read back");
    return std::make_shared<const Shardmill::TavoSciCatalogPacket>(*ccsds);
}

// The header chunk (chunk 0, no items) of a catalog of `items` items.
inline std::shared_ptr<const Shardmill::TavoSciCatalogPacket> headerChunk(const HeaderValues& values, uint32_t items) {
    TelemetryWriter::TavoCatalogHeader chunk;
    chunk.catalogAID = values.aid;
    // This count goes into the chunk header and is separate from values.eventCount in the frame. A
    // test may therefore have 12 items announced here and 25 there.
    chunk.numberOfCatalogItems = items;
    // Set apart from values.noiseCategory, so changing that field alters the frame but not the
    // chunk header.
    chunk.noiseCategory = 16;
    auto data = TelemetryWriter::tavoCatalogChunk(chunk, {});
    const auto header = headerBytes(values);
    // The frame bytes follow the chunk header directly, where item records would otherwise stand.
    data.insert(data.end(), header.begin(), header.end());
    return chunkPacket(data);
}

// An item chunk: `count` records from event `firstEvent` on, the first
// `full` of them processed records and the rest noise records, their coarse
// seconds rising from `firstCoarse` by one per record (mod 64). Chunk numbers
// run from 1 to 63 within a block.
inline std::shared_ptr<const Shardmill::TavoSciCatalogPacket> itemChunk(uint32_t aid, uint8_t chunkNumber,
                                                                        uint32_t catalogItems, uint16_t count,
                                                                        uint16_t full, uint16_t firstEvent,
                                                                        uint16_t firstCoarse = 0,
                                                                        uint16_t blockNumber = 0) {
    TelemetryWriter::TavoCatalogHeader chunk;
    chunk.catalogAID = aid;
    chunk.chunkNumber = chunkNumber;
    chunk.blockNumber = blockNumber;
    chunk.numberOfCatalogItems = catalogItems;
    chunk.numberOfPacketItems = count;
    chunk.firstItemIndex = firstEvent;
    chunk.numberOfProcessedEvents = full;
    // The noise count is a 16-bit difference, so `full` must not exceed `count`, or it wraps to a
    // large number.
    chunk.numberOfNoiseEvents = static_cast<uint16_t>(count - full);
    chunk.firstEventNumber = firstEvent;
    // Needs at least one record: 7 records from event 40 end at 46, but a count of 0 would place
    // the last event before the first.
    chunk.lastEventNumber = static_cast<uint16_t>(firstEvent + count - 1);
    chunk.noiseCategory = 16;
    std::vector<TelemetryWriter::TavoCatalogRecord> records(count);
    for (uint16_t i = 0; i < count; ++i) {
        auto& record = records[i];
        // With the noise category at 16, processed records get 3, below it, and noise records 20,
        // above it.
        record.category = i < full ? 3 : 20;
        // The upper six bits hold the coarse seconds and the lower ten the fine part, i * 7.
        // Starting from 63, record 0 gives 63 << 10 = 64512, and record 1 wraps to coarse 0 with
        // fine part 7. The modulo keeps each part within its own bits.
        record.lowResTimeStamp = static_cast<uint16_t>(((firstCoarse + i) % 64) << 10 | (i * 7 % 1024));
        // The remainders keep the amplitudes below 64 and 32 while they still differ between
        // neighbouring records.
        record.qtMaximumAmplitude = static_cast<uint8_t>(i % 64);
        record.qiMaximumAmplitude = static_cast<uint8_t>(i % 32);
        record.firstWordLowBits = static_cast<uint16_t>(0x100 | i);
        // Only the first word changes with the record, so records can be told apart while the
        // other words stay comparable.
        record.words = {0x00200000u * (i + 1), 0x00100000u, 0x00300000u, 0x00010000u, 0x01020304u, 0x05060708u};
    }
    // The chunk number also serves as the packet's sequence count, which gives the chunks of a
    // block different counts.
    return chunkPacket(TelemetryWriter::tavoCatalogChunk(chunk, records), chunkNumber);
}

// The last chunk (chunk 3) of a 25-item catalog that announces five
// processed records and carries two: it cannot be decoded.
inline std::shared_ptr<const Shardmill::TavoSciCatalogPacket> shortLastChunk(uint32_t aid) {
    TelemetryWriter::TavoCatalogHeader chunk;
    chunk.catalogAID = aid;
    chunk.chunkNumber = 3;
    chunk.numberOfCatalogItems = 25;
    chunk.numberOfPacketItems = 5;
    // Both header counts say 5, so the header agrees with itself and the shortage lies purely in
    // the record bytes that follow.
    chunk.numberOfProcessedEvents = 5;
    chunk.noiseCategory = 16;
    const std::vector<TelemetryWriter::TavoCatalogRecord> records(2);
    return chunkPacket(TelemetryWriter::tavoCatalogChunk(chunk, records));
}

// Tests that read the shipped Tavo definitions.
struct ShippedCatalogFrame : ::testing::Test {
    static inline const std::filesystem::path resources = std::filesystem::path(CORVALE_SOURCE_DIR) / "resources";

    void SetUp() override {
        // Has to come first, as the loads below find the definitions through this variable.
        setenv("CORVALE_RESOURCES", resources.c_str(), 1);
        types =
            PacketDecoder::PacketStore::typesDictionary(Shardmill::InstrumentType::tavo, Shardmill::TavoFSW::version9);
        states =
            PacketDecoder::PacketStore::statesDictionary(Shardmill::InstrumentType::tavo, Shardmill::TavoFSW::version9);
        // The frame lookup takes the types as input, so they must be loaded before the items.
        // Types, states, items and directory use the same version and have to be changed together.
        items = PacketDecoder::FrameLookup::packetItems(
            PacketDecoder::TavoXML::sciencePackets, PacketDecoder::TavoXMLEntryPoint::catalogHeaderEntryPoint,
            PacketDecoder::PacketStore::directory(Shardmill::InstrumentType::tavo, Shardmill::TavoFSW::version9),
            types);
    }
    void TearDown() override { unsetenv("CORVALE_RESOURCES"); }

    // Filled by SetUp and empty before it, so a derived fixture must not read them in its
    // constructor.
    PacketDecoder::PacketItemTypes types;
    PacketDecoder::PacketItemStates states;
    PacketDecoder::PacketItems items;
};

using Group = std::vector<std::shared_ptr<const Shardmill::CatalogPacket>>;

// Catches decoder errors only; another exception type leaves the function and fails the test. When
// nothing is thrown, the recorded failure does not end the test, and the returned unknownError
// lets later checks run.
template <typename Operation> PacketDecoder::PacketDecoderError errorOf(Operation operation) {
    try {
        operation();
    } catch (const PacketDecoder::PacketDecoderError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a decoder error";
    return PacketDecoder::PacketDecoderError(PacketDecoder::PacketDecoderError::Case::unknownError);
}

} // namespace TavoCatalogTesting
