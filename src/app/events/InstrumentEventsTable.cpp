/*
 * Chooses and orders the event rows to display. filteredRows returns positions and leaves the rows
 * alone, while sort reorders the rows themselves, so positions taken before a sort no longer match
 * and must be worked out again.
 */
#include "app/events/InstrumentEventsTable.hpp"

namespace Corvale {

std::vector<uint32_t> InstrumentEventsTable::filteredRows(const std::vector<InstrumentEventsRow>& rows,
                                                          std::string_view search, bool isFiltering) {
    std::vector<uint32_t> shown;
    shown.reserve(rows.size());
    const auto keep = [&](auto&& test) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (test(rows[i])) shown.push_back(uint32_t(i));
    };
    const auto contains = [search](const InstrumentEventsRow& row) {
        return std::string_view(row.type).find(search) != std::string_view::npos;
    };
    // The mode is chosen once, before the pass over the rows. With filter and search both on, a
    // row must pass both, and the pointer test spares rows without a command the text search.
    if (!isFiltering && search.empty()) keep([](const InstrumentEventsRow&) { return true; });
    else if (!isFiltering) keep(contains);
    else if (search.empty()) keep([](const InstrumentEventsRow& row) { return row.command != nullptr; });
    else keep([&](const InstrumentEventsRow& row) { return row.command && contains(row); });
    return shown;
}

void InstrumentEventsTable::sort(std::vector<InstrumentEventsRow>& rows, const std::vector<SortComparator>& order) {
    sortRows(rows, order, [](const InstrumentEventsRow& a, const InstrumentEventsRow& b, SortKey key) {
        switch (key) {
        case SortKey::runTime:
            // std::weak_order ranks NaN too, where <=> on doubles could answer unordered, which a
            // sort cannot use.
            return std::weak_order(a.runTime, b.runTime);
        case SortKey::type:
            return std::weak_ordering(a.type <=> b.type);
        case SortKey::instrumentTime:
            break;
        }
        return std::weak_order(a.instrumentTime, b.instrumentTime);
    });
}

} // namespace Corvale
