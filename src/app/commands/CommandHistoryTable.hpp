#pragma once
// What the Executed Commands table shows of its rows: the sort keys of its
// columns (UTC and Instrument Time sort by instrument time; Accepted,
// Executed and Rejected by their counts; Command does not sort) and the
// rows left by the status bar's search and filter. The search keeps rows
// whose command's alias or name contains the whole search text, literal and
// case-sensitive as the instrument-events search; the filter keeps rows
// with a known command.

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/commands/CommandHistoryRow.hpp"
#include "app/models/TableSortOrder.hpp"

namespace Corvale {

struct CommandHistoryTable {
    enum class SortKey { instrumentTime, acceptedCount, executedCount, rejectedCount };
    using SortComparator = TableSortComparator<SortKey>;

    // The positions in `rows` of the rows shown, in the order of `rows`.
    static std::vector<uint32_t> filteredRows(const std::vector<CommandHistoryRow>& rows, std::string_view search,
                                              bool isFiltering);
    static void sort(std::vector<CommandHistoryRow>& rows, const std::vector<SortComparator>& order);
};

} // namespace Corvale
