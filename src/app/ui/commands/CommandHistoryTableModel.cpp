/*
 * Serves cells straight from the view model, with no copy of the rows. A table row is a position
 * in filteredRows(), which in turn points into rows(). Sorting goes the other way: a header click
 * becomes a sort key for the model, which reorders and filters again. The headings, the count
 * pairs and the sort keys all rely on the order of the Column enum.
 */
#include "app/ui/commands/CommandHistoryTableModel.hpp"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

#include <fmt/format.h>

#include "app/ui/commands/CommandHistoryViewModel.hpp"

namespace Corvale {

CommandHistoryTableModel::CommandHistoryTableModel(CommandHistoryViewModel& model,
                                                   std::shared_ptr<TimeSetup> timeSetup, QObject* parent)
    : ViewerTableModel(model, std::move(timeSetup),
                       {"UTC", "Command", "Instrument Time", "Accepted", "Executed", "Rejected"}, utc, parent),
      model_(model) {}

size_t CommandHistoryTableModel::shownRows() const { return model_.filteredRows().size(); }

QVariant CommandHistoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= model_.filteredRows().size()) return {};
    // Two lookups: with filteredRows() holding {2, 5}, table row 1 shows rows()[5].
    const auto& row = model_.rows()[model_.filteredRows()[size_t(index.row())]];
    if (index.column() >= acceptedCount) {
        const std::pair<int64_t, bool> counts[] = {{row.acceptedCount, row.acceptedCountOverflow},
                                                   {row.executedCount, row.executedCountOverflow},
                                                   {row.rejectedCount, row.rejectedCountOverflow}};
        // The pairs follow the enum from acceptedCount on: executedCount is 4 and acceptedCount 3,
        // so index 1 picks the executed pair.
        const auto& [count, overflow] = counts[index.column() - acceptedCount];
        if (role == Qt::ForegroundRole)
            return overflow ? QBrush(Qt::red) : QGuiApplication::palette().brush(QPalette::Text);
        return role == Qt::DisplayRole ? QVariant(QString::number(count)) : QVariant();
    }
    if (role == Qt::ToolTipRole && index.column() == commandName)
        return row.command ? QString::fromStdString(row.command->description) : QString();
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case utc:
        return utcText(row.instrumentTime);
    case commandName:
        // A command without an alias leaves the cell empty, yet its description still appears as
        // the tooltip.
        return row.command && row.command->alias ? QString::fromStdString(*row.command->alias) : QString();
    // Only Instrument Time gets here, since the count columns have returned above; 12.5 reads
    // "12.5000 s".
    default:
        return QString::fromStdString(fmt::format("{:.4f} s", row.instrumentTime));
    }
}

void CommandHistoryTableModel::sort(int column, Qt::SortOrder order) {
    using Key = CommandHistoryTable::SortKey;
    // UTC and Instrument Time sort alike; Command does not sort.
    static const std::optional<Key> keys[] = {Key::instrumentTime, std::nullopt,       Key::instrumentTime,
                                              Key::acceptedCount,  Key::executedCount, Key::rejectedCount};
    // Column -1, which Qt uses for no sort column, and Command leave the model's order as it is.
    if (column < 0 || column >= int(std::size(keys)) || !keys[column]) return;
    model_.setSortOrder({{*keys[column], order == Qt::AscendingOrder}});
}

} // namespace Corvale
