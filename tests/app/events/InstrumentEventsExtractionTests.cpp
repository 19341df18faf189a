/*
 * Checks how event-message packets become table rows. InstrumentEventsExtraction::definitions
 * gathers the packets and what is needed to read them, extractRows decodes them into rows in
 * ascending instrument time, and InstrumentEventsTable searches, filters and sorts such rows. The
 * packets are built with known seconds and ticks, so the expected times can be worked out by hand.
 * The last test decodes its packets one at a time through DecoderPacket and
 * InstrumentEventsRow::make and holds extractRows to that result.
 */
#include <gtest/gtest.h>

#include <stop_token>

#include "Extraction/InstrumentEventsFixtures.hpp"
#include "PacketDecoder/decoding/DecoderPacket.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/events/InstrumentEventsExtraction.hpp"
#include "app/events/InstrumentEventsTable.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;

namespace {

// Tavo event messages at the given seconds: EXEC_CMD of op code 0x0110 at
// even positions, another event at odd ones, the position as ticks.
std::vector<Shardmill::PacketPointer> messages(const std::vector<uint32_t>& seconds) {
    // The first function gives the event identifier, 1 for EXEC_CMD and 2 for the other event; the
    // second gives the ticks. Ticks that grow with the position keep messages of the same second
    // apart: positions 1 and 3, both at 10 s, differ by 2 * 2e-5 = 4e-5 s.
    return InstrumentEventsFixtures::messages(
        seconds, [](size_t i) { return uint16_t(i % 2 == 0 ? 1 : 2); }, [](size_t i) { return uint16_t(i); });
}

using InstrumentEventsFixtures::definitions;

} // namespace

