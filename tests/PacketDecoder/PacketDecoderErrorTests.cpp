#include <gtest/gtest.h>

#include "PacketDecoder/PacketDecoderError.hpp"

using namespace PacketDecoder;
using Case = PacketDecoderError::Case;
using Shardmill::InstrumentType;

TEST(PacketDecoderError, Descriptions) {
    struct Row { PacketDecoderError error; const char* text; };
    const Row rows[] = {
        {{Case::wrongPacketCRC, std::nullopt, "Hardware"}, "Wrong Hardware packet CRC"},
        {{Case::wrongEventNumber, InstrumentType::tavo, "12"}, "Wrong TAVO Event Nymber: 12"},
        {{Case::adpWrongMetaDataLength, std::nullopt, "hidden"}, "Wrong ADP metadata length"},
        {{Case::unsupportedFeature, InstrumentType::qor, "Command Dictionary"},
         "QOR does not support feature Command Dictionary"},
        {{Case::wrongDataType, InstrumentType::unknown, "x"}, "Wrong Unknown Science Data Type x"},
        {{Case::missingEventHeader, InstrumentType::ruma}, "Missing RUMA Event Header"},
        {{Case::outsideOfRange, std::nullopt, "DN: 5"}, "Value is outside of expected range: DN: 5"},
        {{Case::cancellationError}, "Cancellation"},
    };
    for (const auto& row : rows) EXPECT_STREQ(row.error.what(), row.text);
}

TEST(PacketDecoderError, ConversionKeepsDecoderErrorsAndWrapsOthers) {
    const PacketDecoderError original(Case::packetXMLError, std::nullopt, "broken");
    EXPECT_EQ(PacketDecoderError::from(std::make_exception_ptr(original)), original);
    EXPECT_EQ(PacketDecoderError::from(std::make_exception_ptr(CancellationError())).errorCase(),
              Case::cancellationError);
    const auto unknown = PacketDecoderError::from(std::make_exception_ptr(std::runtime_error("disk on fire")));
    EXPECT_EQ(unknown.errorCase(), Case::unknownError);
    EXPECT_EQ(unknown.text(), "disk on fire");
}
