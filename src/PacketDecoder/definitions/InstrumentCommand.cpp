/*
 * Reads a command definition file into a dictionary keyed by opcode. One shared reader does the
 * work for both instrument families; each family passes in a factory function that builds its own
 * command class, so the parsing rules stay the same for both. Aliases are gathered in a first pass
 * and attached to the commands in a second. Incomplete definitions are skipped silently, whereas
 * an unreadable file or a stop request ends the reading with an exception.
 */
#include "PacketDecoder/definitions/InstrumentCommand.hpp"

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/PacketDecoderLogger.hpp"

namespace PacketDecoder {

namespace {

// The single child of a name, when there is exactly one.
std::optional<pugi::xml_node> single(const pugi::xml_node& element, const char* name) {
    auto found = children(element, name);
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

// None covers three cases: no description, more than one, or one without a text attribute. Both
// callers skip the argument or command then, but an empty text is still a description and is kept.
std::optional<std::string> singleDescription(const pugi::xml_node& element) {
    const auto description = single(element, "description");
    if (!description) return std::nullopt;
    return attribute(*description, "text");
}

// Every instantiation has the same signature and returns the base type, which lets its address
// serve as the factory parameter of the shared reader.
template <typename Command>
std::shared_ptr<const InstrumentCommand> makeCommand(std::string name, std::optional<std::string> alias,
                                                     int64_t opCode, std::string type,
                                                     std::vector<InstrumentCommandArgument> arguments,
                                                     std::string description) {
    return std::make_shared<Command>(std::move(name), std::move(alias), opCode, std::move(type),
                                     std::move(arguments), std::move(description));
}

} // namespace

namespace InstrumentCommandReader {

std::optional<DefinitionDocument> getXML(const std::string& baseName, const DefinitionDirectory& assets) {
    try {
        return DefinitionDocument::load(baseName, assets, "InstrumentCommand.getXML(with:assets:)", __LINE__);
    } catch (const DefinitionDocument::ReadFailure& failure) {
        // The path is taken from the failure itself, because its message holds only the file name.
        throw PacketDecoderError(PacketDecoderError::Case::extractionError, std::nullopt,
                                 "Failed to read content of XML " + failure.path.string());
    }
}

std::vector<InstrumentCommandArgument> extractArguments(const pugi::xml_node& command) {
    std::vector<InstrumentCommandArgument> arguments;
    const auto field = single(command, "field");
    // A command without exactly one field simply has no arguments here.
    if (!field) return arguments;
    for (const auto& argument : children(*field, "argument")) {
        const auto id = attribute(argument, "id"), type = attribute(argument, "type"),
                   defaultText = attribute(argument, "default");
        // An argument needs all three attributes, but the default need not be a number: "abc" and
        // also "0x10" are no decimal integers and become 0.
        if (!id || !type || !defaultText) continue;
        const auto description = singleDescription(argument);
        if (!description) continue;
        arguments.push_back({*id, *type, parseDecimal(*defaultText).value_or(0), *description});
    }
    return arguments;
}

CommandDictionary extractCommands(
    const std::string& baseName, const DefinitionDirectory& assets,
    const std::function<std::shared_ptr<const InstrumentCommand>(std::string, std::optional<std::string>, int64_t,
                                                                 std::string, std::vector<InstrumentCommandArgument>,
                                                                 std::string)>& make,
    std::stop_token stop) {
    CommandDictionary dictionary;
    const auto document = getXML(baseName, assets);
    if (!document) return dictionary;

    // Maps command name to alias, the reverse of how an alias element is named. It is filled
    // before any command is read, so an alias may stand after its command in the file. With two
    // aliases for one command, the later one wins.
    std::map<std::string, std::string> aliases;
    for (const auto& alias : document->definitions("alias")) {
        const auto name = attribute(alias, "name"), command = attribute(alias, "command");
        if (name && command) aliases.insert_or_assign(*command, *name);
    }

    for (const auto& command : document->definitions("command")) {
        if (stop.stop_requested()) throw PacketDecoderError(PacketDecoderError::Case::cancellationError);
        const auto name = attribute(command, "name");
        if (!name) continue;
        const auto description = singleDescription(command);
        if (!description) continue;
        const auto field = single(command, "field");
        if (!field) continue;
        const auto opcode = single(*field, "opcode");
        if (!opcode) continue;
        const auto valueText = attribute(*opcode, "value");
        // A missing value attribute passes through as none, so a parsed opcode guarantees that the
        // value text exists for the log message below.
        const auto opCode = parseInteger(valueText);
        if (!opCode) continue;
        const auto type = attribute(*opcode, "type");
        if (!type) continue;
        // The check runs on the parsed number, so "0x1A" and "26" are the same opcode. It also
        // runs after the tests above, so a definition dropped as incomplete does not occupy an
        // opcode that a later, complete one uses.
        if (dictionary.contains(*opCode)) {
            PacketDecoderLogger::logger()->debug("InstrumentCommand.extractCommands: command {} is an alias of "
                                                 "an earlier command with opcode {} -> ignore",
                                                 *name, *valueText);
            continue;
        }
        // Looked up by the name of the command being kept; an alias declared for a command skipped
        // as a duplicate is not carried over to the earlier one.
        const auto alias = aliases.find(*name);
        dictionary.emplace(*opCode, make(*name, alias == aliases.end() ? std::nullopt
                                                                        : std::optional<std::string>(alias->second),
                                         *opCode, *type, extractArguments(command), *description));
    }
    return dictionary;
}

} // namespace InstrumentCommandReader

CommandDictionary TavoCommand::extractCommands(const std::string& baseName, const DefinitionDirectory& assets,
                                               std::stop_token stop) {
    // The template argument alone decides the class of the stored records, and with it what
    // instrument() returns for them.
    return InstrumentCommandReader::extractCommands(baseName, assets, &makeCommand<TavoCommand>, stop);
}

CommandDictionary RumaCommand::extractCommands(const std::string& baseName, const DefinitionDirectory& assets,
                                               std::stop_token stop) {
    return InstrumentCommandReader::extractCommands(baseName, assets, &makeCommand<RumaCommand>, stop);
}

} // namespace PacketDecoder
