/*
 * Checks the lookup tables keyed by instrument (flight-software numbers and texts, packet names,
 * ADC channels) and the raw numbers under which the enums are stored as JSON. An instrument
 * without an entry gives an empty optional or an empty list, except for the software defaults,
 * which fall back to 0 and "Unknown". The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/InstrumentAdcChannel.hpp"
#include "Shardmill/qor/QorFSW.hpp"
#include "Shardmill/ruma/RumaAdcChannel.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/tavo/TavoAdcChannel.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Shardmill;
using I = InstrumentType;

TEST(InstrumentType, FlightSoftwareLookups) {
    struct Case { I instrument; std::optional<int64_t> number; std::optional<std::string> text; };
    // For qor the number is a position in its version list, not the release itself: 9 gives "FSW
    // 9.2.4", 10 gives "FSW 10.0" and 11 stands for 10.4. A missing number gives no text even for
    // a known instrument.
    const Case cases[] = {
        {I::tavo, 9, "FSW version 9"},   {I::ruma, 9, "FSW version 9"}, {I::qor, 9, "FSW 9.2.4"},
        {I::ruma, 10, std::nullopt},     {I::qor, 10, "FSW 10.0"},      {I::tavo, 1, "FSW version 1"},
        {I::qor, 0, std::nullopt},       {I::hek, 9, std::nullopt},     {I::unknown, 1, std::nullopt},
        {I::tavo, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fswDescription(c.instrument, c.number), c.text) << description(c.instrument) << " " << c.number.value_or(-1);

    EXPECT_EQ(fsw(I::ruma, "FSW version 9"), 9);
    EXPECT_EQ(fsw(I::tavo, "FSW version 9"), 9);
    // The text has to match the instrument's own wording in full, so qor refuses the "FSW version
    // 9" that ruma and tavo accept, and ruma refuses the shorter "FSW 9".
    EXPECT_EQ(fsw(I::qor, "FSW version 9"), std::nullopt);
    EXPECT_EQ(fsw(I::qor, "FSW 10.4"), 11);
    EXPECT_EQ(fsw(I::ruma, "FSW 9"), std::nullopt);
    EXPECT_EQ(fsw(I::hek, "FSW version 9"), std::nullopt);

    EXPECT_TRUE(allFSWVersions(I::hek).empty());
    EXPECT_TRUE(allFSWVersions(I::unknown).empty());
    EXPECT_EQ(allFSWVersions(I::ruma), std::vector<std::string>{"FSW version 9"});
    EXPECT_EQ(allFSWVersions(I::qor).size(), 11u);

    struct Default { I instrument; int64_t version; const char* text; };
    // Unlike fswDescription, the defaults return a value for hek and unknown too, so callers get
    // "Unknown" rather than an empty optional.
    for (auto d : {Default{I::tavo, 9, "FSW version 9"}, Default{I::qor, 10, "FSW 10.0"},
                   Default{I::ruma, 9, "FSW version 9"}, Default{I::hek, 0, "Unknown"}, Default{I::unknown, 0, "Unknown"}}) {
        EXPECT_EQ(defaultFSWVersion(d.instrument), d.version);
        EXPECT_EQ(defaultFSWDescription(d.instrument), d.text);
    }
}

TEST(InstrumentType, PacketNamesAndChannels) {
    EXPECT_EQ(housekeepingPacketName(I::tavo), "Health & Status");
    EXPECT_EQ(housekeepingPacketName(I::qor), "HK");
    EXPECT_EQ(housekeepingPacketName(I::ruma), "Analog HK");
    EXPECT_EQ(eventMessagePacketName(I::qor), "HK");
    EXPECT_EQ(eventMessagePacketName(I::ruma), "Event Message");
    EXPECT_FALSE(housekeepingPacketName(I::hek));
    EXPECT_FALSE(eventMessagePacketName(I::unknown));

    EXPECT_EQ(adcChannel(I::ruma, 5), InstrumentAdcChannel(RumaAdcChannel::procChannel5));
    // An unlisted number is handled per instrument: tavo maps 1000 to its none channel, while ruma
    // returns no channel for 43.
    EXPECT_EQ(adcChannel(I::tavo, 1000), InstrumentAdcChannel(TavoAdcChannel::none));
    EXPECT_FALSE(adcChannel(I::ruma, 43));
    EXPECT_FALSE(adcChannel(I::qor, 5));
    // One name resolves to a different channel type per instrument, so the result has to be
    // unwrapped with the type that belongs to the instrument.
    EXPECT_EQ(adcChannelNamed(I::tavo, "FPGATEMP")->as<TavoAdcChannel>(), TavoAdcChannel::procChannel5);
    EXPECT_EQ(adcChannelNamed(I::ruma, "FPGATEMP")->as<RumaAdcChannel>(), RumaAdcChannel::procChannel5);
    EXPECT_FALSE(adcChannelNamed(I::qor, "FPGATEMP"));
    EXPECT_FALSE(adcChannelNamed(I::hek, "FPGATEMP"));
}

TEST(InstrumentType, StoredAsRawValues) {
    const std::vector<I> instruments{I::unknown, I::ruma, I::tavo};
    const auto text = Support::JSONEncoder().encode(instruments);
    // The stored numbers are unknown 1000, ruma 2 and tavo 0. Changing one would make JSON written
    // earlier decode to another instrument or fail.
    EXPECT_EQ(text, "[1000,2,0]");
    EXPECT_EQ(Support::JSONDecoder().decode<std::vector<I>>(text), instruments);
    EXPECT_THROW(Support::JSONDecoder().decode<I>("4"), Support::DecodingError);
    EXPECT_EQ(instrumentType("RUMA"), I::ruma);
    EXPECT_FALSE(instrumentType("ruma"));

    // The stored number is the one the software lookups use, 11 for 10.4. Values outside the list,
    // such as 12 here and 8 for RumaFSW, throw instead of becoming a default.
    EXPECT_EQ(Support::JSONEncoder().encode(QorFSW::version10_4), "11");
    EXPECT_EQ(Support::JSONDecoder().decode<QorFSW>("7"), QorFSW::version9_0_2);
    EXPECT_THROW(Support::JSONDecoder().decode<QorFSW>("12"), Support::DecodingError);
    EXPECT_THROW(Support::JSONDecoder().decode<RumaFSW>("8"), Support::DecodingError);
}
