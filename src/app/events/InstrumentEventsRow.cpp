#include "app/events/InstrumentEventsRow.hpp"

#include "PacketHandler/time/InstrumentTime.hpp"

namespace Corvale {

std::optional<InstrumentEventsRow>
InstrumentEventsRow::make(const std::vector<PacketDecoder::PacketDataElement>& elements, const Support::UUID& id,
                          std::optional<Support::Date> startTime, std::optional<double> launchTime,
                          std::optional<Support::Date> epoch, const PacketDecoder::CommandDictionary& commands) {
    if (elements.empty()) return std::nullopt;
    std::array<const PacketDecoder::PacketDataElement*, 7> found{};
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

InstrumentEventsRow InstrumentEventsRow::fromFields(const Fields& fields, const Support::UUID& id,
                                              std::optional<Support::Date> startTime, std::optional<double> launchTime,
                                              std::optional<Support::Date> epoch,
                                              const PacketDecoder::CommandDictionary& commands) {
    InstrumentEventsRow row;
    row.id = id;
    row.instrumentTime = double(fields.seconds) + double(fields.ticks) * 0.00002;
    row.runTime = PacketHandler::instrumentRunTime(row.instrumentTime, startTime, launchTime, epoch).value_or(0.0);
    row.utc = PacketHandler::instrumentDate(row.instrumentTime, startTime, launchTime, epoch);
    row.type = std::string(fields.type);
    row.parameters = fields.parameters;
    row.command = resolveCommand(fields.type, fields.parameters, commands);
    return row;
}

std::shared_ptr<const PacketDecoder::InstrumentCommand>
InstrumentEventsRow::resolveCommand(std::string_view type, const std::array<int64_t, 4>& parameters,
                                    const PacketDecoder::CommandDictionary& commands) {
    if (type != executedCommand || commands.empty()) return nullptr;
    const int64_t opCode = (parameters[2] << 8) | parameters[3];
    const auto found = commands.find(opCode);
    if (found == commands.end() || !dynamic_cast<const PacketDecoder::TavoCommand*>(found->second.get()))
        return nullptr;
    return found->second;
}

} // namespace Corvale
