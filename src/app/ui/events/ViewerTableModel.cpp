/*
 * Presents the viewer model's shown rows as a flat Qt table. A filteredRowsChanged signal resets
 * the whole table, while a time set-up change only announces new text in the UTC column, so the
 * selection survives it.
 */
#include "app/ui/events/ViewerTableModel.hpp"

#include "app/time/TimeSetup.hpp"
#include "app/ui/events/ViewerModel.hpp"

namespace Corvale {

ViewerTableModel::ViewerTableModel(ViewerModel& model, std::shared_ptr<TimeSetup> timeSetup, QStringList titles,
                                   int utcColumn, QObject* parent)
    : QAbstractTableModel(parent), timeSetup_(std::move(timeSetup)), titles_(std::move(titles)), utcColumn_(utcColumn) {
    connect(&model, &ViewerModel::filteredRowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { refreshDates(); });
}

// A valid parent is a cell, and cells have no children here, so the answer for it must be 0.
int ViewerTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shownRows()); }

int ViewerTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(titles_.size()); }

QVariant ViewerTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < titles_.size() ? titles_[section] : QVariant();
}

QString ViewerTableModel::utcText(double instrumentTime) const {
    return QString::fromStdString(timeSetup_->dateString(instrumentTime, ""));
}

void ViewerTableModel::refreshDates() {
    // With 5 shown rows the range runs from row 0 to row 4; with none there would be no valid
    // index to announce.
    if (rowCount() > 0) emit dataChanged(index(0, utcColumn_), index(rowCount() - 1, utcColumn_), {Qt::DisplayRole});
}

} // namespace Corvale
