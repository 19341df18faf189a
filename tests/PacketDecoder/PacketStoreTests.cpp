#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PacketDecoder/ContentDictionary.hpp"
#include "PacketDecoder/PacketStore.hpp"
#include "Shardmill/QorFSW.hpp"
#include "Shardmill/RumaFSW.hpp"

using namespace PacketDecoder;
using Shardmill::InstrumentType;
using Case = PacketDecoderError::Case;

namespace {
const std::filesystem::path shippedResources = std::filesystem::path(CORVALE_SOURCE_DIR) / "resources";

struct ShippedResources : ::testing::Test {
    void SetUp() override { setenv("CORVALE_RESOURCES", shippedResources.c_str(), 1); }
    void TearDown() override { unsetenv("CORVALE_RESOURCES"); }
};

template <typename Operation>
PacketDecoderError errorOf(Operation operation) {
    try {
        operation();
    } catch (const PacketDecoderError& error) {
        return error;
    }
    ADD_FAILURE() << "expected an error";
    return PacketDecoderError(Case::unknownError);
}
} // namespace

TEST_F(ShippedResources, InstrumentsWithoutDefinitionsAreRefusedFirst) {
    const auto qor = errorOf([] { PacketStore::commandDictionary(InstrumentType::qor, Shardmill::RumaFSW::version9); });
    EXPECT_EQ(qor.errorCase(), Case::unsupportedFeature);
    EXPECT_EQ(qor.instrument(), InstrumentType::qor);
    EXPECT_EQ(qor.text(), "Command Dictionary");
    EXPECT_EQ(errorOf([] { PacketStore::statesDictionary(InstrumentType::hek); }).text(),
              "Packet Item States Dictionary");
    EXPECT_EQ(errorOf([] { PacketStore::typesDictionary(InstrumentType::unknown); }).errorCase(),
              Case::unknownInstrument);
}

TEST_F(ShippedResources, ShippedRumaDefinitionsLoad) {
    const auto types = PacketStore::typesDictionary(InstrumentType::ruma, Shardmill::RumaFSW::version9);
    EXPECT_EQ(types.at("ADC12").size, 16);
    EXPECT_EQ(types.at("EVTID").states, "EVENT_IDS");
    const auto states = PacketStore::statesDictionary(InstrumentType::ruma);
    EXPECT_EQ(states.at("EVENT_IDS").pairs.at(1), "EXEC_CMD");
    const auto converters = PacketStore::converterDictionary(InstrumentType::ruma);
    EXPECT_NEAR(converters.at("BOARD_TEMPERATURE").convert(1000), -30.0, 1e-12);
    EXPECT_FALSE(PacketStore::configDictionary(InstrumentType::ruma).empty());
    const auto commands = PacketStore::commandDictionary(InstrumentType::ruma, Shardmill::RumaFSW::version9);
    EXPECT_EQ(commands.at(0x0110)->alias, "SM");
}

TEST_F(ShippedResources, MissingResourcesAreErrorsNotCrashes) {
    setenv("CORVALE_RESOURCES", "/nonexistent/corvale", 1);
    const auto missing = errorOf([] { PacketStore::typesDictionary(InstrumentType::tavo); });
    EXPECT_EQ(missing.errorCase(), Case::urlResourceError);
    EXPECT_EQ(missing.text(), "unable to find bundle named PacketDecoder_PacketDecoder");
}

TEST_F(ShippedResources, EveryShippedFileIsValidXML) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shippedResources / "PacketDecoder")) {
        if (entry.path().extension() != ".xml") continue;
        ++files;
        const std::string command = "xmllint --noout '" + entry.path().string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << entry.path();
    }
    EXPECT_GE(files, 5u * 14u);
}

TEST_F(ShippedResources, RumaContentDictionaryCoversEveryPacketType) {
    const auto dictionary = rumaContentDictionary();
    EXPECT_EQ(dictionary.entries.size(), 14u);
    EXPECT_TRUE(dictionary.find(Shardmill::RumaPacketType::undefined)->empty());
    EXPECT_TRUE(dictionary.find(Shardmill::RumaPacketType::sciData)->empty());
    const auto& housekeeping = *dictionary.find(Shardmill::RumaPacketType::analogHK);
    const auto* channel = PacketItem::first("FPGATEMP", housekeeping);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->size, 16);
    for (auto type : Shardmill::RumaPacketTypes::allTypes()) {
        if (!frameBinding(type)) continue;
        EXPECT_FALSE(dictionary.find(type)->empty()) << Shardmill::shortName(type);
    }
    // Trailer items are not part of the frame.
    EXPECT_EQ(PacketItem::first("RUMA_SYNC", housekeeping), nullptr);
}
