/*
 * Pins the message of each error case, the order and keys of the case table, and the way caught
 * errors of other types are turned into a ShardmillError. The message is built from a fixed text,
 * the instrument name and the payload, as far as the case shows them. The table is the link
 * between the parts: names, payload keys and the number of cases are all read from it, so a new
 * case needs a table entry and a row in the text test.
 */
#include <gtest/gtest.h>

#include <set>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/framing/SFDUError.hpp"
#include "Support/core/concurrency/CancellationError.hpp"

using Shardmill::InstrumentType;
using Shardmill::ShardmillError;
using Case = ShardmillError::Case;

TEST(ShardmillError, TextsJoinTheirPiecesExactly) {
    struct TextCase {
        ShardmillError error;
        const char* text;
    };
    const TextCase cases[] = {
        {ShardmillError::wrongPacketSyncPattern("Hardware"), "Wrong Hardware packet sync pattern"},
        {ShardmillError::wrongPacketCRC("Autonomy"), "Wrong Autonomy packet CRC"},
        {ShardmillError::wrongPacketMetadata(), "Wrong packet metadata"},
        {ShardmillError::wrongDataType(InstrumentType::tavo, "Packets must be of TavoEventPacket type"),
         "Wrong TAVO Science Data Type Packets must be of TavoEventPacket type"},
        {ShardmillError::wrongDataContent(InstrumentType::ruma, "x"), "Wrong RUMA Science Data Content x"},
        {ShardmillError::unsupportedFSW(InstrumentType::tavo, "5"), "Unsupported TAVO FSW version 5"},
        {ShardmillError::notAvailableForFSW("3"), "Not supported for this FSW version: 3"},
        {ShardmillError::incompletePacket(), "Incomplete instrument package"},
        {ShardmillError::undefinedPacketAPID("Tavo packet APID 1421 is undefined!"),
         "Undefined packet APID: Tavo packet APID 1421 is undefined!"},
        {ShardmillError::unsupportedFeature(InstrumentType::qor, "rice"), "QOR does not support feature rice"},
        {ShardmillError::unknownInstrument(), "The instrument the event is referring to is unknown"},
        {ShardmillError::missingEventHeader(InstrumentType::ruma), "Missing RUMA Event Header"},
        {ShardmillError::missingEventPacket(InstrumentType::tavo, "7"), "Missing TAVO Event Data Packet: 7"},
        {ShardmillError::missingEventDataChunk(InstrumentType::tavo, "2"), "Missing TAVO Event Data Chunk: 2"},
        {ShardmillError::missingEventMetaData(), "Missing event metadata"},
        {ShardmillError::wrongEventDataLength(InstrumentType::ruma), "Wrong RUMA event data length"},
        {ShardmillError::wrongEventNumber(InstrumentType::hek, "12"), "Wrong HEK Event Nymber: 12"},
        {ShardmillError::fragmentMergingError("f"), "Event data fragment merging error: f"},
        {ShardmillError::missingCatalogPacket("c"), "Missing Catalog Packet: c"},
        {ShardmillError::invalidCatalogHeader("h"), "Invalid Catalog Header: h"},
        {ShardmillError::riceDecodingError("r"), "Rice decoding failed: r"},
        {ShardmillError::invalidEventContent(), "Invalid event data container"},
        {ShardmillError::incompleteEvent(), "Insufficient packet data to complete event"},
        {ShardmillError::isAlreadyRunning(), "The extractor method must only be called once!"},
        {ShardmillError::invalidURL(), "Invalid packet data URL"},
        {ShardmillError::invalidStream(), "Invalid packet data stream"},
        {ShardmillError::streamError(), "A stream error occured"},
        {ShardmillError::extractionError("e"), "Failed to extract data from resource: e"},
        {ShardmillError::urlResourceError("u"), "Failed to access URL resource: u"},
        {ShardmillError::packetXMLError("p"), "Packet XML error: p"},
        {ShardmillError::didNotFoundStartPackage("[sciData, hw]"), "Did not found start package [sciData, hw]"},
        {ShardmillError::didNotFoundBDSEmulatorHeader(), "Did not found BDS Emulator header"},
        {ShardmillError::unknownError("boom"), "Unknown error: boom"},
        {ShardmillError::adpWrongMetaDataLength("have: 3, should be 9"), "Wrong ADP metadata length"},
        {ShardmillError::adpDecodingError("bad json"), "ADP decoding error"},
        {ShardmillError::cancellationError(), "Cancellation"},
    };
    // Collects the distinct cases met in the rows, so that the size check after the loop can tell
    // whether one was left out.
    std::set<Case> seen;
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(c.error.what()), c.text);
        // The name an error reports must be the one in the table, since the table name is also the
        // key of the coded form.
        EXPECT_EQ(c.error.caseName(), ShardmillError::info(c.error.errorCase()).name);
        seen.insert(c.error.errorCase());
    }
    // A set counts a case once however many rows use it, so a second row for one case cannot hide
    // a case that has no row.
    EXPECT_EQ(seen.size(), ShardmillError::caseCount);
    // The payload of the ADP cases is kept although their text does not show it.
    EXPECT_EQ(ShardmillError::adpWrongMetaDataLength("have: 3").text(), "have: 3");
    // An unknown instrument is still printed by name, so the sentence keeps its subject.
    EXPECT_EQ(std::string(ShardmillError::unsupportedFeature(InstrumentType::unknown, "x").what()),
              "Unknown does not support feature x");
}

