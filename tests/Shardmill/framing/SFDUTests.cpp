/*
 * Checks how an SFDU record is read from a stream and how its borders are found in bytes or in a
 * file. A record is a label and an aggregation header, 24 bytes together, then four CHDOs, each a
 * 4-byte header with its data; the last one, the quaternary, holds the packet. The tests build
 * whole records, change one CHDO or cut the end off, and then look at the packet, the fields or
 * the error case. Damaged framing throws, while quaternary data that is not one packet just gives
 * none.
 */
#include <gtest/gtest.h>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/SFDU.hpp"
#include "Shardmill/framing/SFDUError.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"
#include "TelemetryWriter/SFDUWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using Shardmill::CCSDS;
using Shardmill::CHDO;
using Shardmill::SFDU;
using Shardmill::SFDUError;
using Support::InputStream;
using TelemetryWriter::CHDOSpec;
using TelemetryWriter::SFDURecordSpec;

namespace {

std::unique_ptr<InputStream> openMemory(std::vector<uint8_t> bytes) {
    auto stream = InputStream::memory(std::move(bytes));
    stream->open();
    return stream;
}

std::vector<uint8_t> packet(std::size_t dataSize = 12) {
    std::vector<uint8_t> data(dataSize, 0x5A);
    return TelemetryWriter::ccsdsPacket({.apid = 0x590, .sequenceCount = 3}, data);
}

// The error case of reading the record, or nothing when it reads.
std::optional<std::pair<SFDUError::Case, std::string>> failure(const std::vector<uint8_t>& record) {
    auto stream = openMemory(record);
    try {
        // A read that returns without a packet counts as no failure here: only a thrown SFDUError
        // gives a result.
        SFDU().read(*stream);
    } catch (const SFDUError& error) {
        return std::pair{error.errorCase(), error.chdoName()};
    }
    return std::nullopt;
}

} // namespace

TEST(SFDU, ReadsARecordWithItsFields) {
    const auto bytes = packet();
    SFDURecordSpec spec;
    spec.ertDays = 9001;
    spec.ertMsecs = 86399999;
    // The two bytes form the word 0x05C7 = 23 * 64 + 7, which comes back below as subsys_id 23 and
    // apid 7. This apid is a field of the record, apart from the packet's own 0x590.
    spec.tertiaryByte6 = 0x05;
    spec.tertiaryByte7 = 0xC7;
    spec.highLength = 1;
    spec.lowLength = 16;
    auto stream = openMemory(TelemetryWriter::sfduRecord(bytes, spec));
    SFDU record;
    const auto result = record.read(*stream);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->apid(), 0x590);
    EXPECT_EQ(result->data().size(), 12u);
    ASSERT_TRUE(result->sfdu());
    const SFDU& carried = *result->sfdu();
    EXPECT_EQ(carried.control_authority_id, "NJPL");
    EXPECT_EQ(carried.version_id, 2);
    EXPECT_EQ(carried.class_id, 'I');
    EXPECT_EQ(carried.ddp_id, "C123");
    EXPECT_EQ(carried.block_length, 16); // the high-order word is dropped
    EXPECT_EQ(carried.ertDays, 9001);
    EXPECT_EQ(carried.ertMsecs, 86399999);
    EXPECT_EQ(carried.apid, 7);
    EXPECT_EQ(carried.subsys_id, 23);
    // 150 bytes of framing lie in front of the packet: the first 24, four CHDO headers of 4, and
    // 110 bytes of primary, secondary and tertiary data.
    EXPECT_EQ(carried.readBytes, 150 + static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(carried.primary.type, CHDO::HeaderType::primary);
    EXPECT_EQ(carried.secondary.type, CHDO::HeaderType::secondaryPacketTelemetry);
    EXPECT_EQ(carried.tertiary.length, 26);
    EXPECT_EQ(carried.quaternary.type, CHDO::HeaderType::quaternaryProbeSubpacket);
    EXPECT_EQ(carried.quaternary.length, static_cast<int64_t>(bytes.size()));
    // The packet counts the whole record, so the extractor's progress moves.
    EXPECT_EQ(result->readBytes(), carried.readBytes);
    EXPECT_EQ(record.readBytes, carried.readBytes);
    EXPECT_FALSE(stream->hasBytesAvailable());
}

