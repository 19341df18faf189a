/*
 * Feeds random data fields to the Ruma and QOR record types and accepts two outcomes: a built
 * record or a ShardmillError. Each round wraps one field as a sealed Ruma packet or a plain CCSDS
 * packet, parses it back and hands the same CCSDS to build for five record types. The fixed seed
 * of 11 makes a failing round repeatable.
 */
#include <gtest/gtest.h>

#include <random>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/qor/QorMroPacket.hpp"
#include "Shardmill/qor/QorSciencePacket.hpp"
#include "Shardmill/ruma/RumaAutonomyPacket.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

using namespace Shardmill;

namespace {

// Builds the record or lets its ShardmillError through; anything else fails the test.
template <typename Record>
void build(const CCSDS& ccsds) {
    try {
        Record record(ccsds);
        // Every answer stays inside the record's bytes.
        (void)record.payload();
        (void)record.description();
        // The branch is discarded at compile time for the other record types, so they need neither
        // eventData nor sampleLocation.
        if constexpr (std::is_same_v<Record, RumaSciDataPacket>) {
            (void)record.eventData();
            for (int64_t sample : {int64_t{0}, int64_t{1}, int64_t{1000}}) (void)record.sampleLocation(sample);
        }
    } catch (const ShardmillError&) {
    }
}

} // namespace

TEST(PacketRobustness, ArbitraryDataFieldsNeverReadOutside) {
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const size_t size = random() % 90;
        std::vector<uint8_t> field(size);
        for (auto& byte : field) byte = static_cast<uint8_t>(random());
        // The highest index written is 6 + 15 = 21, so the field needs at least 22 bytes; shorter
        // fields keep their random content.
        if (size > 21 && random() % 2) { // a metadata block of version 9 with a data type of a case
            field[6 + 14] = 0;
            field[6 + 15] = 9;
            field[6 + 4] = static_cast<uint8_t>(random() % 3);
        }
        TelemetryWriter::PacketHeader header;
        header.secondaryHeader = random() % 2;
        header.apid = 0x590;
        TelemetryWriter::RumaPacketSpec spec;
        spec.apid = 0x590;
        const auto bytes = random() % 2 ? TelemetryWriter::sealedRumaPacket(spec, field)
                                        : TelemetryWriter::ccsdsPacket(header, field);
        const auto ccsds = CCSDS::fromBytes(bytes);
        ASSERT_TRUE(ccsds);
        build<RumaSciDataPacket>(*ccsds);
        build<RumaHwPacket>(*ccsds);
        build<RumaAutonomyPacket>(*ccsds);
        build<QorSciencePacket>(*ccsds);
        build<QorMroPacket>(*ccsds);
    }
}
