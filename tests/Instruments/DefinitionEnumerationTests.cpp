/*
 * Covers the small enumerations that describe an instrument and the ways they are read from
 * outside. A stored database integer without a case turns into a fallback case, whereas JSON
 * decoding throws for the same number. Catalogue texts are matched by exact case name, again with
 * a fallback. Auxiliary channels add a zero-based index and a text key that joins the channel
 * number to a code, and the gain tests list the stages available for a given count.
 */
#include <gtest/gtest.h>

#include <set>

#include "Instruments/definitions/AuxiliaryChannel.hpp"
#include "Instruments/definitions/DefinitionEnumerations.hpp"
#include "Instruments/definitions/Gain.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Instruments;

// Shortens the calls below; the enumeration has to be named explicitly because only the integer is
// passed in.
template <typename E>
E fromDatabase(int64_t stored) {
    return Support::DatabaseValue<E>::fromDatabase(stored);
}

TEST(DefinitionEnumerations, StoredCodesWithoutCaseReadAsFirstCase) {
    // ElectrodeType ends at 6, so 7 is the first code past the end. Both it and -1 give other,
    // while 6 still gives its own case.
    EXPECT_EQ(fromDatabase<ElectrodeType>(7), ElectrodeType::other);
    EXPECT_EQ(fromDatabase<ElectrodeType>(-1), ElectrodeType::other);
    EXPECT_EQ(fromDatabase<ElectrodeType>(6), ElectrodeType::focusing3V);
    EXPECT_EQ(fromDatabase<SensorType>(4), SensorType::unknown);
    EXPECT_EQ(fromDatabase<AuxiliaryElectrodeType>(2), AuxiliaryElectrodeType::electrode);
    EXPECT_EQ(fromDatabase<StretchParameterType>(3), StretchParameterType::fix);
    EXPECT_EQ(fromDatabase<SignalType>(1), SignalType::influence);
    EXPECT_EQ(fromDatabase<ReferenceTime>(99), ReferenceTime::spectrum);
    EXPECT_EQ(fromDatabase<EventDataSource>(-5), EventDataSource::unknown);
    EXPECT_EQ(fromDatabase<SpectrometerType>(3), SpectrometerType::unknown);
    EXPECT_EQ(Support::DatabaseValue<ReferenceTime>::declaredDatatype, "INTEGER");
}

TEST(DefinitionEnumerations, KeyedCodingIsTheBareIntegerAndStrict) {
    Support::JSONEncoder encoder;
    EXPECT_EQ(encoder.encode(ReferenceTime::spectrometer), "2");
    EXPECT_EQ(encoder.encode(EventDataSource::csvData), "3");
    Support::JSONDecoder decoder;
    EXPECT_EQ(decoder.decode<ElectrodeType>(std::string_view("1")), ElectrodeType::accelerationV);
    // The same 7 that a database column turns into other is refused here, so bad JSON is reported
    // rather than replaced.
    EXPECT_THROW(decoder.decode<ElectrodeType>(std::string_view("7")), Support::DecodingError);
    EXPECT_THROW(decoder.decode<SpectrometerType>(std::string_view("3")), Support::DecodingError);
    // Only the number is accepted; the case name as a JSON string throws.
    EXPECT_THROW(decoder.decode<ElectrodeType>(std::string_view("\"accelerationV\"")), Support::DecodingError);
}

TEST(DefinitionEnumerations, CaseNamesOfTheCatalogues) {
    struct Case {
        std::string_view text;
        AuxiliaryElectrodeType electrode;
        SignalType signal;
        ElectrodeType type;
    };
    // Each row sends one text through all three lookups, which fall back separately to grid,
    // collection and other. A text therefore changes at most the column it belongs to, and a wrong
    // capital, as in Electrode, changes none.
    const Case cases[] = {
        {"electrode", AuxiliaryElectrodeType::electrode, SignalType::collection, ElectrodeType::other},
        {"Electrode", AuxiliaryElectrodeType::grid, SignalType::collection, ElectrodeType::other},
        {"", AuxiliaryElectrodeType::grid, SignalType::collection, ElectrodeType::other},
        {"grid", AuxiliaryElectrodeType::grid, SignalType::collection, ElectrodeType::other},
        {"influence", AuxiliaryElectrodeType::grid, SignalType::influence, ElectrodeType::other},
        {"Influence", AuxiliaryElectrodeType::grid, SignalType::collection, ElectrodeType::other},
        {"AccelerationV", AuxiliaryElectrodeType::grid, SignalType::collection, ElectrodeType::other},
        {"focusing3V", AuxiliaryElectrodeType::grid, SignalType::collection, ElectrodeType::focusing3V},
        {"detectorV", AuxiliaryElectrodeType::grid, SignalType::collection, ElectrodeType::detectorV},
    };
    for (const auto& c : cases) {
        // Adds the row's text to any failure in this pass, since the three checks alone would not
        // tell which row failed.
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(auxiliaryElectrodeType(c.text), c.electrode);
        EXPECT_EQ(signalType(c.text), c.signal);
        EXPECT_EQ(electrodeType(c.text), c.type);
    }
}