TEST(SFDU, OtherCHDOTypesAreSkippedWhole) {
    SFDURecordSpec spec;
    // The 0xFF fill gives the zeros below their meaning: had the times or the APID been taken from
    // these CHDOs, they would not be 0.
    spec.secondary = CHDOSpec{93, std::vector<uint8_t>(24, 0xFF)};
    spec.tertiary = CHDOSpec{98, std::vector<uint8_t>(28, 0xFF)};
    spec.primary = CHDOSpec{10, std::vector<uint8_t>(300, 1)};
    const auto bytes = packet();
    auto stream = openMemory(TelemetryWriter::sfduRecord(bytes, spec));
    SFDU record;
    const auto result = record.read(*stream);
    ASSERT_TRUE(result);
    EXPECT_EQ(record.ertDays, 0);
    EXPECT_EQ(record.ertMsecs, 0);
    EXPECT_EQ(record.apid, 0);
    // Skipped data still counts: 24 + 16 for the headers + 300 + 24 + 28 = 392, and the packet's
    // 18 bytes make 410.
    EXPECT_EQ(record.readBytes, 24 + 16 + 300 + 24 + 28 + static_cast<int64_t>(bytes.size()));
}

TEST(SFDU, QuaternaryDataThatIsNotOnePacketGivesNone) {
    auto longer = packet();
    // The quaternary CHDO is now 19 bytes long while the packet in it claims 18. That gives no
    // packet and no exception, but the record is still counted whole: 150 + 19 = 169.
    longer.push_back(0);
    auto stream = openMemory(TelemetryWriter::sfduRecord(longer));
    SFDU record;
    EXPECT_FALSE(record.read(*stream));
    EXPECT_EQ(record.readBytes, 150 + static_cast<int64_t>(longer.size()));
}

TEST(SFDU, DamagedFramingThrowsItsCase) {
    using C = SFDUError::Case;
    const auto good = TelemetryWriter::sfduRecord(packet());
    // Replaces one CHDO and leaves the others at their defaults; a slot name other than these
    // three gives an unchanged record.
    auto withCHDO = [](const char* slot, CHDOSpec chdo) {
        SFDURecordSpec spec;
        if (std::string(slot) == "primary") spec.primary = chdo;
        if (std::string(slot) == "secondary") spec.secondary = chdo;
        if (std::string(slot) == "tertiary") spec.tertiary = chdo;
        return TelemetryWriter::sfduRecord(packet(), spec);
    };
    struct FailureCase {
        std::vector<uint8_t> record;
        C expected;
        std::string name;
    };
    // The cuts follow the layout: 10 is inside the label, 22 inside the aggregation header, 26
    // inside the primary CHDO header at 24 to 27, 130 inside the tertiary data at 120 to 145, and
    // 150 right behind the framing, with no packet byte left. The replaced CHDOs are complete but
    // break a rule, such as 79 bytes for type 92 or the unknown type 5.
    const FailureCase cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + 10), C::damagedPrimaryLabel, ""},
        {std::vector<uint8_t>(good.begin(), good.begin() + 22), C::damagedAggregationHeader, ""},
        {withCHDO("secondary", CHDOSpec{92, std::vector<uint8_t>(79, 0)}), C::wrongCHDOLength, "secondary"},
        {withCHDO("primary", CHDOSpec{0, std::vector<uint8_t>(4, 0)}), C::wrongCHDOLength, "primary"},
        {withCHDO("tertiary", CHDOSpec{5, std::vector<uint8_t>(4, 0)}), C::incompleteCHDO, "tertiary"},
        {withCHDO("primary", CHDOSpec{10, {}}), C::incompletePrimaryData, ""},
        // More than a work buffer of data cannot be skipped.
        {withCHDO("secondary", CHDOSpec{10, std::vector<uint8_t>(1025, 0)}), C::incompleteSecondaryData, ""},
        {std::vector<uint8_t>(good.begin(), good.begin() + 26), C::incompleteCHDO, "primary"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 40), C::incompleteSecondaryData, ""},
        {std::vector<uint8_t>(good.begin(), good.begin() + 130), C::incompleteTertiaryData, ""},
        {std::vector<uint8_t>(good.begin(), good.end() - 1), C::incompleteQuaternaryData, ""},
        {std::vector<uint8_t>(good.begin(), good.begin() + 150), C::incompleteQuaternaryData, ""},
    };
    for (const auto& c : cases) {
        const auto result = failure(c.record);
        // Has to stop the test when a record reads, since the lines below look into the optional.
        ASSERT_TRUE(result) << static_cast<int>(c.expected);
        EXPECT_EQ(result->first, c.expected);
        EXPECT_EQ(result->second, c.name);
    }
}

