/*
 * Reads an instrument's command file into a dictionary keyed by opcode and checks which commands
 * and arguments survive. Malformed entries are dropped one by one without an error, and a missing
 * directory, file or expected root element gives an empty dictionary. A requested stop is what
 * makes reading throw here.
 */
#include "DefinitionDirectoryFixture.hpp"

#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"

using namespace PacketDecoder;

namespace {
std::string command(const std::string& name, const std::string& opcode, const std::string& arguments = "") {
    return "<command name=\"" + name + "\"><description text=\"" + name + " does it\"/><field><opcode value=\"" +
           opcode + "\" type=\"CMD\"/>" + arguments + "</field></command>";
}
} // namespace

class InstrumentCommands : public DefinitionDirectoryFixture {};

TEST_F(InstrumentCommands, ReadsOpcodesAliasesAndArguments) {
    // Opcodes may be decimal or have a lower-case 0x, even before a sign, as in "0x-1".
    write("tavo_cmd",
          command("POWER_ON", "0x1A",
                  R"(<argument id="level" type="U8" default="+3"><description text="the level"/></argument>
                     <argument id="hex" type="U8" default="0x05"><description text="hex"/></argument>
                     <argument id="nodefault" type="U8"><description text="x"/></argument>
                     <argument id="nodesc" type="U8" default="1"/>)") +
              command("DUPLICATE", "26") + command("BAD", "0X1B") + command("SPACE", " 27") +
              R"(<alias name="PWR" command="POWER_ON"/><alias name="NOPE" command="ABSENT"/>)" +
              R"(<command name="TWODESC"><description text="a"/><description text="b"/><field><opcode value="30" type="CMD"/></field></command>)" +
              command("NOARGS", "0x-1"));
    const auto commands = TavoCommand::commands(directory);
    // What remains is POWER_ON under 0x1A = 26 and NOARGS under -1. DUPLICATE has the opcode 26 as
    // well and loses to the first. The upper-case prefix, the leading blank and the second
    // description each cost their command.
    ASSERT_EQ(commands.size(), 2u);
    const auto& power = *commands.at(26);
    EXPECT_EQ(power.name, "POWER_ON");
    EXPECT_EQ(power.alias, "PWR");
    EXPECT_EQ(power.instrument(), Shardmill::InstrumentType::tavo);
    // An argument without a default or without a description is dropped, and the command stays.
    ASSERT_EQ(power.arguments.size(), 2u);
    EXPECT_EQ(power.arguments[0], (InstrumentCommandArgument{"level", "U8", 3, "the level"}));
    // Defaults do not follow the opcode rule: "0x05" reads as 0, not 5.
    EXPECT_EQ(power.arguments[1].defaultValue, 0);
    EXPECT_TRUE(commands.at(-1)->arguments.empty());
}

TEST_F(InstrumentCommands, MissingFileOrDirectoryGivesAnEmptyDictionary) {
    EXPECT_TRUE(RumaCommand::commands(directory).empty());
    EXPECT_TRUE(RumaCommand::commands(std::nullopt).empty());
    writeRaw("ruma_cmd", "<other>" + command("X", "1") + "</other>");
    EXPECT_TRUE(RumaCommand::commands(directory).empty());
}

TEST_F(InstrumentCommands, StopRequestCancels) {
    write("ruma_cmd", command("X", "1"));
    std::stop_source stop;
    stop.request_stop();
    try {
        RumaCommand::commands(directory, stop.get_token());
        FAIL();
    } catch (const PacketDecoderError& error) {
        EXPECT_EQ(error.errorCase(), PacketDecoderError::Case::cancellationError);
    }
}
