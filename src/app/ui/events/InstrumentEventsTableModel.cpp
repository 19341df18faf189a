/*
 * Turns the view model's filtered rows into table cells and header clicks into its sort order. A
 * table row is a position in filteredRows(), whose entry is in turn an index into rows(), so
 * data() goes through both on each call and keeps no copy of a row. Sorting is handed to the view
 * model; nothing is rearranged here.
 */
#include "app/ui/events/InstrumentEventsTableModel.hpp"

#include <fmt/format.h>

#include "app/ui/events/InstrumentEventsViewModel.hpp"

namespace Corvale {

InstrumentEventsTableModel::InstrumentEventsTableModel(InstrumentEventsViewModel& model,
                                                       std::shared_ptr<TimeSetup> timeSetup, QObject* parent)
    : ViewerTableModel(model, std::move(timeSetup), {"Run Time", "UTC", "ID", "Command", "Instrument Time"}, utc,
                       parent),
      model_(model) {}

size_t InstrumentEventsTableModel::shownRows() const { return model_.filteredRows().size(); }

QVariant InstrumentEventsTableModel::data(const QModelIndex& index, int role) const {
    // Checked against the current list, since an index made before the list shrank may still be
    // asked for; its cell is then empty.
    if (!index.isValid() || size_t(index.row()) >= model_.filteredRows().size()) return {};
    const auto& row = model_.rows()[model_.filteredRows()[size_t(index.row())]];
    if (role == Qt::ToolTipRole && index.column() == commandName)
        return row.command ? QString::fromStdString(row.command->description) : QString();
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case runTime:
        return QString::fromStdString(fmt::format("{:.3f} s", row.runTime));
    case utc:
        return utcText(row.instrumentTime);
    case type:
        return QString::fromStdString(row.type);
    case commandName:
        // Both the command and its alias may be missing, and either case gives an empty cell.
        return row.command && row.command->alias ? QString::fromStdString(*row.command->alias) : QString();
    case instrumentTime:
        return QString::fromStdString(fmt::format("{:.4f} s", row.instrumentTime));
    default:
        return {};
    }
}

void InstrumentEventsTableModel::sort(int column, Qt::SortOrder order) {
    using Key = InstrumentEventsTable::SortKey;
    // Run Time and UTC sort alike; Command does not sort.
    static const std::optional<Key> keys[] = {Key::runTime, Key::runTime, Key::type, std::nullopt,
                                              Key::instrumentTime};
    // keys is indexed by Column, so its entries must follow that enum. Column 3, Command, has an
    // empty entry and leaves the order as it is, as does the -1 Qt uses for no sort column.
    if (column < 0 || column >= int(std::size(keys)) || !keys[column]) return;
    model_.setSortOrder({{*keys[column], order == Qt::AscendingOrder}});
}

} // namespace Corvale
