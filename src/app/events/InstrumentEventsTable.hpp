#pragma once
// What the Instrument Events table shows of its rows: the sort keys of its
// columns (Run Time and UTC sort by run time, ID by the event identifier in
// plain text order, Instrument Time by instrument time) and the rows left by
// the status bar's search and filter. The search keeps rows whose event
// identifier contains the whole search text (literal and case-sensitive: no
// trimming, no case folding); the filter keeps rows with a command.
//
//   auto shown = Corvale::InstrumentEventsTable::filteredRows(rows, "EXEC", true);

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/events/InstrumentEventsRow.hpp"
#include "app/models/TableSortOrder.hpp"

namespace Corvale {

struct InstrumentEventsTable {
    enum class SortKey { runTime, type, instrumentTime };
    using SortComparator = TableSortComparator<SortKey>;

    // The positions in `rows` of the rows shown, in the order of `rows`.
    static std::vector<uint32_t> filteredRows(const std::vector<InstrumentEventsRow>& rows, std::string_view search,
                                              bool isFiltering);
    static void sort(std::vector<InstrumentEventsRow>& rows, const std::vector<SortComparator>& order);
};

} // namespace Corvale