// The number of a case equals its index in the table. A case inserted in the enum but appended to
// the table would shift the entries in between and fail here.
TEST(ShardmillError, CaseTableIsInDeclarationOrder) {
    const auto& table = ShardmillError::cases();
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(table[i].errorCase), i);
    // Lookup by name is case-sensitive: a capital first letter finds nothing.
    EXPECT_EQ(ShardmillError::caseNamed("wrongDataType"), Case::wrongDataType);
    EXPECT_FALSE(ShardmillError::caseNamed("WrongDataType"));
    // The key under which the text is coded depends on the case: "name" for the CRC case, "_1"
    // where an instrument already takes "_0".
    EXPECT_EQ(ShardmillError::info(Case::wrongPacketCRC).textKey, "name");
    EXPECT_EQ(ShardmillError::info(Case::wrongEventNumber).textKey, "_1");
}

TEST(ShardmillError, MappingOfCaughtErrors) {
    // An error that already is a ShardmillError keeps its case and payload; it is not wrapped as
    // an unknown error.
    const auto same = ShardmillError::from(std::make_exception_ptr(ShardmillError::wrongPacketCRC("Hardware")));
    EXPECT_EQ(same.errorCase(), Case::wrongPacketCRC);
    EXPECT_EQ(same.text(), "Hardware");

    const auto framing = ShardmillError::from(
        std::make_exception_ptr(Shardmill::SFDUError(Shardmill::SFDUError::Case::incompleteCHDO, "secondary")));
    // A framing error loses its type but not its detail: the text holds its case name with the
    // payload quoted in parentheses, or the name alone when it has no payload. The second check
    // passes the error object itself instead of an exception pointer.
    EXPECT_EQ(framing.errorCase(), Case::unknownError);
    EXPECT_EQ(std::string(framing.what()), "Unknown error: incompleteCHDO(\"secondary\")");
    EXPECT_EQ(std::string(ShardmillError::from(Shardmill::SFDUError(Shardmill::SFDUError::Case::damagedPrimaryLabel))
                              .what()),
              "Unknown error: damagedPrimaryLabel");

    // A cancellation thrown by any module stays a cancellation.
    const auto cancelled = ShardmillError::from(std::make_exception_ptr(Support::CancellationError()));
    EXPECT_EQ(cancelled.errorCase(), Case::cancellationError);
    EXPECT_EQ(std::string(cancelled.what()), "Cancellation");

    // For other standard exceptions the message after the prefix is that of what().
    const auto other = ShardmillError::from(std::make_exception_ptr(std::runtime_error("disk gone")));
    EXPECT_EQ(std::string(other.what()), "Unknown error: disk gone");
    // A thrown int has no what() to read, yet it must end as an unknown error and not escape from
    // the mapping.
    EXPECT_EQ(ShardmillError::from(std::make_exception_ptr(42)).errorCase(), Case::unknownError);
}