TEST(SFDU, RecordExtentIsWholeOnlyForRecordsTheOnePassReadTakes) {
    // A pipelined reader cuts a file into records by their extent: a record is
    // whole only when the one-pass read would take it, a cut-off one asks for
    // more bytes, and a damaged one is left to the field-by-field reads.
    const auto good = TelemetryWriter::sfduRecord(packet());
    auto withTail = good;
    withTail.insert(withTail.end(), {1, 2, 3, 4, 5});
    EXPECT_EQ(SFDU::recordExtent(good).size, good.size());
    EXPECT_EQ(SFDU::recordExtent(good).framing, TelemetryWriter::defaultSFDUFramingLength);
    EXPECT_EQ(SFDU::recordExtent(withTail).size, good.size());
    // For each shorter prefix, needed must be more than is there, so that a caller who fetches
    // that much moves on, and no more than the record, so that it does not wait for bytes behind
    // it.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const auto extent = SFDU::recordExtent(std::span(good).first(cut));
        ASSERT_EQ(extent.size, 0u) << cut;
        ASSERT_GT(extent.needed, cut) << cut;
        ASSERT_LE(extent.needed, good.size()) << cut;
    }
    // A record whose quaternary data is not one packet is still whole: its reader warns of it.
    auto longer = packet();
    longer.push_back(0);
    const auto notOne = TelemetryWriter::sfduRecord(longer);
    EXPECT_EQ(SFDU::recordExtent(notOne).size, notOne.size());

    auto withCHDO = [](SFDURecordSpec spec) { return TelemetryWriter::sfduRecord(packet(), spec); };
    const std::vector<uint8_t> damaged[] = {
        withCHDO({.secondary = CHDOSpec{92, std::vector<uint8_t>(79, 0)}}),
        withCHDO({.primary = CHDOSpec{0, std::vector<uint8_t>(4, 0)}}),
        withCHDO({.tertiary = CHDOSpec{5, std::vector<uint8_t>(4, 0)}}),
        withCHDO({.primary = CHDOSpec{10, {}}}),
        withCHDO({.secondary = CHDOSpec{10, std::vector<uint8_t>(1025, 0)}}),
    };
    // Size 0 alone does not tell a cut-off record from a damaged one. needed does: it is above 0
    // for the cuts and 0 for damage.
    for (const auto& record : damaged) {
        const auto extent = SFDU::recordExtent(record);
        EXPECT_EQ(extent.size, 0u);
        EXPECT_EQ(extent.needed, 0u);
    }
}

TEST(SFDU, FieldsReadBeforeAFailureStayInTheRecord) {
    SFDURecordSpec spec;
    spec.ertDays = 9001;
    spec.ertMsecs = 86399999;
    const auto whole = TelemetryWriter::sfduRecord(packet(), spec);
    // Cut inside the secondary data, after the Earth-received time.
    auto stream = openMemory(std::vector<uint8_t>(whole.begin(), whole.begin() + 60));
    // Declared outside the try block, so that the fields stored before the exception can be looked
    // at after it.
    SFDU record;
    try {
        record.read(*stream);
        FAIL() << "a record cut short must not read";
    } catch (const SFDUError& error) {
        EXPECT_EQ(error.errorCase(), SFDUError::Case::incompleteSecondaryData);
    }
    EXPECT_EQ(record.control_authority_id, "NJPL");
    EXPECT_EQ(record.ertDays, 9001);
    EXPECT_EQ(record.ertMsecs, 86399999);
}

