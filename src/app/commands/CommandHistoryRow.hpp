#pragma once
// One row of the Executed Commands table: a command-status record of the
// project's command history with its generation time and date, the command
// it names and the instrument's accepted, executed and rejected counters
// with their overflow flags. Every row gets a new identity when it is made,
// so the rows of a later update never match earlier ones. A value.
//
//   auto rows = Corvale::CommandHistoryRow::rows(project->commandHistory->history());

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "PacketDecoder/definitions/InstrumentCommand.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/commands/CommandHistoryEntry.hpp"

namespace Corvale {

struct CommandHistoryRow {
    Support::UUID id;
    double instrumentTime = 0;
    std::optional<Support::Date> instrumentDate;
    std::shared_ptr<const PacketDecoder::InstrumentCommand> command;
    int64_t acceptedCount = 0;
    bool acceptedCountOverflow = false;
    int64_t executedCount = 0;
    bool executedCountOverflow = false;
    int64_t rejectedCount = 0;
    bool rejectedCountOverflow = false;

    explicit CommandHistoryRow(const CommandHistoryEntry& entry);

    // One row per entry, stably sorted by ascending instrument time (entries
    // of equal time keep the history's order).
    static std::vector<CommandHistoryRow> rows(const std::vector<CommandHistoryEntry>& history);
};

} // namespace Corvale
