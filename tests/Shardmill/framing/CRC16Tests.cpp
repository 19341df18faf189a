#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/CRC16.hpp"
#include "Shardmill/packet/Packet.hpp"

using Shardmill::CRC16;

namespace {
std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The bitwise form of the register, as the instrument computes it.
uint16_t bitwise(uint16_t crc, std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        uint8_t x = static_cast<uint8_t>((crc >> 8) ^ byte);
        x ^= x >> 4;
        crc = static_cast<uint16_t>((crc << 8) ^ (x << 12) ^ (x << 5) ^ x);
    }
    return crc;
}
} // namespace

TEST(CRC16, MatchesTheCCITTFalseCheckValue) {
    EXPECT_EQ(CRC16::checksum(bytesOf("123456789")), 0x29B1);
    EXPECT_EQ(CRC16::checksum({}), 0xFFFF);
    // Running the register over two runs equals one run over both.
    EXPECT_EQ(CRC16::update(CRC16::checksum(bytesOf("1234")), bytesOf("56789")), 0x29B1);
}

TEST(CRC16, AgreesWithTheBitwiseRegisterOnEveryByteValue) {
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    for (size_t length : {size_t{1}, size_t{2}, size_t{255}, size_t{256}, bytes.size()})
        EXPECT_EQ(CRC16::checksum({bytes.data(), length}), bitwise(0xFFFF, {bytes.data(), length})) << length;
}

// Long runs go through carry-less folding where the processor has it, short
// ones and the remainder through the table: every start value, length and
// alignment must give the bitwise register's result on every path.
TEST(CRC16, AgreesWithTheBitwiseRegisterOnRandomLengthsAndAlignments) {
    std::mt19937 random(18);
    std::vector<uint8_t> bytes(4200);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    for (int trial = 0; trial < 3000; ++trial) {
        const size_t offset = random() % 64;
        const size_t length = random() % (trial < 2000 ? 300 : bytes.size() - 64);
        const auto start = static_cast<uint16_t>(random());
        const std::span<const uint8_t> run{bytes.data() + offset, length};
        const uint16_t expected = bitwise(start, run);
        ASSERT_EQ(CRC16::update(start, run), expected) << "offset " << offset << ", length " << length;
        ASSERT_EQ(CRC16::tableUpdate(start, run), expected) << "offset " << offset << ", length " << length;
        ASSERT_EQ(CRC16::narrowUpdate(start, run), expected) << "offset " << offset << ", length " << length;
    }
}

// Every length up to a few hundred bytes, so that each path (table, 128-bit
// and 512-bit folding) meets every tail length and the lengths where one path
// gives way to the next.
TEST(CRC16, AgreesWithTheBitwiseRegisterOnEveryShortLength) {
    std::mt19937 random(5);
    std::vector<uint8_t> bytes(400);
    for (auto& byte : bytes)
        byte = static_cast<uint8_t>(random());
    for (size_t offset : {size_t{0}, size_t{3}})
        for (size_t length = 0; length + offset <= bytes.size(); ++length) {
            const std::span<const uint8_t> run{bytes.data() + offset, length};
            const uint16_t expected = bitwise(0x1D0F, run);
            ASSERT_EQ(CRC16::update(0x1D0F, run), expected) << "offset " << offset << ", length " << length;
            ASSERT_EQ(CRC16::narrowUpdate(0x1D0F, run), expected) << "offset " << offset << ", length " << length;
        }
}

// A packet made in place from all its octets runs the register over header
// and data in one pass; it must agree with a packet whose data was copied.
TEST(CRC16, APacketInPlaceComputesTheCRCOfOneCopied) {
    std::mt19937 random(7);
    for (std::size_t dataBytes = 3; dataBytes < 300; dataBytes += 7) {
        std::vector<uint8_t> octets(6 + dataBytes);
        for (auto& byte : octets) byte = static_cast<uint8_t>(random());
        octets[4] = static_cast<uint8_t>((dataBytes - 1) >> 8);
        octets[5] = static_cast<uint8_t>(dataBytes - 1);
        const auto inPlace = Shardmill::CCSDS::inPlace(octets, 0);
        const auto copied = Shardmill::CCSDS::fromBytes(octets);
        ASSERT_TRUE(inPlace && copied);
        const uint16_t expected = bitwise(0xFFFF, std::span(octets).first(octets.size() - 2));
        EXPECT_EQ(Shardmill::Packet::computeCRC(*inPlace), expected) << dataBytes;
        EXPECT_EQ(Shardmill::Packet::computeCRC(*copied), expected) << dataBytes;
    }
}
