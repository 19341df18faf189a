#pragma once
// One row of the Instrument Events window: an event the instrument reported
// in an event-message packet, read by the Tavo conventions. The instrument
// time is ELSEC + ELSSEC × 2e-5 (sub-second ticks of 20 µs); run time and
// UTC date follow from the project's instrument start, launch time and clock
// epoch (0 and none when they cannot be worked out). An "EXEC_CMD" event
// names its telecommand by the op code EL3PARAM << 8 | EL4PARAM (an OR, so
// an EL4PARAM above 255 overlaps the shifted bits), looked up among the Tavo
// commands of the dictionary. The events extraction makes the rows; the
// events table shows them. A value; any thread.
//
//   auto row = Corvale::InstrumentEventsRow::make(elements, packet.uuid(), start, launch, epoch, commands);

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct InstrumentEventsRow {
    // The decoded values a row is made of.
    struct Fields {
        int64_t seconds = 0;   // ELSEC
        int64_t ticks = 0;     // ELSSEC
        std::string_view type; // the state name of ELID
        std::array<int64_t, 4> parameters{}; // EL1PARAM to EL4PARAM
    };
    // The names of the seven fields, in the order of `Fields`.
    static constexpr std::array<std::string_view, 7> fieldNames{"ELSEC",    "ELSSEC",   "ELID",    "EL1PARAM",
                                                                "EL2PARAM", "EL3PARAM", "EL4PARAM"};
    // The event identifier of an executed telecommand.
    static constexpr std::string_view executedCommand = "EXEC_CMD";

    Support::UUID id = Support::UUID::nil();
    double instrumentTime = 0;
    double runTime = 0;
    std::optional<Support::Date> utc;
    std::string type;
    std::array<int64_t, 4> parameters{};
    std::shared_ptr<const PacketDecoder::InstrumentCommand> command;

    // The row of one packet's decoded elements, each field taken from the
    // first element of its name; none for no elements, a field missing or
    // an ELID without a state name.
    static std::optional<InstrumentEventsRow> make(const std::vector<PacketDecoder::PacketDataElement>& elements,
                                                   const Support::UUID& id, std::optional<Support::Date> startTime,
                                                   std::optional<double> launchTime,
                                                   std::optional<Support::Date> epoch,
                                                   const PacketDecoder::CommandDictionary& commands);
    // The row of values already read.
    static InstrumentEventsRow fromFields(const Fields& fields, const Support::UUID& id,
                                    std::optional<Support::Date> startTime, std::optional<double> launchTime,
                                    std::optional<Support::Date> epoch,
                                    const PacketDecoder::CommandDictionary& commands);

    // The Tavo command an "EXEC_CMD" event with these parameters names; none
    // for other events and unknown op codes.
    static std::shared_ptr<const PacketDecoder::InstrumentCommand>
    resolveCommand(std::string_view type, const std::array<int64_t, 4>& parameters,
                   const PacketDecoder::CommandDictionary& commands);
    // The Tavo commands of a dictionary: rows made with these by
    // `fromTavoFields` need no check of each command's kind.
    static PacketDecoder::CommandDictionary tavoCommands(const PacketDecoder::CommandDictionary& commands);
    // As `fromFields`, with a dictionary of Tavo commands only. The row's
    // command is held through `keeper` (which keeps the dictionary alive),
    // so that threads making many rows at once do not all count references
    // on the same few commands.
    static InstrumentEventsRow fromTavoFields(const Fields& fields, const Support::UUID& id,
                                              std::optional<Support::Date> startTime,
                                              std::optional<double> launchTime, std::optional<Support::Date> epoch,
                                              const PacketDecoder::CommandDictionary& tavoCommands,
                                              const std::shared_ptr<const void>& keeper);
};

} // namespace Corvale
