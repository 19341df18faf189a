/*
 * Loads the shipped definition resources through the packet store and checks that they agree with
 * the code that reads them. The fixture points an environment variable at the source tree's
 * resources, which the store uses to find its definitions. The tests go from single tables of
 * types, states, converters and commands to whole content dictionaries, and end by decoding a
 * packet with them. Refusals and missing resources are checked through the error they throw.
 * Because the environment is shared by the whole process, these tests must not run in parallel
 * threads.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PacketDecoder/definitions/ContentDictionary.hpp"
#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Shardmill/qor/QorFSW.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"

using namespace PacketDecoder;
using Shardmill::InstrumentType;
using Case = PacketDecoderError::Case;

namespace {
const std::filesystem::path shippedResources = std::filesystem::path(CORVALE_SOURCE_DIR) / "resources";

struct ShippedResources : ::testing::Test {
    // The final 1 makes setenv replace a value already present, so the tests do not depend on the
    // caller's environment.
    void SetUp() override { setenv("CORVALE_RESOURCES", shippedResources.c_str(), 1); }
    void TearDown() override { unsetenv("CORVALE_RESOURCES"); }
};

// Returns a copy of the error the operation throws. If nothing is thrown, the failure is recorded
// without ending the test, and unknownError stands in so that the caller's checks can go on.
// Exceptions of other types pass through.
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

// The qor request also carries a Ruma version, which does not belong to it. The error must still
// name the unsupported feature, so the instrument has to be checked before the version.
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

// The tables refer to each other by name: type EVTID names the state table EVENT_IDS, which must
// exist and map 1 to EXEC_CMD. Renaming a table therefore means changing the types that use it
// too.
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
    // This replaces the path set by SetUp, so the check holds only if the store follows the
    // variable's value at the time of the call. TearDown clears it afterwards.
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
        // The quotes keep a path with spaces in one piece. Parser messages are discarded, so a
        // failure shows only the path; it also fails when xmllint is not installed, since the
        // shell then returns a nonzero status.
        const std::string command = "xmllint --noout '" + entry.path().string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << entry.path();
    }
    // A minimum of 70 keeps the test from passing when the walk finds few files or none.
    EXPECT_GE(files, 5u * 14u);
}

TEST_F(ShippedResources, RumaContentDictionaryCoversEveryPacketType) {
    const auto dictionary = rumaContentDictionary();
    EXPECT_EQ(dictionary.entries.size(), 14u);
    // Types without a frame still have an entry, with an empty list. A caller can thus tell "known
    // but without items" from a null result of find.
    EXPECT_TRUE(dictionary.find(Shardmill::RumaPacketType::undefined)->empty());
    EXPECT_TRUE(dictionary.find(Shardmill::RumaPacketType::sciData)->empty());
    const auto& housekeeping = *dictionary.find(Shardmill::RumaPacketType::analogHK);
    const auto* channel = PacketItem::first("FPGATEMP", housekeeping);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->size, 16);
    for (auto type : Shardmill::RumaPacketTypes::allTypes()) {
        // Only types bound to a frame must have items; the others may be empty, as the two checked
        // above are.
        if (!frameBinding(type)) continue;
        EXPECT_FALSE(dictionary.find(type)->empty()) << Shardmill::shortName(type);
    }
    // Trailer items are not part of the frame.
    EXPECT_EQ(PacketItem::first("RUMA_SYNC", housekeeping), nullptr);
}

TEST_F(ShippedResources, TavoContentDictionaryByVersion) {
    using Shardmill::TavoFSW;
    using Shardmill::TavoPacketType;
    // With no version given, the newest definitions are used.
    const auto newest = PacketStore::contentDictionary(InstrumentType::tavo);
    EXPECT_EQ(newest.entries.size(), 17u);
    const auto* status = newest.find(TavoPacketType::status);
    ASSERT_TRUE(status);
    for (const char* name : {"acptCnt", "execCnt", "rjctCnt", "cmdSeq1", "cmdOp3", "PROCBDTEMP", "LVPSN2V5VOLT"})
        EXPECT_TRUE(PacketItem::first(name, *status)) << name;
    const auto* catalog = newest.find(TavoPacketType::sciCatalog);
    ASSERT_TRUE(catalog);
    // The frame starts after 48 bytes, so its first item sits at bit 384: positions count from the
    // start of the data handed to extract, not from the frame.
    EXPECT_EQ(PacketItem::first("CATHDRAID", *catalog)->bitPosition, 48 * 8); // after the chunk header
    // The category counts are one item with 32 elements, not 32 separate items.
    EXPECT_EQ(PacketItem::first("CATHDRCATEGORYCNT", *catalog)->numberOfElements, 32);
    const auto* messages = newest.find(TavoPacketType::evtmsg);
    for (const char* name : {"ELID", "ELSEC", "ELSSEC", "EL1PARAM", "EL4PARAM"})
        EXPECT_TRUE(PacketItem::first(name, *messages)) << name;

    // The catalog frame follows the version: none before 6, the FSW 8 frame for 6 and 7.
    EXPECT_TRUE(PacketStore::contentDictionary(InstrumentType::tavo, TavoFSW::version5)
                    .find(TavoPacketType::sciCatalog)->empty());
    // Versions 6 and 7 use another entry point than version 8, yet version 6 must give the same
    // items as the newest. The dictionary is a temporary, so what find returns is used within this
    // one expression.
    EXPECT_EQ(*PacketStore::contentDictionary(InstrumentType::tavo, TavoFSW::version6).find(TavoPacketType::sciCatalog),
              *catalog);
    EXPECT_EQ(frameBinding(TavoPacketType::sciCatalog, TavoFSW::version7)->second,
              TavoXMLEntryPoint::catalogHeaderFSW8EntryPoint);
    EXPECT_EQ(frameBinding(TavoPacketType::sciCatalog, TavoFSW::version8)->second,
              TavoXMLEntryPoint::catalogHeaderEntryPoint);

    // A version belonging to another instrument is refused, not read as the version with the same
    // number.
    const auto wrong = errorOf([] { PacketStore::contentDictionary(InstrumentType::tavo, Shardmill::RumaFSW::version9); });
    EXPECT_EQ(wrong.text(), "Wrong InstrumentFSW for TAVO instruments");
    const auto wrongRuma = errorOf([] { PacketStore::contentDictionary(InstrumentType::ruma, TavoFSW::version9); });
    EXPECT_EQ(wrongRuma.text(), "Wrong InstrumentFSW for RUMA instruments");
}

TEST_F(ShippedResources, ShippedStatusPacketDecodes) {
    // A status payload whose FPGA temperature count is 1000 decodes to the
    // channel's engineering value through the shipped definitions.
    const auto dictionary = PacketStore::contentDictionary(InstrumentType::tavo);
    const auto types = PacketStore::typesDictionary(InstrumentType::tavo);
    const auto states = PacketStore::statesDictionary(InstrumentType::tavo);
    const auto converters = PacketStore::converterDictionary(InstrumentType::tavo);
    const auto& items = *dictionary.find(Shardmill::TavoPacketType::status);
    const auto* fpga = PacketItem::first("FPGATEMP", items);
    // The buffer reaches eight bytes past the start of the last item's byte, so an item starting
    // at byte 100 gives 108 bytes. This relies on the last item in the list having the highest
    // position.
    std::vector<uint8_t> data(size_t(items.back().bitPosition / 8 + 8), 0);
    // The count is stored high byte first: 0x03E8 is 1000. The position is taken from the
    // definitions, so the test still holds if the channel moves to another whole byte.
    data[size_t(fpga->bitPosition / 8)] = 0x03;
    data[size_t(fpga->bitPosition / 8 + 1)] = 0xE8;
    data[1] = 3; // MODE: SCIENCE
    const auto temperature = fpga->extract(data, types, states, converters);
    EXPECT_NEAR(*temperature.physicalValue, 212.93, 1e-9);
    EXPECT_EQ(temperature.description().substr(0, 10), "FPGATEMP: ");
    EXPECT_EQ(PacketItem::first("MODE", items)->extract(data, types, states, converters).state, "SCIENCE");
}