TEST(InstrumentEventsExtraction, DecodesLogPacketsIntoSortedRows) {
    const auto packets = messages({30, 10, 20, 10, 40});
    const auto result = InstrumentEventsExtraction::extractRows(definitions(packets));
    ASSERT_EQ(result.rows.size(), 5u);
    // Ascending instrument time; the two at 10 s keep their packet order (ticks 1 and 3).
    const double expected[] = {10 + 1 * 2e-5, 10 + 3 * 2e-5, 20 + 2 * 2e-5, 30, 40 + 4 * 2e-5};
    for (size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(result.rows[i].instrumentTime, expected[i]) << i;
    EXPECT_EQ(result.rows[0].id, packets[1]->uuid());
    EXPECT_EQ(result.rows[1].id, packets[3]->uuid());
    // Row 3 is the message at 30 s, which came first in the input; position 0 is even, so it is an
    // EXEC_CMD and has a command.
    EXPECT_EQ(result.rows[3].type, "EXEC_CMD");
    ASSERT_TRUE(result.rows[3].command);
    EXPECT_EQ(result.rows[3].command->opCode, 0x0110);
    EXPECT_EQ(result.rowsWithoutDate, 0u);

    // Many packets across chunks and threads give the rows one thread gives.
    std::vector<uint32_t> seconds;
    // The remainder is taken before the subtraction: i = 0 gives 100000, i = 1 gives 99993, and i
    // = 429 gives 100000 - 3003 % 3001 = 99998. The seconds run out of order and repeat from i =
    // 3001 on, so the sort has to deal with rows that lie close together.
    for (uint32_t i = 0; i < 5000; ++i) seconds.push_back(100000 - i * 7 % 3001);
    const auto many = definitions(messages(seconds));
    const auto parallel = InstrumentEventsExtraction::extractRows(many);
    // The last argument holds the work to one thread, which gives the reference order; the empty
    // one before it is a stop token that can never be triggered.
    const auto single = InstrumentEventsExtraction::extractRows(many, {}, 1);
    ASSERT_EQ(parallel.rows.size(), seconds.size());
    // An ASSERT, so that a wrong order is reported once, at its first position, and not for
    // thousands of rows.
    for (size_t i = 0; i < seconds.size(); ++i) ASSERT_EQ(parallel.rows[i].id, single.rows[i].id) << i;
}

TEST(InstrumentEventsExtraction, ProjectsWithoutEventsGiveNoRows) {
    // No packet store, a Qor project, and definitions without the event-message frame.
    auto project = std::make_shared<Project>();
    auto resources = std::make_shared<Resources>(Resources::Loaders{});
    EXPECT_TRUE(InstrumentEventsExtraction::definitions(*project, *resources).packets.empty());
    EXPECT_TRUE(InstrumentEventsExtraction::extractRows(definitions({}, InstrumentType::qor)).rows.empty());
    auto noFrame = definitions(messages({1, 2}));
    // The two packets stay while their frame definitions go. With nothing to decode them by, the
    // result is empty and no error is raised.
    noFrame.content = {};
    EXPECT_TRUE(InstrumentEventsExtraction::extractRows(noFrame).rows.empty());
    // A packet without data gives no row and no failure.
    auto empty = messages({5});
    // The data is removed from a clone, which leaves the fixture's own packet as it was.
    auto bare = std::shared_ptr<Shardmill::Packet>(empty[0]->clone());
    bare->setData({});
    EXPECT_TRUE(InstrumentEventsExtraction::extractRows(definitions({bare})).rows.empty());
}

TEST(InstrumentEventsExtraction, ReadsTheProjectsStoreAndOwnFramesOfHekProjects) {
    const auto packets = messages({3, 1, 2});
    auto project = std::make_shared<Project>();
    auto store = std::make_shared<PacketHandler::PacketData>(InstrumentType::tavo);
    auto all = packets;
    // A packet of another kind in the same store shows that definitions picks out the event
    // messages and does not hand on everything it finds.
    all.push_back(ExtractionFixtures::statusPacket({}));
    store->setPackets(all);
    project->packetData.write(store);
    project->instrumentClockEpoch.write(Support::Date(0.0));
    const auto resources = InstrumentEventsFixtures::resources();
    // The store stays a Tavo store while the family name changes, even to a made-up one. Three
    // rows each time show that the name does not decide whether the events are found.
    for (const auto* family : {"TAVO", "HEK", "Something"}) {
        SCOPED_TRACE(family);
        project->spectrometerFamily.write(family);
        const auto read = InstrumentEventsExtraction::definitions(*project, *resources);
        EXPECT_EQ(read.packets.size(), 3u); // the status packet is no log packet
        EXPECT_EQ(InstrumentEventsExtraction::extractRows(read).rows.size(), 3u);
    }
}

TEST(InstrumentEventsExtraction, OneUndecodablePacketFailsTheLoad) {
    auto d = definitions(messages({1, 2, 3, 4}));
    // An item too wide to read, beyond the data of every packet but one.
    auto items = *d.content.find(Shardmill::TavoPacketType::evtmsg);
    // Starts from a copy of an existing item, so that only the name, position and width differ
    // from one that decodes.
    PacketDecoder::PacketItem wide = items.back();
    wide.name = "WIDE";
    wide.bitPosition = 8 * 60;
    wide.size = 48;
    items.push_back(wide);
    d.content.assign(Shardmill::TavoPacketType::evtmsg, items);
    // The item begins at byte 60, past the end of these packets. It is passed over there, and all
    // four rows are still made.
    EXPECT_EQ(InstrumentEventsExtraction::extractRows(d).rows.size(), 4u);
    auto longer = std::shared_ptr<Shardmill::Packet>(d.packets[2]->clone());
    std::vector<uint8_t> data(longer->data().begin(), longer->data().end());
    // At 80 bytes the packet covers bytes 60 to 65, where the 48 bits of the wide item lie, so
    // decoding now tries to read it and fails.
    data.resize(80, 0);
    longer->setData(data);
    d.packets[2] = longer;
    // The three sound packets give no partial result: one failure ends the whole extraction.
    EXPECT_ANY_THROW(InstrumentEventsExtraction::extractRows(d));

    std::stop_source stop;
    // The stop is requested before the extraction begins, so the outcome does not depend on
    // timing.
    stop.request_stop();
    EXPECT_THROW(InstrumentEventsExtraction::extractRows(definitions(messages({1})), stop.get_token()),
                 Support::CancellationError);
}

TEST(InstrumentEventsExtraction, RowsWithoutEpochAreLoggedOncePerLoad) {
    auto d = definitions(messages({1, 2, 3}));
    d.epoch.reset();
    TestLog::LogCapture log("InstrumentEventsRow");
    const auto result = InstrumentEventsExtraction::extractRows(d);
    EXPECT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rowsWithoutDate, 3u);
    // Three rows lack a date, yet there is a single line: the message sums up the load and is not
    // repeated for each row.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{InstrumentEventsExtraction::missingDateMessage(3, 3)}));
}

TEST(InstrumentEventsTable, SearchAndFilterNarrowTheRows) {
    std::vector<InstrumentEventsRow> rows(4);
    rows[0].type = "EXEC_CMD";
    rows[0].command = ExtractionFixtures::tavo().commands.begin()->second;
    // The type of row 0 again but without a command, which is what sets the two apart once
    // filtering is on.
    rows[1].type = "EXEC_CMD";
    rows[2].type = "EVT_BOOT";
    rows[3].type = "exec_cmd";
    struct Case {
        std::string search;
        bool filtering;
        std::vector<uint32_t> shown;
    };
    // The search matches any part of the type, minds upper and lower case and keeps spaces: "C_C"
    // finds EXEC_CMD, " EXEC" finds nothing. Filtering keeps only row 0, the one with a command,
    // and works together with the search, so "EVT" with filtering shows no row. The results are
    // positions in rows, in their order.
    const Case cases[] = {
        {"", false, {0, 1, 2, 3}}, {"EXEC", false, {0, 1}}, {"exec", false, {3}}, {"C_C", false, {0, 1}},
        {" EXEC", false, {}},      {"", true, {0}},         {"EVT", true, {}},   {"EXEC_CMD", true, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search + (c.filtering ? " filtering" : ""));
        EXPECT_EQ(InstrumentEventsTable::filteredRows(rows, c.search, c.filtering), c.shown);
    }
}

