/*
 * Turns history entries into display rows: the constructor copies the generation time, command
 * pointer and counters of one entry, and rows() builds one per entry before sorting them by time.
 */
#include "app/commands/CommandHistoryRow.hpp"

#include <algorithm>

namespace Corvale {

CommandHistoryRow::CommandHistoryRow(const CommandHistoryEntry& entry)
    : id(Support::UUID()), instrumentTime(entry.generationTime), instrumentDate(entry.generationDate),
      command(entry.command), acceptedCount(entry.acceptedCount), acceptedCountOverflow(entry.acceptedCountOverflow),
      executedCount(entry.executedCount), executedCountOverflow(entry.executedCountOverflow),
      rejectedCount(entry.rejectedCount), rejectedCountOverflow(entry.rejectedCountOverflow) {}

std::vector<CommandHistoryRow> CommandHistoryRow::rows(const std::vector<CommandHistoryEntry>& history) {
    std::vector<CommandHistoryRow> rows;
    rows.reserve(history.size());
    for (const auto& entry : history) rows.emplace_back(entry);
    // The sort is stable, so entries timed 5, 3, 5 come out as the second, the first, the third.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.instrumentTime < b.instrumentTime; });
    return rows;
}

} // namespace Corvale
