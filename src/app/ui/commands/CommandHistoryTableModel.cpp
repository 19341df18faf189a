#include "app/ui/commands/CommandHistoryTableModel.hpp"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <fmt/format.h>

#include "app/time/TimeSetup.hpp"
#include "app/ui/commands/CommandHistoryViewModel.hpp"

namespace Corvale {

CommandHistoryTableModel::CommandHistoryTableModel(CommandHistoryViewModel& model,
                                                   std::shared_ptr<TimeSetup> timeSetup, QObject* parent)
    : QAbstractTableModel(parent), model_(model), timeSetup_(std::move(timeSetup)) {
    connect(&model_, &CommandHistoryViewModel::filteredRowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int CommandHistoryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(model_.filteredRows().size());
}

int CommandHistoryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant CommandHistoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= model_.filteredRows().size()) return {};
    const auto& row = model_.rows()[model_.filteredRows()[size_t(index.row())]];
    const auto count = [&]() -> std::pair<int64_t, bool> {
        switch (index.column()) {
        case acceptedCount:
            return {row.acceptedCount, row.acceptedCountOverflow};
        case executedCount:
            return {row.executedCount, row.executedCountOverflow};
        default:
            return {row.rejectedCount, row.rejectedCountOverflow};
        }
    };
    const bool isCount = index.column() >= acceptedCount;
    if (role == Qt::ToolTipRole && index.column() == commandName)
        return row.command ? QString::fromStdString(row.command->description) : QString();
    if (role == Qt::ForegroundRole && isCount)
        return count().second ? QBrush(Qt::red) : QGuiApplication::palette().brush(QPalette::Text);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case utc:
        return QString::fromStdString(timeSetup_->dateString(row.instrumentTime, ""));
    case commandName:
        return row.command && row.command->alias ? QString::fromStdString(*row.command->alias) : QString();
    case instrumentTime:
        return QString::fromStdString(fmt::format("{:.4f} s", row.instrumentTime));
    default:
        return isCount ? QString::number(count().first) : QVariant();
    }
}

QVariant CommandHistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    static const char* titles[] = {"UTC", "Command", "Instrument Time", "Accepted", "Executed", "Rejected"};
    return section >= 0 && section < columnCount_ ? QString(titles[section]) : QVariant();
}

void CommandHistoryTableModel::sort(int column, Qt::SortOrder order) {
    using Key = CommandHistoryTable::SortKey;
    Key key;
    switch (column) {
    case utc:
    case instrumentTime:
        key = Key::instrumentTime;
        break;
    case acceptedCount:
        key = Key::acceptedCount;
        break;
    case executedCount:
        key = Key::executedCount;
        break;
    case rejectedCount:
        key = Key::rejectedCount;
        break;
    default:
        return;
    }
    model_.setSortOrder({{key, order == Qt::AscendingOrder}});
}

void CommandHistoryTableModel::refreshDates() {
    if (rowCount() > 0) emit dataChanged(index(0, utc), index(rowCount() - 1, utc), {Qt::DisplayRole});
}

} // namespace Corvale
