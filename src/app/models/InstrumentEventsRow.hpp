#pragma once
// One row of the instrument-events table: an event the instrument logged in
// an event message, with its instrument and run times, date, type text,
// parameters and, for an executed command, the command.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct InstrumentEventsRow {
    Support::UUID id;
    double instrumentTime = 0;
    double runTime = 0;
    std::optional<Support::Date> utc;
    std::string type;
    std::vector<int64_t> parameters;
    std::shared_ptr<const PacketDecoder::InstrumentCommand> command;
};

} // namespace Corvale
