#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "../PacketTesting.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/profile/InstrumentProfile.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

using namespace Shardmill;

namespace {

TelemetryWriter::RumaPacketSpec hwSpec(std::size_t bodyBytes, bool corruptCRC = false) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = 0x585;
    spec.body.resize(bodyBytes);
    std::iota(spec.body.begin(), spec.body.end(), uint8_t{7});
    spec.corruptCRC = corruptCRC;
    return spec;
}

std::shared_ptr<Packet> recordOf(const CCSDS& ccsds) {
    return instrumentProfile(InstrumentType::ruma).record(ccsds.apid(), ccsds);
}

} // namespace

TEST(PacketBytes, ARecordMadeFromAPacketKeepsItsBytesBehindItself) {
    const auto spec = hwSpec(180);
    const auto record = recordOf(ccsdsOf(TelemetryWriter::rumaPacket(spec)));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(std::ranges::equal(record->data(), spec.body));
    // One heap block: the bytes follow the record within its shared block.
    const auto* begin = reinterpret_cast<const uint8_t*>(record.get());
    EXPECT_GT(record->data().data(), begin);
    EXPECT_LT(record->data().data(), begin + sizeof(RumaHwPacket) + 64);
}

TEST(PacketBytes, CopiesAndNewDataOwnTheirBytes) {
    const auto spec = hwSpec(40);
    auto record = recordOf(ccsdsOf(TelemetryWriter::rumaPacket(spec)));
    ASSERT_NE(record, nullptr);
    const std::unique_ptr<Packet> copy = record->clone();
    record.reset();
    // The copy outlives the block the original's bytes were kept in.
    EXPECT_TRUE(std::ranges::equal(copy->data(), spec.body));

    copy->setData({1, 2, 3});
    EXPECT_TRUE(std::ranges::equal(copy->data(), std::vector<uint8_t>{1, 2, 3}));
}

TEST(PacketBytes, ARecordThatFailsLeavesNoRoomForTheNextOne) {
    // The failed record's block is freed; a record made afterwards on this
    // thread without room of its own must not write its bytes there (the
    // sanitized run sees such a write).
    const auto bad = ccsdsOf(TelemetryWriter::rumaPacket(hwSpec(64, true)));
    EXPECT_EQ(errorOf([&] { recordOf(bad); }).errorCase(), ShardmillError::Case::wrongPacketCRC);

    const auto spec = hwSpec(24);
    const RumaHwPacket plain(ccsdsOf(TelemetryWriter::rumaPacket(spec)));
    EXPECT_TRUE(std::ranges::equal(plain.data(), spec.body));
}
