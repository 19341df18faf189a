/*
 * Runs the readers that turn XML definition files into dictionaries of item types, state tables,
 * converters and derived items. A test writes small files into the fixture's directory, hands that
 * directory to a reader and looks the results up by key. The inputs centre on collisions,
 * malformed numbers and absent files, because these decide which definition survives. A missing
 * file just contributes nothing, while a file that exists but cannot be read raises an error.
 */
#include "DefinitionDirectoryFixture.hpp"

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/decoding/PacketItemConfig.hpp"
#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"

using namespace PacketDecoder;
using Shardmill::InstrumentType;

class DefinitionReaders : public DefinitionDirectoryFixture {
protected:
    // The four files collide on purpose: "shared" is in the instrument's file and in the defaults,
    // and MODE is defined twice in the states file. Tests that remove a file count on these
    // overlaps.
    void writeTavoTypes() {
        write("tavo_types", R"(<typeDN name="U8" size="8" dict="onoff"/><typeDN name="U16" size="16"/>
            <typeDN name="shared" size="4"/><typeDN name="bad" size=" 8"/><typeDN size="8"/>
            <typeDN name="hex" size="0x10"/><typeDN name="emptyDict" size="+8" dict=""/>)");
        // The dict attribute must not reach the type here: V12 is expected with its eu name and no
        // state table.
        write("tavo_conv", R"(<typeEU name="V12" size="12" eu="volts" dict="ignored"/>)");
        write("states", R"(<typeState name="MODE" size="2" dict="modes"/><typeState name="MODE" size="3" dict="modes2"/>)");
        write("default_types", R"(<typeDN name="shared" size="32"/>)");
    }
};

TEST_F(DefinitionReaders, ItemTypesFromTheFourFiles) {
    writeTavoTypes();
    const auto types = PacketItemTypeReader::extractTypes(InstrumentType::tavo, directory);
    EXPECT_EQ(types.at("U8"), (PacketItemType{"U8", 8, "onoff", std::nullopt}));
    EXPECT_EQ(types.at("V12"), (PacketItemType{"V12", 12, std::nullopt, "volts"}));
    EXPECT_EQ(types.at("MODE").size, 3);          // the later definition wins
    EXPECT_EQ(types.at("shared").size, 32);       // defaults replace instrument types
    EXPECT_EQ(types.at("emptyDict").states, ""); // an empty dict names the empty table
    // An absent dict gives no table name at all, which differs from the empty name above.
    EXPECT_FALSE(types.at("U16").states);
    // Sizes are plain decimal. A leading blank or a 0x prefix drops the whole type, while the "+8"
    // of emptyDict is accepted.
    EXPECT_FALSE(types.contains("bad"));
    EXPECT_FALSE(types.contains("hex"));
}

TEST_F(DefinitionReaders, MissingTypeFilesLoseOnlyTheirOwnTypes) {
    writeTavoTypes();
    std::filesystem::remove(directory / "tavo_conv.xml");
    std::filesystem::remove(directory / "default_types.xml");
    const auto types = PacketItemTypeReader::extractTypes(InstrumentType::tavo, directory);
    EXPECT_FALSE(types.contains("V12"));
    // With the defaults gone nothing replaces the instrument's own entry, so 4 shows where the
    // test above gets 32.
    EXPECT_EQ(types.at("shared").size, 4);
    EXPECT_TRUE(types.contains("MODE"));
    // The states file still defines MODE at this point, yet this instrument gets nothing, so that
    // file does not serve every instrument.
    EXPECT_TRUE(PacketItemTypeReader::extractTypes(InstrumentType::qor, directory).empty());
    EXPECT_TRUE(PacketItemTypeReader::extractTypes(InstrumentType::tavo, std::nullopt).empty());
}

TEST_F(DefinitionReaders, UnreadableFileIsAnExtractionError) {
    // The bytes 0xff and 0xfe never occur in UTF-8, so the file is present but is not readable
    // text.
    writeRaw("tavo_types", "<hydraDef>\xff\xfe</hydraDef>");
    try {
        PacketItemTypeReader::extractTypes(InstrumentType::tavo, directory);
        FAIL() << "expected an error";
    } catch (const PacketDecoderError& error) {
        EXPECT_EQ(error.errorCase(), PacketDecoderError::Case::extractionError);
        EXPECT_NE(error.text().find("Failed to read content of XML "), std::string::npos);
        EXPECT_NE(error.text().find("tavo_types.xml"), std::string::npos);
    }
    // 0xc3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it, so the state reader has to
    // fail as well.
    writeRaw("states", "\xc3\x28");
    EXPECT_THROW(PacketItemState::extractStates({"states"}, directory), PacketDecoderError);
}