TEST(SFDU, PartialPrimarySkipIsAnError) {
    // The primary CHDO claims 8 data bytes but the stream ends after 5: the record
    // must fail, not go on with the secondary header read from the wrong place.
    SFDURecordSpec spec;
    spec.primary = CHDOSpec{10, std::vector<uint8_t>(8, 0)};
    const auto record = TelemetryWriter::sfduRecord(packet(), spec);
    // The label and aggregation header take 24 bytes and the CHDO header 4, so this keeps 5 of the
    // 8 data bytes.
    const auto result = failure(std::vector<uint8_t>(record.begin(), record.begin() + 28 + 5));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, SFDUError::Case::incompletePrimaryData);
}

TEST(CHDO, HeaderTypesAndLengthRules) {
    EXPECT_EQ(Support::fromRaw<CHDO::HeaderType>(int64_t{92}), CHDO::HeaderType::secondaryPacketTelemetry);
    EXPECT_FALSE(Support::fromRaw<CHDO::HeaderType>(int64_t{5}));
    EXPECT_FALSE(CHDO::acceptsLength(CHDO::HeaderType::udefined, 0));
    // The length 6 is taken for one quaternary type and refused for another: the rule depends on
    // the type.
    EXPECT_TRUE(CHDO::acceptsLength(CHDO::HeaderType::quaternaryCDR, 6));
    EXPECT_FALSE(CHDO::acceptsLength(CHDO::HeaderType::quaternaryECDR, 6));
    EXPECT_TRUE(CHDO::acceptsLength(CHDO::HeaderType::dataBlockECDR, 65535));

    // 0x005C is type 92 and 0x004F is length 79, which this type does not accept. Both fields are
    // already set when read() throws, so the caller can still see them.
    auto stream = openMemory({0x00, 0x5C, 0x00, 0x4F});
    CHDO chdo{.name = "secondary"};
    EXPECT_THROW(chdo.read(*stream), SFDUError);
    EXPECT_EQ(chdo.type, CHDO::HeaderType::secondaryPacketTelemetry);
    EXPECT_EQ(chdo.length, 79);
}

TEST(SFDU, RecordStartInFrontOfTheFirstPacket) {
    TelemetryWriter::TemporaryDirectory directory;
    const auto bytes = packet();
    SFDURecordSpec wide;
    wide.primary = CHDOSpec{10, std::vector<uint8_t>(301, 0)}; // an odd record start after it
    std::vector<uint8_t> file(6, 0xEE);                          // a head of 6 bytes
    const std::vector<uint8_t> junk{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    file.insert(file.end(), junk.begin(), junk.end());
    const auto record = TelemetryWriter::sfduRecord(bytes, {});
    file.insert(file.end(), record.begin(), record.end());
    const auto path = directory / "sfdu.bin";
    TelemetryWriter::writeFile(path, file);
    // The packet begins 10 + 150 bytes after the head; its record 10 bytes after it.
    EXPECT_EQ(SFDU::searchForRecordStart(path, 6, 160), 10);
    // A start word that is not the data of a record has none.
    EXPECT_FALSE(SFDU::searchForRecordStart(path, 6, 100));
    // Fewer bytes than the headers of a record lie between the head and offset 8, so no record
    // start fits there.
    EXPECT_FALSE(SFDU::searchForRecordStart(path, 6, 8));
    EXPECT_FALSE(SFDU::searchForRecordStart(directory / "missing.bin", 0, 160));

    const auto wideRecord = TelemetryWriter::sfduRecord(bytes, wide);
    TelemetryWriter::writeFile(path, wideRecord);
    // A fixed step of 150 bytes back from the packet would miss this start: the wide primary data
    // puts the packet further behind, yet its record begins at 0.
    EXPECT_EQ(SFDU::searchForRecordStart(path, 0, static_cast<int64_t>(wideRecord.size() - bytes.size())), 0);
}
