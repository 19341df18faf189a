#include "app/ui/events/InstrumentEventsTableModel.hpp"

#include <fmt/format.h>

#include "app/time/TimeSetup.hpp"
#include "app/ui/events/InstrumentEventsViewModel.hpp"

namespace Corvale {

InstrumentEventsTableModel::InstrumentEventsTableModel(InstrumentEventsViewModel& model,
                                                       std::shared_ptr<TimeSetup> timeSetup, QObject* parent)
    : QAbstractTableModel(parent), model_(model), timeSetup_(std::move(timeSetup)) {
    connect(&model_, &InstrumentEventsViewModel::filteredRowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int InstrumentEventsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(model_.filteredRows().size());
}

int InstrumentEventsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant InstrumentEventsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= model_.filteredRows().size()) return {};
    const auto& row = model_.rows()[model_.filteredRows()[size_t(index.row())]];
    if (role == Qt::ToolTipRole && index.column() == commandName)
        return row.command ? QString::fromStdString(row.command->description) : QString();
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case runTime:
        return QString::fromStdString(fmt::format("{:.3f} s", row.runTime));
    case utc:
        return QString::fromStdString(timeSetup_->dateString(row.instrumentTime, ""));
    case type:
        return QString::fromStdString(row.type);
    case commandName:
        return row.command && row.command->alias ? QString::fromStdString(*row.command->alias) : QString();
    case instrumentTime:
        return QString::fromStdString(fmt::format("{:.4f} s", row.instrumentTime));
    default:
        return {};
    }
}

QVariant InstrumentEventsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    static const char* titles[] = {"Run Time", "UTC", "ID", "Command", "Instrument Time"};
    return section >= 0 && section < columnCount_ ? QString(titles[section]) : QVariant();
}

void InstrumentEventsTableModel::sort(int column, Qt::SortOrder order) {
    using Key = InstrumentEventsTable::SortKey;
    Key key;
    switch (column) {
    case runTime:
    case utc:
        key = Key::runTime;
        break;
    case type:
        key = Key::type;
        break;
    case instrumentTime:
        key = Key::instrumentTime;
        break;
    default:
        return;
    }
    model_.setSortOrder({{key, order == Qt::AscendingOrder}});
}

void InstrumentEventsTableModel::refreshDates() {
    if (rowCount() > 0) emit dataChanged(index(0, utc), index(rowCount() - 1, utc), {Qt::DisplayRole});
}

} // namespace Corvale
