#pragma once
// The telecommands an instrument accepts, read from its command dictionary
// file ("tavo_cmd", "ruma_cmd"): name, optional short alias, opcode, type,
// arguments and description. The dictionary is keyed by opcode; the command
// history looks executed commands up in it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "PacketDecoder/definitions/DefinitionDocument.hpp"
#include "Shardmill/base/InstrumentType.hpp"

namespace PacketDecoder {

// One argument of a command.
struct InstrumentCommandArgument {
    std::string id;
    std::string type;
    int64_t defaultValue = 0; // the `default` attribute; 0 when it is no decimal integer
    std::string description;

    friend bool operator==(const InstrumentCommandArgument&, const InstrumentCommandArgument&) = default;
};

// One command of an instrument; `TavoCommand` and `RumaCommand` are its two kinds.
class InstrumentCommand {
public:
    InstrumentCommand(std::string name, std::optional<std::string> alias, int64_t opCode, std::string type,
                      std::vector<InstrumentCommandArgument> arguments, std::string description)
        : name(std::move(name)), alias(std::move(alias)), opCode(opCode), type(std::move(type)),
          arguments(std::move(arguments)), description(std::move(description)) {}
    virtual ~InstrumentCommand() = default;

    virtual Shardmill::InstrumentType instrument() const = 0;

    std::string name;
    std::optional<std::string> alias;
    int64_t opCode;
    std::string type;
    std::vector<InstrumentCommandArgument> arguments;
    std::string description; // also the command's text form
};

using CommandDictionary = std::map<int64_t, std::shared_ptr<const InstrumentCommand>>;

namespace InstrumentCommandReader {

// Loads "<baseName>.xml" from the directory: none without a directory or
// without the file (a warning is logged then); an unreadable file throws
// `extractionError` "Failed to read content of XML <path>".
std::optional<DefinitionDocument> getXML(const std::string& baseName, const DefinitionDirectory& assets);

// The `argument` children of the command's single `field`.
std::vector<InstrumentCommandArgument> extractArguments(const pugi::xml_node& command);

// Reads the command dictionary, building each record with `make`. The first
// command of an opcode stays; unusable definitions are skipped. A stop request
// throws `cancellationError`.
CommandDictionary extractCommands(
    const std::string& baseName, const DefinitionDirectory& assets,
    const std::function<std::shared_ptr<const InstrumentCommand>(std::string, std::optional<std::string>, int64_t,
                                                                 std::string, std::vector<InstrumentCommandArgument>,
                                                                 std::string)>& make,
    std::stop_token stop = {});

} // namespace InstrumentCommandReader

class TavoCommand final : public InstrumentCommand {
public:
    using InstrumentCommand::InstrumentCommand;
    Shardmill::InstrumentType instrument() const override { return Shardmill::InstrumentType::tavo; }
    // The dictionary of "tavo_cmd" (or another base name) in the directory.
    static CommandDictionary extractCommands(const std::string& baseName, const DefinitionDirectory& assets,
                                             std::stop_token stop = {});
    static CommandDictionary commands(const DefinitionDirectory& assets, std::stop_token stop = {}) {
        return extractCommands("tavo_cmd", assets, stop);
    }
};

class RumaCommand final : public InstrumentCommand {
public:
    using InstrumentCommand::InstrumentCommand;
    Shardmill::InstrumentType instrument() const override { return Shardmill::InstrumentType::ruma; }
    static CommandDictionary extractCommands(const std::string& baseName, const DefinitionDirectory& assets,
                                             std::stop_token stop = {});
    static CommandDictionary commands(const DefinitionDirectory& assets, std::stop_token stop = {}) {
        return extractCommands("ruma_cmd", assets, stop);
    }
};

} // namespace PacketDecoder