TEST(InstrumentEventsTable, SortsByItsColumnsKeys) {
    std::vector<InstrumentEventsRow> rows(3);
    rows[0].type = "B", rows[0].runTime = 2, rows[0].instrumentTime = 1;
    rows[1].type = "A", rows[1].runTime = 3, rows[1].instrumentTime = 3;
    rows[2].type = "C", rows[2].runTime = 1, rows[2].instrumentTime = 2;
    // Joins the types in the current order of the rows, so that one short string shows the whole
    // order.
    const auto order = [&] {
        std::string text;
        for (const auto& row : rows) text += row.type;
        return text;
    };
    using Key = InstrumentEventsTable::SortKey;
    // The flag true means ascending: run times 1, 2 and 3 belong to C, B and A.
    InstrumentEventsTable::sort(rows, {{Key::runTime, true}});
    EXPECT_EQ(order(), "CBA");
    InstrumentEventsTable::sort(rows, {{Key::type, false}});
    EXPECT_EQ(order(), "CBA");
    InstrumentEventsTable::sort(rows, {{Key::type, true}});
    EXPECT_EQ(order(), "ABC");
    // Descending instrument times 3, 2 and 1 belong to A, C and B, an order that neither sort by
    // type gives.
    InstrumentEventsTable::sort(rows, {{Key::instrumentTime, false}});
    EXPECT_EQ(order(), "ACB");
}

TEST(InstrumentEventsExtraction, RowsMatchTheDecodedElementsOfEachPacket) {
    // Every event identifier of the table and one it lacks, op code parts
    // that overlap, and packets cut short at each field.
    std::vector<Shardmill::PacketPointer> packets;
    uint32_t seconds = 10;
    for (const uint16_t id : {0, 1, 2, 3, 7, 99, 0xFFFF})
        for (const uint16_t p4 : {0x10, 0x134, 0xFFFF}) {
            ExtractionFixtures::EventMessage m;
            m.seconds = seconds++;
            // By now seconds has gone up by one, so the first message has 10 s and 11 * 7 = 77
            // ticks.
            m.ticks = uint16_t(seconds * 7);
            m.eventId = id;
            m.parameter4 = p4;
            packets.push_back(ExtractionFixtures::eventMessagePacket(m));
        }
    for (const size_t size : {1, 3, 5, 6, 7, 9, 11, 13, 15}) {
        ExtractionFixtures::EventMessage m;
        m.seconds = seconds++;
        auto cut = std::shared_ptr<Shardmill::Packet>(ExtractionFixtures::eventMessagePacket(m)->clone());
        std::vector<uint8_t> data(cut->data().begin(), cut->data().end());
        // The min keeps resize from growing the data: a size beyond the packet's length leaves it
        // whole and adds no zero bytes.
        data.resize(std::min(size, data.size()));
        cut->setData(data);
        packets.push_back(cut);
    }
    const auto d = definitions(packets);
    const auto* items = d.content.find(Shardmill::TavoPacketType::evtmsg);
    ASSERT_TRUE(items);
    std::vector<InstrumentEventsRow> expected;
    for (const auto& packet : packets) {
        const auto elements = PacketDecoder::DecoderPacket::decode(*packet, *items, d.types, d.states, d.converters);
        // make returns nothing when a field is missing, so such packets add no expected row, and
        // extractRows has to leave out the same ones.
        if (auto row = InstrumentEventsRow::make(elements, packet->uuid(), d.startTime, d.launchTime, d.epoch,
                                                 d.commands))
            expected.push_back(*row);
    }
    // A stable sort leaves rows of equal time in packet order, which is the order extractRows has
    // to keep too.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.instrumentTime < b.instrumentTime; });
    const auto rows = InstrumentEventsExtraction::extractRows(d).rows;
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].id, expected[i].id);
        EXPECT_EQ(rows[i].type, expected[i].type);
        // The times are compared without a tolerance, since both ways must arrive at the very same
        // value.
        EXPECT_EQ(rows[i].instrumentTime, expected[i].instrumentTime);
        EXPECT_EQ(rows[i].runTime, expected[i].runTime);
        EXPECT_EQ(rows[i].utc, expected[i].utc);
        EXPECT_EQ(rows[i].parameters, expected[i].parameters);
        // Compares addresses: both rows must point to the same command object, or both to none.
        EXPECT_EQ(rows[i].command.get(), expected[i].command.get());
    }
}
