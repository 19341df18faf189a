/*
 * Reads frame definitions from XML and checks the flat list of items that comes out, with its
 * positions and its errors. A frame's entries are laid out one after another, and frames it refers
 * to are expanded in place at the current bit. The tests go through the lookup by instrument, file
 * and frame name, or through the one by enum cases, which first checks that the entry point
 * belongs to the file. Type sizes come from a small table in the fixture.
 */
#include "DefinitionDirectoryFixture.hpp"

#include "PacketDecoder/decoding/FrameLookup.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"

using namespace PacketDecoder;
using Shardmill::InstrumentType;
using Case = PacketDecoderError::Case;

class FrameDefinitions : public DefinitionDirectoryFixture {
protected:
    PacketItems read(const std::string& frame) {
        return FrameLookup::packetItems(InstrumentType::ruma, "frames", frame, directory, types);
    }
    // Hands back the error so that a test can look at its text or case. If nothing is thrown, the
    // failure is recorded here and an unknown error returned, since the caller needs a value.
    PacketDecoderError failure(const std::string& frame) {
        try {
            read(frame);
        } catch (const PacketDecoderError& error) {
            return error;
        }
        ADD_FAILURE() << "expected an error for " << frame;
        return PacketDecoderError(Case::unknownError);
    }
    PacketItemTypes types{{"U8", {"U8", 8, {}, {}}}, {"U16", {"U16", 16, {}, {}}}, {"U32", {"U32", 32, {}, {}}}};
};

TEST_F(FrameDefinitions, PositionsArraysAndReferences) {
    write("frames", R"(
      <frameDef name="inner"><field><itemDef name="I1" type="U16"/></field></frameDef>
      <frameDef name="main">
        <field><itemDef name="A" type="U8"><alias value="alpha"/><description text=""/><units>V</units></itemDef>
               <itemDef name="B" type="U16" num="4"/><frameCopy name="inner"/></field>
        <field><item name="inner"/><itemDef name="RUMA_SYNC" type="missing"/><itemDef name="xRUMA_CRCx" type="U8"/>
               <ItemDef name="case" type="U8"/><item/><itemDef type="U8"/>
               <itemDef name="C" type="U32" num="+3"/><itemDef name="D" type="U8" num="0"/>
               <itemDef name="E" type="U8" num="3.5"><alias value="a"/><alias value="b"/></itemDef>
               <itemDef name="F" type="U8" num=" 2"><alias value=""/></itemDef></field>
      </frameDef>
      <frameDef name="main"><field><itemDef name="second" type="U8"/></field></frameDef>)");
    // Of the two frames named "main" the first is used, as the item "second" does not appear.
    const auto items = read("main");
    std::vector<std::tuple<std::string, int64_t, int64_t>> layout;
    for (const auto& item : items) layout.emplace_back(item.name, item.bitPosition, item.numberOfElements);
    // B starts after the 8 bits of A and takes 4 * 16, so the inner frame lands at 72 and its
    // second use at 88. The sync and CRC items, the unnamed entries and the wrongly cased ItemDef
    // take no room, and C follows at 104. Its 3 * 32 bits lead to 200, where D with zero elements
    // adds nothing. The counts "3.5" and " 2" are unreadable and become 1.
    EXPECT_EQ(layout, (std::vector<std::tuple<std::string, int64_t, int64_t>>{
                          {"A", 0, 1}, {"B", 8, 4}, {"I1", 72, 1}, {"I1", 88, 1}, {"C", 104, 3},
                          {"D", 200, 0}, {"E", 200, 1}, {"F", 208, 1}}));
    EXPECT_EQ(items[0].alias, "alpha");
    // An empty description is kept as an empty text, unlike an empty alias.
    EXPECT_EQ(items[0].itemDescription, "");
    EXPECT_EQ(items[0].unit, "V");
    EXPECT_EQ(items[0].instrument, InstrumentType::ruma);
    EXPECT_FALSE(items[1].unit);
    EXPECT_FALSE(items[6].alias); // two aliases give none
    EXPECT_FALSE(items[7].alias); // an empty alias gives none
}

TEST_F(FrameDefinitions, Failures) {
    write("frames", R"(
      <frameDef name="badType"><field><itemDef name="X" type="nope"/></field></frameDef>
      <frameDef name="badInner"><field><frameCopy name="badType"/></field></frameDef>
      <frameDef name="dangling"><field><item name="absent"/></field></frameDef>
      <frameDef name="loop"><field><itemDef name="A" type="U8"/><frameCopy name="loop2"/></field></frameDef>
      <frameDef name="loop2"><field><item name="loop"/></field></frameDef>)");
    EXPECT_EQ(failure("badType").text(), "Undefined value type: nope");
    // An error inside a copied frame comes out unchanged, without naming the outer frame.
    EXPECT_EQ(failure("badInner").text(), "Undefined value type: nope");
    EXPECT_TRUE(failure("dangling").text().starts_with("XML Indexing error - "));
    EXPECT_TRUE(failure("absent").text().starts_with("XML Indexing error - "));
    // The two frames refer to each other, one by a copy and one by an item. This has to end in an
    // error instead of endless expansion.
    EXPECT_EQ(failure("loop").errorCase(), Case::packetXMLError);
}

TEST_F(FrameDefinitions, EntryPointsAreCheckedAgainstTheFixedLists) {
    try {
        // No file has been written, yet this throws, while a matching pair without a file gives an
        // empty list below. The membership check therefore comes before any reading.
        FrameLookup::packetItems(RumaXML::hwPackets, RumaXMLEntryPoint::swEntryPoint, directory, types);
        FAIL();
    } catch (const PacketDecoderError& error) {
        EXPECT_EQ(error.text(), "XML hwPackets does not contain entry point swEntryPoint");
    }
    // No directory, or no file: an empty list and no error.
    EXPECT_TRUE(FrameLookup::packetItems(RumaXML::hwPackets, RumaXMLEntryPoint::hwEntryPoint, std::nullopt, types).empty());
    EXPECT_TRUE(FrameLookup::packetItems(RumaXML::hwPackets, RumaXMLEntryPoint::hwEntryPoint, directory, types).empty());
}

TEST_F(FrameDefinitions, StopRequestCancels) {
    write("frames", R"(<frameDef name="main"><field><itemDef name="A" type="U8"/></field></frameDef>
                       <frameDef name="empty"/>)");
    std::stop_source stop;
    stop.request_stop();
    // A frame without content finishes although the stop was requested beforehand, so cancellation
    // takes effect only once there are entries to go through.
    EXPECT_TRUE(FrameLookup::packetItems(InstrumentType::ruma, "frames", "empty", directory, types, stop.get_token()).empty());
    try {
        FrameLookup::packetItems(InstrumentType::ruma, "frames", "main", directory, types, stop.get_token());
        FAIL();
    } catch (const PacketDecoderError& error) {
        EXPECT_EQ(error.errorCase(), Case::cancellationError);
    }
}
