/*
 * Exercises the building of one command history, oldest first, from status packets that each
 * repeat the last three reports. `merge` finds where a block overlaps the end of the history and
 * appends what is new. `load` must give the same result as merging the packets' blocks in turn.
 * Tables are set by `configure` before a load; a successful load replaces the history, while a
 * stop or a decoding error leaves it alone. The presence functions, tested here too, tell which
 * kinds of packet a project's store holds.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include <tbb/task_arena.h>

#include "Extraction/ExtractionFixtures.hpp"
#include "StorePackets.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/commands/CommandHistoryPresence.hpp"
#include "app/project/Project.hpp"

using namespace Corvale;
using ExtractionFixtures::Status;
using State = CommandHistoryEntry::CommandHistoryState;
using Shardmill::InstrumentType;

namespace {

// A report: opcode, sequence count and state.
struct Report {
    int64_t opCode;
    int64_t sequence;
    State state;
};

// Sets the three values by which entries are compared and leaves the others at their defaults,
// since merging turns on equality.
CommandHistoryEntry entry(const Report& r) {
    CommandHistoryEntry e;
    e.opCode = r.opCode;
    e.sequenceCount = r.sequence;
    e.state = r.state;
    return e;
}

// Slots listed newest first, as a packet names them.
CommandHistoryEntry::Block block(const Report& first, const Report& second, const Report& third) {
    return {entry(first), entry(second), entry(third)};
}

// Reduces a history to its sequence numbers, so that a failed comparison prints the order at a
// glance.
std::vector<int64_t> sequences(const std::vector<CommandHistoryEntry>& entries) {
    std::vector<int64_t> out;
    for (const auto& e : entries)
        out.push_back(e.sequenceCount);
    return out;
}

// A status packet whose slots (newest first) carry these sequence numbers and states.
Shardmill::PacketPointer statusPacket(std::array<uint16_t, 3> sequences, std::array<uint8_t, 3> states = {1, 1, 1}) {
    Status s;
    s.sequences = sequences;
    s.states = states;
    return ExtractionFixtures::statusPacket(s);
}

std::shared_ptr<CommandHistory> configuredHistory() {
    // Static, so the definitions are built once and shared by the histories of all tests.
    static const ExtractionFixtures::StatusDefinitions definitions;
    auto history = std::make_shared<CommandHistory>();
    // Only the status layout is listed. Event messages have no entry here and pass through a load
    // without adding anything.
    PacketDecoder::ContentDictionary packets;
    packets.assign(Shardmill::TavoPacketType::status, *definitions.content.find(Shardmill::TavoPacketType::status));
    history->configure({InstrumentType::tavo,
                        {},
                        packets,
                        definitions.types,
                        ExtractionFixtures::tavo().states,
                        Support::Date(0.0),
                        false});
    return history;
}

const auto ok = State::okay;
// State 0 marks a slot that holds no report; such slots never enter the history.
const auto none = State::none;

} // namespace

TEST(CommandHistory, MergesEachBlockAgainstTheLastEntry) {
    struct Case {
        const char* name;
        std::vector<Report> before; // oldest first
        CommandHistoryEntry::Block block;
        std::vector<int64_t> after;
    };
    // A slot equal to the last entry marks the overlap, and only newer slots are added. With 4
    // last and a block of 6, 5, 4 the third slot matches, so 5 and 6 follow. If no slot matches,
    // the whole block is appended oldest first: 5 busy is not 5 okay, so the result is 5, 3, 4, 5.
    // Empty slots are dropped after the overlap is found, which is why 0, 5, 4 onto 5 adds
    // nothing.
    const Case cases[] = {
        {"first packet", {}, block({64, 5, ok}, {64, 4, ok}, {64, 3, ok}), {3, 4, 5}},
        {"first packet with empty slots", {}, block({64, 5, ok}, {0, 0, none}, {0, 0, none}), {5}},
        {"repeat", {{64, 4, ok}, {64, 5, ok}}, block({64, 5, ok}, {64, 4, ok}, {64, 3, ok}), {4, 5}},
        {"shift by one", {{64, 4, ok}, {64, 5, ok}}, block({64, 6, ok}, {64, 5, ok}, {64, 4, ok}), {4, 5, 6}},
        {"shift by two", {{64, 4, ok}}, block({64, 6, ok}, {64, 5, ok}, {64, 4, ok}), {4, 5, 6}},
        {"no overlap", {{64, 1, ok}}, block({64, 9, ok}, {64, 8, ok}, {64, 7, ok}), {1, 7, 8, 9}},
        {"same number, other state",
         {{64, 5, State::busy}},
         block({64, 5, ok}, {64, 4, ok}, {64, 3, ok}),
         {5, 3, 4, 5}},
        {"same number, other opcode", {{65, 5, ok}}, block({64, 5, ok}, {64, 4, ok}, {64, 3, ok}), {5, 3, 4, 5}},
        {"shift onto an empty slot", {{64, 5, ok}}, block({0, 0, none}, {64, 5, ok}, {64, 4, ok}), {5}},
        {"no overlap, empty slots", {{64, 1, ok}}, block({64, 9, ok}, {0, 0, none}, {64, 7, ok}), {1, 7, 9}},
    };
    for (const auto& c : cases) {
        std::vector<CommandHistoryEntry> entries;
        for (const auto& r : c.before)
            entries.push_back(entry(r));
        CommandHistory::merge(entries, c.block);
        EXPECT_EQ(sequences(entries), c.after) << c.name;
        // Sequence numbers alone would not reveal an empty slot that was stored, so the states are
        // checked as well.
        for (const auto& e : entries)
            EXPECT_NE(e.state, none) << c.name;
    }
}

TEST(CommandHistory, LoadWalksThePacketsInOrder) {
    const auto message = ExtractionFixtures::eventMessagePacket({});
    struct Case {
        const char* name;
        std::vector<Shardmill::PacketPointer> packets;
        std::vector<int64_t> history;
    };
    // In the last case 3, 4, 5 is followed by a repeat that adds nothing, a shift that adds 6, and
    // a block of 10 to 12. The numbers 7 to 9 stay missing: a gap is neither filled nor marked.
    // The message in between does not break the overlap.
    const Case cases[] = {
        {"no packets", {}, {}},
        {"no status packets", {message, message}, {}},
        {"one block", {message, statusPacket({5, 4, 3})}, {3, 4, 5}},
        {"one block with empty slots", {statusPacket({5, 4, 3}, {1, 0, 1})}, {3, 5}},
        {"repeat, shift, gap",
         {statusPacket({5, 4, 3}), statusPacket({5, 4, 3}), message, statusPacket({6, 5, 4}),
          statusPacket({12, 11, 10})},
         {3, 4, 5, 6, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        const auto history = configuredHistory();
        const auto loaded = history->load(c.packets);
        ASSERT_TRUE(std::holds_alternative<int64_t>(loaded)) << c.name;
        // The returned number is the length of the history, not the number of packets read.
        EXPECT_EQ(std::get<int64_t>(loaded), int64_t(c.history.size())) << c.name;
        EXPECT_EQ(sequences(history->history()), c.history) << c.name;
    }
}

TEST(CommandHistory, FailuresLeaveTheHistoryAsItWas) {
    const auto history = configuredHistory();
    // Gives the history known contents, so that the checks below can tell "left alone" from
    // "emptied".
    ASSERT_TRUE(std::holds_alternative<int64_t>(history->load({statusPacket({5, 4, 3})})));

    // A stop before the walk: cancelled at the first packet.
    std::stop_source stop;
    stop.request_stop();
    const auto cancelled = history->load({statusPacket({9, 8, 7})}, stop.get_token());
    ASSERT_TRUE(std::holds_alternative<CorvaleError>(cancelled));
    EXPECT_EQ(std::get<CorvaleError>(cancelled).errorCase(), CorvaleError::Case::cancellationError);
    EXPECT_EQ(sequences(history->history()), (std::vector<int64_t>{3, 4, 5}));

    // Packets without command status notice it too.
    const auto messages = history->load({ExtractionFixtures::eventMessagePacket({})}, stop.get_token());
    ASSERT_TRUE(std::holds_alternative<CorvaleError>(messages));
    EXPECT_EQ(std::get<CorvaleError>(messages).errorCase(), CorvaleError::Case::cancellationError);
    EXPECT_EQ(sequences(history->history()), (std::vector<int64_t>{3, 4, 5}));

    // An empty list does not notice the stop.
    const auto empty = history->load({}, stop.get_token());
    ASSERT_TRUE(std::holds_alternative<int64_t>(empty));
    // This load succeeded, so it replaced the history, here with nothing. An empty packet list
    // clears what was there.
    EXPECT_TRUE(history->history().empty());
}

TEST(CommandHistory, DecodingErrorStopsTheWalk) {
    const auto history = configuredHistory();
    ASSERT_TRUE(std::holds_alternative<int64_t>(history->load({statusPacket({5, 4, 3})})));
    // The newest slot's opcode wider than its type: no status packet decodes.
    auto tables = *history->tables();
    // `tables` and `items` are copies; the history goes on using its own until `configure` hands
    // it the altered set.
    auto items = *tables.packets.find(Shardmill::TavoPacketType::status);
    for (auto& item : items)
        if (item.name == "cmdOp1") item.size = 48;
    tables.packets.assign(Shardmill::TavoPacketType::status, items);
    // Configuring does not clear the history, unlike the command cache: the entries read with the
    // old tables are still there at the end of the test.
    history->configure(tables);
    // The event message passes without an error because only status packets are decoded. The first
    // status packet then ends the load, and nothing from this list is kept.
    const auto failed = history->load(
        {ExtractionFixtures::eventMessagePacket({}), statusPacket({20, 19, 18}), statusPacket({30, 29, 28})});
    ASSERT_TRUE(std::holds_alternative<CorvaleError>(failed));
    EXPECT_EQ(std::get<CorvaleError>(failed).errorCase(), CorvaleError::Case::unknown);
    // The decoder's text is carried over into the error, so the name of the failing item reaches
    // the caller even though the case is only `unknown`.
    EXPECT_NE(std::string(std::get<CorvaleError>(failed).what()).find("cmdOp1"), std::string::npos)
        << std::get<CorvaleError>(failed).what();
    EXPECT_EQ(sequences(history->history()), (std::vector<int64_t>{3, 4, 5}));
}

TEST(CommandHistory, DecodesWithTheTablesOfOneSnapshot) {
    const auto history = configuredHistory();
    const auto before = history->tables();
    // Configuring puts a new set of tables in place and does not alter the old one. A holder of
    // the earlier pointer therefore goes on seeing one consistent set.
    history->configure({InstrumentType::hek, {}, {}, {}, {}, std::nullopt, false});
    // The snapshot taken earlier is unchanged; new loads use the new tables.
    EXPECT_EQ(before->instrument, InstrumentType::tavo);
    EXPECT_FALSE(before->packets.entries.empty());
    const auto loaded = history->load({statusPacket({5, 4, 3})});
    // An instrument without command history gives an empty history and a count of zero, not an
    // error.
    EXPECT_EQ(std::get<int64_t>(loaded), 0);
}

TEST(CommandHistory, PacketPresenceTests) {
    using StorePackets::Timing;
    struct Case {
        const char* name;
        std::vector<Shardmill::PacketPointer> packets;
        bool housekeeping, eventRecords, catalogs;
    };
    const Case cases[] = {
        {"empty store", {}, false, false, false},
        {"tavo status", {StorePackets::tavo(Shardmill::TavoPacketType::status)}, true, false, false},
        {"tavo event message", {StorePackets::tavo(Shardmill::TavoPacketType::evtmsg)}, false, true, false},
        {"tavo catalog list", {StorePackets::tavo(Shardmill::TavoPacketType::catalogList)}, false, false, true},
        {"ruma analog hk", {StorePackets::ruma(Shardmill::RumaPacketType::analogHK)}, true, false, false},
        {"qor hk", {StorePackets::qor(Shardmill::QORPacketType::hk)}, true, false, false},
        {"science only", {StorePackets::tavo(Shardmill::TavoPacketType::sciData)}, false, false, false},
    };
    Project project;
    // A project that has not been given a store answers false to all three questions.
    EXPECT_FALSE(hasHousekeepingPackets(project));
    EXPECT_FALSE(hasEventRecordPackets(project));
    EXPECT_FALSE(hasCatalogPackets(project));
    for (const auto& c : cases) {
        // The store is created for Tavo even when it receives Ruma or Qor packets; the kind of the
        // packets decides the answer, not the store's instrument.
        auto store = std::make_shared<PacketHandler::PacketData>(InstrumentType::tavo);
        store->setPackets(c.packets);
        // The same project is used throughout, so a case also shows that the answers follow the
        // new store and are not remembered from the last one.
        project.packetData.write(store);
        EXPECT_EQ(hasHousekeepingPackets(project), c.housekeeping) << c.name;
        EXPECT_EQ(hasEventRecordPackets(project), c.eventRecords) << c.name;
        EXPECT_EQ(hasCatalogPackets(project), c.catalogs) << c.name;
    }
}

// A long run of status packets, each chunk of the load several hundred
// packets: the history equals the one that a walk through the packets one by
// one gives (every block merged in turn), on one core and on all.
TEST(CommandHistory, LoadInChunksEqualsTheWalkOneByOne) {
    // A fixed seed gives the same packets in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<Shardmill::PacketPointer> packets;
    // Starting at 3 keeps the oldest slot at 1 or above. In 6000 steps of at most 5 the number
    // stays below 30004, so it does not wrap in 16 bits.
    uint16_t newest = 3;
    for (int n = 0; n < 6000; ++n) {
        // Of the 16 kinds, 0 is a message, 1 to 5 shift by one, 6 leaves a gap, 7 and 8 have empty
        // slots, and 9 to 15 repeat the packet's numbers.
        const auto kind = random() % 16;
        if (kind == 0) {
            packets.push_back(ExtractionFixtures::eventMessagePacket({}));
            continue;
        }
        // Mostly repeats and shifts by one; now and then a gap or empty slots.
        if (kind < 6) newest = uint16_t(newest + 1);
        // A jump of 5 is wider than the three slots, so the new block shares no number with the
        // one before.
        if (kind == 6) newest = uint16_t(newest + 5);
        std::array<uint8_t, 3> states{1, 1, 1};
        if (kind == 7) states = {0, 0, 0};
        // Elements in braces are evaluated from left to right, so the two draws come in a fixed
        // order and the sequence stays repeatable.
        if (kind == 8) states = {uint8_t(random() % 2), 1, uint8_t(random() % 2)};
        packets.push_back(statusPacket({newest, uint16_t(newest - 1), uint16_t(newest - 2)}, states));
    }
    const auto history = configuredHistory();
    const auto tables = history->tables();
    // The reference result, built without `load`: one block at a time, each merged onto all that
    // came before.
    std::vector<CommandHistoryEntry> walked;
    for (const auto& packet : packets)
        if (const auto block =
                CommandHistoryEntry::Block::extract(*packet, tables->instrument, tables->commands, tables->packets,
                                                    tables->types, tables->states, tables->instrumentClockEpoch, false))
            CommandHistory::merge(walked, *block);
    // Makes sure that the random run gave a long history; comparing two nearly empty ones would
    // prove little.
    ASSERT_GT(walked.size(), 1000u);

    // One core first, then as many as the arena takes by default. Both loads use the same history
    // object, so the second also shows that a load starts afresh and does not append.
    for (const int cores : {1, 0}) {
        tbb::task_arena arena(cores == 0 ? tbb::task_arena::automatic : cores);
        CommandHistory::LoadResult loaded;
        arena.execute([&] { loaded = history->load(packets); });
        ASSERT_TRUE(std::holds_alternative<int64_t>(loaded)) << cores;
        EXPECT_EQ(std::get<int64_t>(loaded), int64_t(walked.size()));
        const auto entries = history->history();
        ASSERT_EQ(entries.size(), walked.size()) << cores;
        for (size_t i = 0; i < entries.size(); ++i) {
            ASSERT_EQ(entries[i], walked[i]) << "entry " << i << " on " << cores;
            // Equality does not cover the id. A report repeated in several packets must keep the
            // id of the packet that first brought it in, and joining chunks wrongly could pick a
            // later one while the entries still compare equal.
            ASSERT_EQ(entries[i].id, walked[i].id) << "entry " << i << " on " << cores;
            ASSERT_EQ(entries[i].generationTime, walked[i].generationTime);
        }
    }
}