TEST(DefinitionEnumerations, TextsAndOrders) {
    const auto all = Support::allCases<ElectrodeType>();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(Support::rawValue(all.back()), 6);
    EXPECT_EQ(shortName(ElectrodeType::accelerationV), "Target V");
    EXPECT_EQ(description(SensorType::microChannelPlate), "MCP");
    EXPECT_EQ(description(StretchParameterType::script), "Python Script");
    EXPECT_EQ(shortName(ReferenceTime::triggerTime), "Trigger");
    EXPECT_EQ(eventDataSourceDescriptions(),
              (std::vector<std::string_view>{"Unknown Data Source", "CCSDS Packets", "Scope Files", "CSV Data"}));
    // The list puts unknown last, although it is the case that unmatched stored codes fall back
    // to.
    EXPECT_EQ(listedSpectrometerTypes(), (std::vector<SpectrometerType>{SpectrometerType::linear,
                                                                       SpectrometerType::reflectron,
                                                                       SpectrometerType::unknown}));
}

TEST(AuxiliaryChannel, RawValuesIndicesAndTexts) {
    EXPECT_EQ(rawValue(AuxiliaryChannel::undefined), 999);
    // An index is the raw value less one, so undefined with raw value 999 has index 998.
    EXPECT_EQ(channelIndex(AuxiliaryChannel::undefined), 998);
    EXPECT_EQ(description(AuxiliaryChannel::undefined), "undefined");
    EXPECT_EQ(channelNumberText(AuxiliaryChannel::undefined), "999");
    EXPECT_EQ(channelDisplayTitle(AuxiliaryChannel::undefined), "Undefined");
    EXPECT_EQ(channelDisplayTitle(AuxiliaryChannel::wf4), "Channel 4");
    EXPECT_EQ(channelTypeDisplayName(), "Aux. Channel");
    const auto all = Support::allCases<AuxiliaryChannel>();
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all.back(), AuxiliaryChannel::undefined);

    EXPECT_EQ(auxiliaryChannelFromIndex(int64_t(998)), AuxiliaryChannel::undefined);
    EXPECT_EQ(auxiliaryChannelFromIndex(int64_t(0)), AuxiliaryChannel::wf1);
    // Index 8 would be raw value 9, which no channel has.
    EXPECT_EQ(auxiliaryChannelFromIndex(int64_t(8)), std::nullopt);
    // Adding one to 65535 in 16 bits would wrap round to 0; the lookup must give no channel for
    // this index.
    EXPECT_EQ(auxiliaryChannelFromIndex(uint16_t(65535)), std::nullopt);
    // This variant replaces an unmatched index by undefined, where the catalogue's id entry falls
    // back to wf1.
    EXPECT_EQ(channelForIndexOrUndefined(8), AuxiliaryChannel::undefined);
    EXPECT_EQ(channelForIndexOrUndefined(-3), AuxiliaryChannel::undefined);
    EXPECT_EQ(channelForIndexOrUndefined(2), AuxiliaryChannel::wf3);

    // The database holds the raw value, not the index: 5 is wf5, not wf6. Code 0 has no case and
    // gives undefined, which is the last case in the list rather than the first.
    EXPECT_EQ(Support::DatabaseValue<AuxiliaryChannel>::fromDatabase(0), AuxiliaryChannel::undefined);
    EXPECT_EQ(Support::DatabaseValue<AuxiliaryChannel>::fromDatabase(5), AuxiliaryChannel::wf5);
    EXPECT_THROW(Support::JSONDecoder().decode<AuxiliaryChannel>(std::string_view("0")), Support::DecodingError);
    EXPECT_EQ(Support::JSONEncoder().encode(AuxiliaryChannel::undefined), "999");
}

