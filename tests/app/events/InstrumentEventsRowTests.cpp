/*
 * Gives hand-made decoder elements to InstrumentEventsRow::make and checks the row that comes out:
 * times, type, parameters and the command an EXEC_CMD refers to. No packet is decoded here; the
 * helpers below build the elements a decoder would deliver. A missing field means no row at all,
 * whereas a missing epoch, start time or command only leaves its part of the row empty or zero.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/events/InstrumentEventsRow.hpp"

using namespace Corvale;
using PacketDecoder::PacketDataElement;

namespace {

// Sets no state text, which is enough for the numeric fields but not for ELID.
PacketDataElement raw(const std::string& name, int64_t value) {
    PacketDataElement element;
    element.name = name;
    element.rawValue = value;
    return element;
}

PacketDataElement state(const std::string& name, int64_t value, const std::string& text) {
    auto element = raw(name, value);
    element.state = text;
    return element;
}

// The seven fields of an event message, in the decoder's order.
std::vector<PacketDataElement> event(int64_t seconds, int64_t ticks, const std::string& type, int64_t p3 = 0,
                                     int64_t p4 = 0) {
    // ELID stands at index 2, and a later test replaces it by that index. The first two parameters
    // are fixed, while the last two can be chosen because the op code is built from them.
    return {raw("ELSEC", seconds), raw("ELSSEC", ticks),  state("ELID", 1, type), raw("EL1PARAM", 0x585),
            raw("EL2PARAM", 7),    raw("EL3PARAM", p3), raw("EL4PARAM", p4)};
}

std::shared_ptr<const PacketDecoder::InstrumentCommand> tavoCommand(int64_t opCode) {
    return std::make_shared<PacketDecoder::TavoCommand>("CMD_" + std::to_string(opCode), "C", opCode, "cmd",
                                                        std::vector<PacketDecoder::InstrumentCommandArgument>{},
                                                        "a command");
}

} // namespace

TEST(InstrumentEventsRow, ReadsTimesTypeAndParameters) {
    const Support::UUID id;
    const auto row = InstrumentEventsRow::make(event(100, 25000, "EVT_BOOT", 3, 4), id, std::nullopt, std::nullopt,
                                               Support::Date(0.0), {});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id, id);
    // One tick is 2e-5 s, so 25000 ticks add 0.5 s to the 100 s.
    EXPECT_DOUBLE_EQ(row->instrumentTime, 100.5);
    EXPECT_EQ(row->type, "EVT_BOOT");
    EXPECT_EQ(row->parameters, (std::array<int64_t, 4>{0x585, 7, 3, 4}));
    ASSERT_TRUE(row->utc);
    // With an epoch of 0 the date in seconds equals the instrument time.
    EXPECT_DOUBLE_EQ(row->utc->timeIntervalSinceReferenceDate(), 100.5);
    // Without a start and launch time the run time cannot be worked out.
    EXPECT_EQ(row->runTime, 0);
    EXPECT_FALSE(row->command);

    // A field given twice counts by its first occurrence.
    auto twice = event(100, 0, "EVT_BOOT");
    twice.push_back(raw("ELSEC", 900));
    // Now 42 comes first, then the event's own 100, then 900, so taking a later value would show
    // at once.
    twice.insert(twice.begin(), raw("ELSEC", 42));
    EXPECT_DOUBLE_EQ(InstrumentEventsRow::make(twice, id, {}, {}, {}, {})->instrumentTime, 42);
}

TEST(InstrumentEventsRow, RunTimeAndDateFollowStartLaunchAndEpoch) {
    // At 100 s, below the launch reading of 500, the run time is the instrument time itself, and
    // the date is 600 where the epoch would give 200. At 800 s the start lies at 1000 - 100 = 900
    // on the instrument clock, so the run time is 800 - 900 + 500 = 400, and the date is 100 + 800
    // = 900.
    const Support::Date start(1000), epoch(100);
    const double launch = 500;
    struct Case {
        int64_t seconds;
        double runTime;
        double utc;
    };
    // Before the launch reading the start date stands for it; after it the epoch counts.
    for (const auto& c : {Case{100, 100, 600}, Case{800, 800 - (1000 - 100) + 500, 900}}) {
        SCOPED_TRACE(c.seconds);
        const auto row = InstrumentEventsRow::make(event(c.seconds, 0, "EVT"), {}, start, launch, epoch, {});
        ASSERT_TRUE(row && row->utc);
        EXPECT_DOUBLE_EQ(row->runTime, c.runTime);
        EXPECT_DOUBLE_EQ(row->utc->timeIntervalSinceReferenceDate(), c.utc);
    }
    // No epoch: the row is still made, without a date and run time.
    const auto row = InstrumentEventsRow::make(event(800, 0, "EVT"), {}, start, launch, std::nullopt, {});
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->utc);
    // The same seconds, start and launch gave 400 above; the zero comes from the missing epoch
    // alone.
    EXPECT_EQ(row->runTime, 0);
}

TEST(InstrumentEventsRow, DeclinesIncompleteFields) {
    EXPECT_FALSE(InstrumentEventsRow::make({}, {}, {}, {}, {}, {}));
    // Removes one field at a time, by the names the row type itself lists, so each of them is
    // shown to be required.
    for (const auto& missing : InstrumentEventsRow::fieldNames) {
        SCOPED_TRACE(std::string(missing));
        auto fields = event(1, 0, "EVT");
        std::erase_if(fields, [&](const auto& e) { return e.name.get() == missing; });
        EXPECT_FALSE(InstrumentEventsRow::make(fields, {}, {}, {}, {}, {}));
    }
    auto stateless = event(1, 0, "EVT");
    // The number is still there but its state text is not, and the row's type comes from that
    // text.
    stateless[2] = raw("ELID", 1);
    EXPECT_FALSE(InstrumentEventsRow::make(stateless, {}, {}, {}, {}, {}));
}

TEST(InstrumentEventsRow, ExecutedCommandsNameTheirTavoCommand) {
    PacketDecoder::CommandDictionary commands{{0x1234, tavoCommand(0x1234)}, {0x0110, tavoCommand(0x0110)}};
    // Parameters 0x07 and 0x77 combine to this key, so an entry does exist; it is the kind of
    // command that keeps it out of the row.
    commands[0x0777] = std::make_shared<PacketDecoder::RumaCommand>(
        "RUMA_CMD", "R", 0x0777, "cmd", std::vector<PacketDecoder::InstrumentCommandArgument>{}, "ruma");
    struct Case {
        std::string type;
        int64_t p3, p4;
        std::optional<int64_t> opCode;
    };
    // The third parameter is shifted up by eight bits and the fourth is ORed in: 0x12 << 8 | 0x34
    // is 0x1234.
    const Case cases[] = {
        {"EXEC_CMD", 0x12, 0x34, 0x1234},
        // OR, not addition: 0x110 | 0x10 is 0x110 (the sum would be 0x120).
        {"EXEC_CMD", 0x01, 0x110, 0x0110},
        {"EXEC_CMD", 0x56, 0x78, std::nullopt},   // unknown op code
        {"EXEC_CMD", 0x07, 0x77, std::nullopt},   // a Ruma command is never resolved
        {"exec_cmd", 0x12, 0x34, std::nullopt},   // the type must match exactly
        {"EVT_BOOT", 0x12, 0x34, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + std::to_string(c.p3) + " " + std::to_string(c.p4));
        const auto row = InstrumentEventsRow::make(event(1, 0, c.type, c.p3, c.p4), {}, {}, {}, {}, commands);
        // The row must exist in each case; an unresolved command never costs the event itself.
        ASSERT_TRUE(row);
        if (c.opCode) {
            ASSERT_TRUE(row->command);
            EXPECT_EQ(row->command->opCode, *c.opCode);
        } else {
            EXPECT_FALSE(row->command);
        }
    }
    // This event found its command above; with an empty dictionary only the command is lacking.
    EXPECT_FALSE(InstrumentEventsRow::make(event(1, 0, "EXEC_CMD", 0x12, 0x34), {}, {}, {}, {}, {})->command);
}
