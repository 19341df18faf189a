/*
 * Works out which rows the table shows and in what order, filteredRows by index without touching
 * the rows and sort by reordering them in place, so indexes taken before a sort must be worked out
 * again after it.
 */
#include "app/commands/CommandHistoryTable.hpp"

namespace Corvale {

namespace {

// An empty search keeps even a row without a command; other text drops it, as there is no name to
// look in.
bool matches(const CommandHistoryRow& row, std::string_view search) {
    if (search.empty()) return true;
    if (!row.command) return false;
    if (row.command->alias && std::string_view(*row.command->alias).find(search) != std::string_view::npos)
        return true;
    return std::string_view(row.command->name).find(search) != std::string_view::npos;
}

} // namespace

std::vector<uint32_t> CommandHistoryTable::filteredRows(const std::vector<CommandHistoryRow>& rows,
                                                        std::string_view search, bool isFiltering) {
    std::vector<uint32_t> shown;
    shown.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (isFiltering && !rows[i].command) continue;
        if (!matches(rows[i], search)) continue;
        shown.push_back(uint32_t(i));
    }
    return shown;
}

void CommandHistoryTable::sort(std::vector<CommandHistoryRow>& rows, const std::vector<SortComparator>& order) {
    sortRows(rows, order, [](const CommandHistoryRow& a, const CommandHistoryRow& b, SortKey key) -> std::weak_ordering {
        switch (key) {
        case SortKey::acceptedCount:
            return a.acceptedCount <=> b.acceptedCount;
        case SortKey::executedCount:
            return a.executedCount <=> b.executedCount;
        case SortKey::rejectedCount:
            return a.rejectedCount <=> b.rejectedCount;
        case SortKey::instrumentTime:
            break;
        }
        // Instrument times are doubles, whose <=> gives a partial ordering that does not convert
        // to the weak one returned here; std::weak_order ranks NaN as well.
        return std::weak_order(a.instrumentTime, b.instrumentTime);
    });
}

} // namespace Corvale