TEST(AuxiliaryChannel, FromText) {
    // The whole text must be one integer that is a raw value. A leading plus is allowed, but a
    // space, a decimal part or a lone sign is not. 9 parses but has no channel, and the
    // twenty-digit number is too large for 64 bits.
    const std::pair<std::string_view, std::optional<AuxiliaryChannel>> cases[] = {
        {"3", AuxiliaryChannel::wf3}, {"+3", AuxiliaryChannel::wf3}, {"999", AuxiliaryChannel::undefined},
        {"0", std::nullopt},          {"9", std::nullopt},           {"03.0", std::nullopt},
        {" 3", std::nullopt},         {"", std::nullopt},            {"+", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(auxiliaryChannelFromString(text), expected) << text;
}

TEST(AuxiliaryChannel, KeyCodesMatchOnTheirFirstCharacter) {
    // A key is the channel's raw value followed directly by the code, which is why undefined
    // starts with 999.
    EXPECT_EQ(channelKey(AuxiliaryChannel::wf3, ChannelKeyCode::PB), "3pB");
    EXPECT_EQ(channelKey(AuxiliaryChannel::undefined, ChannelKeyCode::YN), "999YN");
    struct Case {
        std::string_view text, code;
        std::optional<AuxiliaryChannel> expected;
    };
    // After the number only the first character of the code is compared, and its case matters: 3Yx
    // passes for YN, while 3yn does not. 12YN fails because no channel has raw value 12, and YN
    // because it has no number. Codes that share a first character could not be told apart.
    const Case cases[] = {
        {"999YN", ChannelKeyCode::YN, AuxiliaryChannel::undefined},
        {"12YN", ChannelKeyCode::YN, std::nullopt},
        {"YN", ChannelKeyCode::YN, std::nullopt},
        {"3yn", ChannelKeyCode::YN, std::nullopt},
        {"3Yx", ChannelKeyCode::YN, AuxiliaryChannel::wf3},
        {"3TT", ChannelKeyCode::TT, AuxiliaryChannel::wf3},
        {"3RT", ChannelKeyCode::TT, std::nullopt},
        {"3fS", ChannelKeyCode::FS, AuxiliaryChannel::wf3},
        {"3FS", ChannelKeyCode::FS, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(auxiliaryChannel(c.text, c.code), c.expected) << c.text;
    // Every channel with every code must survive being written and read, so a new code or channel
    // is covered without a new row.
    for (auto channel : Support::allCases<AuxiliaryChannel>())
        for (auto code : ChannelKeyCode::all) EXPECT_EQ(auxiliaryChannel(channelKey(channel, code), code), channel);
}

TEST(AuxiliaryChannel, RandomIsNeverUndefined) {
    std::set<AuxiliaryChannel> seen;
    // If the eight numbered channels are drawn evenly, the chance that 400 draws miss one is about
    // 8 * (7/8)^400, far below one in a billion, so the exact count of eight is a stable check.
    for (int i = 0; i < 400; ++i) seen.insert(randomAuxiliaryChannel());
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_FALSE(seen.contains(AuxiliaryChannel::undefined));
}

TEST(Gain, TextsCodingAndAvailableStages) {
    EXPECT_EQ(description(Gain::gain3), "Stage 3");
    EXPECT_EQ(description(Gain::hdr), "High Dynamic Range");
    EXPECT_EQ(Support::JSONEncoder().encode(Gain::hdr), "9");
    // Raw value 0 has no gain, and JSON decoding gives no fallback for it.
    EXPECT_THROW(Support::JSONDecoder().decode<Gain>(std::string_view("0")), Support::DecodingError);
    // A single stage offers no choice and gives an empty list, not a list of one.
    EXPECT_TRUE(availableGains(1).empty());
    EXPECT_EQ(availableGains(2), (std::vector<Gain>{Gain::gain1, Gain::gain2}));
    EXPECT_EQ(availableGains(8).size(), 8u);
    EXPECT_EQ(availableGains(8).back(), Gain::gain8);
    // The list stops at nine entries however many stages are asked for; 8 still ends at gain8.
    EXPECT_EQ(availableGains(12).size(), 9u);
}
