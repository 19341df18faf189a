/*
 * Exercises the extraction of three command history entries from one status packet. Tests fill a
 * status fixture, turn it into a packet and extract a block, varying the definitions, instrument,
 * epoch or SPICE mode. The entries share the packet's id, counters and generation time, while
 * opcode, sequence number and state belong to the slot. Execution time is derived by going back
 * from generation by an offset between two sequence counts. Input that gives no block returns
 * empty, whereas a stop, an undecodable item or a missing clock throws.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "Extraction/ExtractionFixtures.hpp"
#include "HousekeepingFixtures.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "TavoClockSky.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/commands/CommandHistoryEntry.hpp"
#include "spice/SpiceError.hpp"

using namespace Corvale;
using ExtractionFixtures::Status;
using ExtractionFixtures::StatusDefinitions;
using State = CommandHistoryEntry::CommandHistoryState;

namespace {

// Uses Tavo as the instrument and leaves SPICE mode off. With the default empty dictionary no
// entry gets a command, which suits tests that look only at counts and flags.
std::optional<CommandHistoryEntry::Block> blockOf(const Status& status, const StatusDefinitions& definitions,
                                                  std::optional<Support::Date> epoch = Support::Date(0.0),
                                                  const PacketDecoder::CommandDictionary& commands = {}) {
    const auto packet = ExtractionFixtures::statusPacket(status);
    return CommandHistoryEntry::Block::extract(*packet, Shardmill::InstrumentType::tavo, commands, definitions.content,
                                               definitions.types, ExtractionFixtures::tavo().states, epoch, false);
}

// The command's number goes into the first slot, the one whose offset the tests read.
Status withCounts(uint16_t packetSequence, uint16_t commandSequence) {
    Status s;
    s.sequenceCount = packetSequence;
    s.sequences = {commandSequence, 0, 0};
    return s;
}

} // namespace

TEST(CommandHistoryEntry, ExtractsBlocksFromStatusPackets) {
    const StatusDefinitions definitions;
    // The flag leaves the third slot's opcode out of the layout, so the packet is whole but the
    // definitions cannot name one of the values a block needs.
    const StatusDefinitions withoutLastOpcode(true);
    Status overflowTwo, overflowOne, stateEight, noData;
    overflowTwo.overflows = {2, 2, 2};
    overflowOne.overflows = {1, 0, 1};
    // Only the third slot is bad, which shows that one unusable slot costs the whole block and not
    // just its own entry.
    stateEight.states = {1, 1, 8};
    noData.withoutData = true;

    struct Case {
        const char* name;
        Status status;
        const StatusDefinitions* definitions;
        bool block;
        int64_t offset = 0;
        std::array<bool, 3> overflows{};
    };
    // The offset is the packet's count, taken modulo 32, minus the command's number, with 31 added
    // when the result is not positive. So 10 and 4 give 6, 37 wraps to 5 and with 2 gives 3, 3 and
    // 5 give -2 + 31 = 29, and equal counts give 31, not 0. For the overflow flags only raw 1
    // means true; raw 2 reads as false.
    const Case cases[] = {
        {"equal counts", withCounts(5, 5), &definitions, true, 31},
        {"3 and 5", withCounts(3, 5), &definitions, true, 29},
        {"10 and 4", withCounts(10, 4), &definitions, true, 6},
        {"sequence count 37", withCounts(37, 2), &definitions, true, 3},
        {"overflow raw 2", overflowTwo, &definitions, true, 26, {false, false, false}},
        {"overflow raw 1", overflowOne, &definitions, true, 26, {true, false, true}},
        {"state 8", stateEight, &definitions, false},
        {"no cmdOp3", Status{}, &withoutLastOpcode, false},
        {"no data", noData, &definitions, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = blockOf(c.status, *c.definitions);
        ASSERT_EQ(block.has_value(), c.block);
        if (!block) continue;
        const auto& first = block->first;
        EXPECT_EQ(first.executionSequenceCountOffset, c.offset);
        // The offset is used as whole seconds, one for each step of the sequence count.
        EXPECT_DOUBLE_EQ(first.executionTime, first.generationTime - double(c.offset));
        EXPECT_EQ(first.acceptedCountOverflow, c.overflows[0]);
        EXPECT_EQ(first.executedCountOverflow, c.overflows[1]);
        EXPECT_EQ(first.rejectedCountOverflow, c.overflows[2]);
        EXPECT_FALSE(first.isMatched);
    }
}

TEST(CommandHistoryEntry, ReadsSlotsCountersAndTimes) {
    const StatusDefinitions definitions;
    Status s;
    s.sequenceCount = 8;
    s.seconds = 2000;
    s.subSeconds = 65535;
    s.accepted = 12, s.executed = 11, s.rejected = 1;
    s.states = {1, 2, 7};
    // Against the packet's count of 8 these give offsets 3, 4 and 5. With generation at 2101 on
    // the epoch's scale, the commands ran at 2098, 2097 and 2096.
    s.sequences = {5, 4, 3};
    s.opcodes = {64, 0x0100, 0x0201};
    const auto packet = ExtractionFixtures::statusPacket(s);
    const Support::Date epoch(100.0);
    const auto block = CommandHistoryEntry::Block::extract(
        *packet, Shardmill::InstrumentType::tavo, ExtractionFixtures::tavo().commands, definitions.content,
        definitions.types, ExtractionFixtures::tavo().states, epoch, false);
    ASSERT_TRUE(block);
    const CommandHistoryEntry* entries[] = {&block->first, &block->second, &block->third};
    const State states[] = {State::okay, State::busy, State::mode};
    for (int n = 0; n < 3; ++n) {
        const auto& e = *entries[n];
        // All three entries carry the packet's id, so the id alone does not single out an entry.
        EXPECT_EQ(e.id, packet->uuid());
        EXPECT_EQ(e.generationTime, 2001.0); // 65535 sub-seconds are one second
        EXPECT_EQ(e.generationDate, Support::Date(2101.0));
        EXPECT_EQ(e.state, states[n]);
        EXPECT_EQ(e.sequenceCount, s.sequences[n]);
        EXPECT_EQ(e.opCode, s.opcodes[n]);
        EXPECT_EQ(e.acceptedCount, 12);
        EXPECT_EQ(e.executedCount, 11);
        EXPECT_EQ(e.rejectedCount, 1);
        EXPECT_EQ(e.executionSequenceCountOffset, 8 - s.sequences[n]);
        EXPECT_EQ(e.executionDate, Support::Date(2101.0 - double(8 - s.sequences[n])));
        // Ephemeris times are filled in only in SPICE mode; here they hold the marker.
        EXPECT_EQ(e.generationET, CommandHistoryEntry::notComputed);
        EXPECT_EQ(e.executionET, CommandHistoryEntry::notComputed);
    }
    // Opcode 64 is not in the dictionary; the others are Tavo commands.
    EXPECT_EQ(block->first.command, nullptr);
    ASSERT_NE(block->second.command, nullptr);
    EXPECT_EQ(block->second.command->opCode, 0x0100);
    // An entry without a command ends in a question mark where the command's description would
    // stand.
    EXPECT_EQ(block->first.description(), "A: 12 E: 11 R: 1 SC: 5 opcode: 64 state: okay ?");
    EXPECT_EQ(block->second.description(),
              "A: 12 E: 11 R: 1 SC: 4 opcode: 256 state: busy " + block->second.command->description);
}

TEST(CommandHistoryEntry, OtherCommandsAndMissingEpochLeaveMarkers) {
    const StatusDefinitions definitions;
    PacketDecoder::CommandDictionary commands;
    // The dictionary does have an entry for opcode 64, but it is a Ruma command. A Tavo entry does
    // not take it and looks the same as one with an unknown opcode.
    commands[64] = std::make_shared<PacketDecoder::RumaCommand>(
        "RUMA_NOP", std::nullopt, 64, "CMD", std::vector<PacketDecoder::InstrumentCommandArgument>{}, "Ruma no-op");
    const auto block = blockOf(Status{}, definitions, std::nullopt, commands);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->first.command, nullptr);
    EXPECT_TRUE(block->first.description().ends_with(" ?"));
    // The dates are plain values, so a missing epoch shows as the distant past. Code that sorts or
    // subtracts them has to test for this marker first.
    EXPECT_EQ(block->first.generationDate, CommandHistoryEntry::distantPast);
    EXPECT_EQ(block->first.executionDate, CommandHistoryEntry::distantPast);
    EXPECT_EQ(block->third.executionDate, CommandHistoryEntry::distantPast);
    // "Not computed" is a stored number, the lowest finite double, and not an empty optional.
    // Checking `has_value` does not tell it from a real time.
    ASSERT_TRUE(block->first.generationET);
    EXPECT_EQ(*block->first.generationET, -1.7976931348623157e308);
    EXPECT_EQ(*block->first.executionET, -std::numeric_limits<double>::max());
    EXPECT_EQ(CommandHistoryEntry::distantPast, Support::Date::parseISO8601("0001-01-01T00:00:00Z"));
}

TEST(CommandHistoryEntry, OnlyTavoStatusPacketsOfKnownInstrumentsGiveBlocks) {
    const StatusDefinitions definitions;
    const auto status = ExtractionFixtures::statusPacket(Status{});
    const auto message = ExtractionFixtures::eventMessagePacket({});
    const auto& states = ExtractionFixtures::tavo().states;
    // Fixes all but packet, instrument and mode. The refusals for Hek, unknown and Ruma use the
    // very packet that gives a block for Tavo, so the instrument decides them.
    auto extract = [&](const Shardmill::Packet& packet, Shardmill::InstrumentType instrument, bool spice) {
        return CommandHistoryEntry::Block::extract(packet, instrument, {}, definitions.content, definitions.types,
                                                   states, Support::Date(0.0), spice);
    };
    EXPECT_FALSE(extract(*message, Shardmill::InstrumentType::tavo, false));
    EXPECT_FALSE(extract(*status, Shardmill::InstrumentType::hek, false));
    EXPECT_FALSE(extract(*status, Shardmill::InstrumentType::unknown, false));
    EXPECT_FALSE(extract(*status, Shardmill::InstrumentType::ruma, true));
    EXPECT_TRUE(extract(*status, Shardmill::InstrumentType::tavo, false));

    std::stop_source stop;
    stop.request_stop();
    // The arguments are otherwise good, so the exception comes from the token. The missing epoch
    // would only leave markers.
    EXPECT_THROW(CommandHistoryEntry::Block::extract(*status, Shardmill::InstrumentType::tavo, {}, definitions.content,
                                                     definitions.types, states, std::nullopt, false, stop.get_token()),
                 Support::CancellationError);
}

TEST(CommandHistoryEntry, QorEntriesHaveNoDatesAndSayWhy) {
    StatusDefinitions definitions;
    // Registers the Tavo status layout as Qor housekeeping, so that a status packet decodes under
    // Qor and the test gets as far as the dates.
    definitions.content.assign(Shardmill::QORPacketType::hk,
                               *definitions.content.find(Shardmill::TavoPacketType::status));
    const auto packet = ExtractionFixtures::statusPacket(Status{});
    // The capture has to exist before the first extraction to receive its messages.
    TestLog::LogCapture log("CommandHistoryEntry");
    for (bool spice : {false, true}) {
        const auto block = CommandHistoryEntry::Block::extract(
            *packet, Shardmill::InstrumentType::qor, {}, definitions.content, definitions.types,
            ExtractionFixtures::tavo().states, Support::Date(0.0), spice);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->second.generationDate, CommandHistoryEntry::distantPast);
        EXPECT_EQ(block->third.executionET, CommandHistoryEntry::notComputed);
    }
    // Two modes with three entries each make six messages: the notice is logged per entry, not per
    // block.
    EXPECT_EQ(log.lines(), std::vector<std::string>(6, "QOR not implemented yet"));
}

TEST(CommandHistoryEntry, StatesAndEquality) {
    EXPECT_EQ(CommandHistoryEntry::stateFrom(0), State::none);
    EXPECT_EQ(CommandHistoryEntry::stateFrom(7), State::mode);
    EXPECT_FALSE(CommandHistoryEntry::stateFrom(8));
    EXPECT_FALSE(CommandHistoryEntry::stateFrom(-1));

    // Equality looks at opcode, sequence number and state. Generation time and accepted count
    // differ here without effect, so the same report seen in two packets compares equal, which
    // merging into the history depends on.
    CommandHistoryEntry a, b;
    a.opCode = b.opCode = 64;
    a.sequenceCount = b.sequenceCount = 5;
    a.state = b.state = State::okay;
    a.generationTime = 1, b.generationTime = 2;
    a.acceptedCount = 3;
    b.id = Support::UUID();
    EXPECT_EQ(a, b);
    b.state = State::busy;
    EXPECT_NE(a, b);
}

// In SPICE mode a Tavo entry's times go through the Tavo host's clock, not
// the clock epoch: generation at clock 2000 + 32768 / 65535 s and, with low
// bits 3 and sequence number 5, execution 29 s before (TavoClockSky.hpp).
TEST(CommandHistoryEntry, SpiceModeTimesFollowTheTavoHostClock) {
    const StatusDefinitions definitions;
    // `extract` receives only a flag and not this set-up; it finds the clock in the loaded
    // kernels. The object named here does not choose the clock, as a Tavo entry uses that of
    // Tavo's own host.
    auto setup = TavoClockSky::loadedSetup(Spice::SpiceObject::rumaHost);
    Status s = withCounts(3, 5);
    s.seconds = 2000;
    s.subSeconds = 32768;
    const auto packet = ExtractionFixtures::statusPacket(s);
    const auto block = CommandHistoryEntry::Block::extract(*packet, Shardmill::InstrumentType::tavo, {},
                                                           definitions.content, definitions.types,
                                                           ExtractionFixtures::tavo().states, Support::Date(0.0), true);
    ASSERT_TRUE(block);
    const auto& e = block->first;
    EXPECT_EQ(e.executionSequenceCountOffset, 29);
    ASSERT_TRUE(e.generationET && e.executionET);
    EXPECT_NEAR(*e.generationET, 550002000.6249695, 1e-6);
    // Exactly 29 s before generation: the offset is the same as with the clock epoch, and only the
    // conversion of the times differs.
    EXPECT_NEAR(*e.executionET, 550001971.6249695, 1e-6);
    EXPECT_NEAR(e.generationDate.timeIntervalSinceReferenceDate(), 518422731.44019353, 1e-4);
    EXPECT_NEAR(e.executionDate.timeIntervalSinceReferenceDate(), 518422702.44019353, 1e-4);
    EXPECT_EQ(block->third.generationDate, e.generationDate);
    // Unloading comes before the last check because that check needs a kernel pool without the
    // clock.
    setup.unload();

    // Without the clock in the pool the conversion fails.
    EXPECT_THROW(CommandHistoryEntry::Block::extract(*packet, Shardmill::InstrumentType::tavo, {}, definitions.content,
                                                     definitions.types, ExtractionFixtures::tavo().states,
                                                     Support::Date(0.0), true),
                 Spice::SpiceError);
}

// Every item of the status frame is decoded: one too wide to read, or an
// array of such elements, fails the block with the decoder's error, although
// the block does not use it.
TEST(CommandHistoryEntry, AnItemThatDoesNotDecodeFailsTheBlock) {
    const HousekeepingFixtures::WideDefinitions wide;
    auto wideArray = wide;
    auto items = *wideArray.content.find(Shardmill::TavoPacketType::status);
    // The last item is the one too wide to read. Giving it two elements sends it through the
    // decoding of arrays, which must fail in the same way.
    items.back().numberOfElements = 2;
    wideArray.content.assign(Shardmill::TavoPacketType::status, items);
    const auto packet = ExtractionFixtures::statusPacket(Status{});
    // Compare the layout without cmdOp3, which gives no block: a missing item returns empty, an
    // item that cannot be decoded throws.
    for (const auto* definitions : std::array<const HousekeepingFixtures::WideDefinitions*, 2>{&wide, &wideArray})
        EXPECT_THROW(CommandHistoryEntry::Block::extract(*packet, Shardmill::InstrumentType::tavo, {},
                                                         definitions->content, definitions->types,
                                                         ExtractionFixtures::tavo().states, Support::Date(0.0), false),
                     PacketDecoder::PacketDecoderError);
}