TEST_F(DefinitionReaders, StateTablesMergeWholeTables) {
    write("states", R"(<dictionary name="onoff"><pair key="0" str="OFF"/><pair key="1" str="ON"/></dictionary>
        <dictionary name="codes"><pair key="0x10" str="first"/><pair key="16" str="second"/>
          <pair key="-1" str="minus"/><pair key=" 2" str="x"/><pair key="0X3" str="y"/><pair key="4"/></dictionary>
        <dictionary name="empty"><pair key="1.5" str="z"/></dictionary><dictionary><pair key="1" str="n"/></dictionary>)");
    // This table replaces the earlier "onoff" as a whole instead of adding to it: keys 0 and 1 are
    // gone afterwards and 2 remains.
    write("tavo_dicts", R"(<dictionary name="onoff"><pair key="2" str="AUTO"/></dictionary>)");
    const auto states = PacketItemState::extractStates({"states", "tavo_dicts", "tavo_dicts_logs"}, directory);
    EXPECT_EQ(states.at("onoff").pairs, (std::map<int64_t, std::string>{{2, "AUTO"}}));
    // "0x10" and "16" are the same key, 16, and the later text wins. A blank before the number, an
    // upper-case 0X or a missing str drops that pair alone.
    EXPECT_EQ(states.at("codes").pairs, (std::map<int64_t, std::string>{{-1, "minus"}, {16, "second"}}));
    // A table whose pairs are all dropped still exists, with no pairs in it.
    EXPECT_TRUE(states.at("empty").pairs.empty());
    // The three are onoff, codes and empty. The dictionary without a name is left out, and the
    // absent third file causes no error.
    EXPECT_EQ(states.size(), 3u);
}

TEST_F(DefinitionReaders, ConvertersPolynomialAndSegmented) {
    // "seg" stands before the polynomials "low" and "high" that it names, so pieces have to be
    // resolved after the polynomials are read, not in document order.
    write("tavo_conv", R"(
        <euPoly name="quad"><coeff index="2" value="1"/><coeff index="1" value="2"/><coeff index="0" value="3"/></euPoly>
        <euPoly name="skip"><coeff index="a" value="9"/><coeff index="0" value="5"/><coeff index="1" value=" 1"/><coeff index="1" value="2"/></euPoly>
        <euPoly name="none"/>
        <euSegmented name="seg"><segment eu="low" low="0" high="100"/><segment eu="high" low="101" high="4095"/></euSegmented>
        <euPoly name="low"><coeff index="0" value="0"/><coeff index="1" value="1"/></euPoly>
        <euPoly name="high"><coeff index="0" value="1000"/></euPoly>
        <euSegmented name="again"><segment eu="low" low="0" high="10"/></euSegmented>
        <euPoly name="dup"/><euSegmented name="dup"><segment eu="quad" low="0" high="1"/></euSegmented>
        <euPoly name="one"><coeff index="0" value="1"/></euPoly><euPoly name="two"><coeff index="0" value="2"/></euPoly>
        <euSegmented name="overlap"><segment eu="one" low="0" high="10"/><segment eu="two" low="5" high="20"/></euSegmented>)");
    const auto converters = PacketItemConverter::extractConverters({"tavo_conv"}, directory);
    // The index "a" and the value " 1" are unreadable and lose their coefficients, which leaves 5
    // + 2x: 0 gives 5 and 3 gives 11.
    EXPECT_EQ(converters.at("skip").convert(0), 5.0);
    EXPECT_EQ(converters.at("skip").convert(3), 11.0);
    // A polynomial without coefficients converts whatever comes in to zero.
    EXPECT_EQ(converters.at("none").convert(1234), 0.0);
    const auto& seg = converters.at("seg");
    // Both bounds of a segment belong to it: 100 still goes through "low", which returns its
    // input, and 101 is the first value of "high", a constant 1000.
    EXPECT_EQ(seg.convert(100), 100.0);
    EXPECT_EQ(seg.convert(101), 1000.0);
    // One value just above the last segment and one just below the first: neither is clamped, and
    // the error names the value and the converter.
    for (int64_t dn : {4096, -1}) {
        try {
            seg.convert(dn);
            FAIL();
        } catch (const PacketDecoderError& error) {
            EXPECT_EQ(error.text(), "DN: " + std::to_string(dn) + " is outside of seg's range");
        }
    }
    // Where pieces overlap, the first piece in the document's order converts.
    const auto& overlap = converters.at("overlap");
    EXPECT_EQ(overlap.convert(7), 1.0);
    EXPECT_EQ(overlap.convert(15), 2.0);
    // Pieces take their polynomial out of the dictionary; a second taker finds nothing.
    EXPECT_FALSE(converters.contains("low"));
    EXPECT_FALSE(converters.contains("again"));
    // The segmented "dup" took "quad" and replaced the polynomial "dup".
    EXPECT_EQ(converters.at("dup").convert(1), 3.0 + 2.0 + 1.0);
    EXPECT_FALSE(converters.contains("quad"));
}

TEST_F(DefinitionReaders, DerivedItemsKeyedByFact) {
    write("HK_config", R"(<itemDerived name="A" fact1="k1"/><itemDerived name="B" fact1="k1"/>
        <itemDerived name="C" fact1="k2" scale="5"/><itemDerived fact1="k3"/>)");
    const auto configs = PacketItemConfig::extractConfigs({"HK_config"}, directory);
    // A and B share the fact k1, and the later one stays.
    EXPECT_EQ(configs.at("k1").shortName, "B");
    // The scale attribute in the file has no effect on the result, which stays at 1.0.
    EXPECT_EQ(configs.at("k2").scale, 1.0);
    // An entry without a name is dropped even though its fact could serve as a key.
    EXPECT_FALSE(configs.contains("k3"));
    EXPECT_TRUE(PacketItemConfig::extractConfigs({"missing"}, directory).empty());
}
