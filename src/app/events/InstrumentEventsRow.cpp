/*
 * Builds one event row from seven fields. Two routes lead to it: make picks the fields out of
 * named data elements and goes through fromFields, while fromTavoFields takes ready fields and a
 * dictionary already reduced by tavoCommands. Both share timed for the times and lookUp for the
 * command, and differ in how the row owns its command.
 */
#include "app/events/InstrumentEventsRow.hpp"

#include "PacketHandler/time/InstrumentTime.hpp"

namespace Corvale {

std::optional<InstrumentEventsRow>
InstrumentEventsRow::make(const std::vector<PacketDecoder::PacketDataElement>& elements, const Support::UUID& id,
                          std::optional<Support::Date> startTime, std::optional<double> launchTime,
                          std::optional<Support::Date> epoch, const PacketDecoder::CommandDictionary& commands) {
    if (elements.empty()) return std::nullopt;
    std::array<const PacketDecoder::PacketDataElement*, 7> found{};
    // The order of fieldNames fixes the slots used below: 0 seconds, 1 ticks, 2 type, 3 to 6 the
    // parameters. The first element of a name wins, and one missing name gives no row.
    for (size_t f = 0; f < fieldNames.size(); ++f) {
        for (const auto& element : elements)
            if (element.name.get() == fieldNames[f]) {
                found[f] = &element;
                break;
            }
        if (!found[f]) return std::nullopt;
    }
    const auto& state = found[2]->state;
    if (!state) return std::nullopt;
    const std::string type = *state;
    Fields fields;
    fields.seconds = found[0]->rawValue;
    fields.ticks = found[1]->rawValue;
    fields.type = type;
    for (size_t p = 0; p < 4; ++p) fields.parameters[p] = found[3 + p]->rawValue;
    return fromFields(fields, id, startTime, launchTime, epoch, commands);
}

namespace {

// The cast also gives false for a null entry, so callers need no check of their own.
bool isTavo(const std::shared_ptr<const PacketDecoder::InstrumentCommand>& command) {
    return dynamic_cast<const PacketDecoder::TavoCommand*>(command.get()) != nullptr;
}

// The command stored under the event's op code, when it is an "EXEC_CMD".
const std::shared_ptr<const PacketDecoder::InstrumentCommand>*
lookUp(std::string_view type, const std::array<int64_t, 4>& parameters,
       const PacketDecoder::CommandDictionary& commands) {
    if (type != InstrumentEventsRow::executedCommand || commands.empty()) return nullptr;
    // The third parameter is the high part of the op code and the fourth the low byte: 18 and 52
    // give 18 * 256 + 52 = 4660.
    const auto found = commands.find((parameters[2] << 8) | parameters[3]);
    return found == commands.end() ? nullptr : &found->second;
}

InstrumentEventsRow timed(const InstrumentEventsRow::Fields& fields, const Support::UUID& id,
                          std::optional<Support::Date> startTime, std::optional<double> launchTime,
                          std::optional<Support::Date> epoch) {
    InstrumentEventsRow row;
    row.id = id;
    // A tick is 20 microseconds: 100 seconds and 25000 ticks give 100.5.
    row.instrumentTime = double(fields.seconds) + double(fields.ticks) * 0.00002;
    // A run time that cannot be worked out becomes 0.0 and looks the same as a true zero, while a
    // missing date stays empty.
    row.runTime = PacketHandler::instrumentRunTime(row.instrumentTime, startTime, launchTime, epoch).value_or(0.0);
    row.utc = PacketHandler::instrumentDate(row.instrumentTime, startTime, launchTime, epoch);
    row.type = std::string(fields.type);
    row.parameters = fields.parameters;
    return row;
}

} // namespace

InstrumentEventsRow InstrumentEventsRow::fromFields(const Fields& fields, const Support::UUID& id,
                                                    std::optional<Support::Date> startTime,
                                                    std::optional<double> launchTime,
                                                    std::optional<Support::Date> epoch,
                                                    const PacketDecoder::CommandDictionary& commands) {
    auto row = timed(fields, id, startTime, launchTime, epoch);
    row.command = resolveCommand(fields.type, fields.parameters, commands);
    return row;
}

InstrumentEventsRow InstrumentEventsRow::fromTavoFields(const Fields& fields, const Support::UUID& id,
                                                        std::optional<Support::Date> startTime,
                                                        std::optional<double> launchTime,
                                                        std::optional<Support::Date> epoch,
                                                        const PacketDecoder::CommandDictionary& tavoCommands,
                                                        const std::shared_ptr<const void>& keeper) {
    auto row = timed(fields, id, startTime, launchTime, epoch);
    // The row's pointer shares ownership with keeper, not with the command, so keeper must hold
    // the dictionary's commands alive for as long as the row lives. The command's type is not
    // checked here, which is why the dictionary has to come from tavoCommands.
    if (const auto* command = lookUp(fields.type, fields.parameters, tavoCommands))
        row.command = std::shared_ptr<const PacketDecoder::InstrumentCommand>(keeper, command->get());
    return row;
}

std::shared_ptr<const PacketDecoder::InstrumentCommand>
InstrumentEventsRow::resolveCommand(std::string_view type, const std::array<int64_t, 4>& parameters,
                                    const PacketDecoder::CommandDictionary& commands) {
    const auto* command = lookUp(type, parameters, commands);
    // Copying the pointer makes the row a co-owner of the command. A command of another kind is
    // treated like an unknown op code: the row stands without one.
    return command && isTavo(*command) ? *command : nullptr;
}

PacketDecoder::CommandDictionary InstrumentEventsRow::tavoCommands(const PacketDecoder::CommandDictionary& commands) {
    PacketDecoder::CommandDictionary tavo;
    // Entries are added in the order of the source, so with an ordered map each belongs at the end
    // and the hint saves a search.
    for (const auto& [opCode, command] : commands)
        if (isTavo(command)) tavo.emplace_hint(tavo.end(), opCode, command);
    return tavo;
}

} // namespace Corvale
