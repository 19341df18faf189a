/*
 * Presents the dialog model's rows to a list view without keeping a copy, so every change to them
 * has to be wrapped in the matching begin and end calls. A drag can arrive by two routes:
 * dropMimeData() decodes row numbers and resets the list, while moveRows() announces a precise
 * move. Both end in the dialog model's move and then emit rowsMovedByDrag, after which the owner
 * can restore the highlight.
 */
#include "app/ui/trends/HKComposerListModel.hpp"

#include <QColor>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QMimeData>
#include <QPalette>

#include "app/trends/HKTrendsComposerDialogModel.hpp"

namespace Corvale {

namespace {

// Shared by mimeTypes(), mimeData() and the drop checks; they must agree or drops are refused.
constexpr const char* rowsType = "application/x-corvale-composer-rows";

} // namespace

HKComposerListModel::HKComposerListModel(HKTrendsComposerDialogModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model) {}

int HKComposerListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : int(model_.rows().size());
}

QVariant HKComposerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= model_.rows().size()) return {};
    const auto& row = model_.rows()[size_t(index.row())];
    if (role == Qt::DisplayRole) return QString::fromStdString(row.label);
    // The key identifies a row across reorderings, which its row number does not.
    if (role == Qt::UserRole) return QString::fromStdString(row.key);
    if (role == Qt::ForegroundRole) {
        if (!row.color) return QGuiApplication::palette().brush(QPalette::Text);
        return QBrush(QColor::fromRgbF(float(row.color->r), float(row.color->g), float(row.color->b),
                                       float(row.color->a)));
    }
    return {};
}

Qt::ItemFlags HKComposerListModel::flags(const QModelIndex& index) const {
    // Only the empty root index accepts drops, so a drag lands between rows and not on one.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList HKComposerListModel::mimeTypes() const { return {rowsType}; }

QMimeData* HKComposerListModel::mimeData(const QModelIndexList& indexes) const {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The payload is a plain run of 32-bit row numbers without a count; the reader goes on until
    // the bytes end.
    for (const auto& index : indexes)
        if (index.isValid()) stream << qint32(index.row());
    auto* data = new QMimeData;
    data->setData(rowsType, bytes);
    return data;
}

bool HKComposerListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                          const QModelIndex&) const {
    return data && data->hasFormat(rowsType) && action == Qt::MoveAction;
}

bool HKComposerListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                       const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, 0, parent)) return false;
    // The set drops duplicates and puts the offsets in ascending order, whatever order the rows
    // were selected in.
    std::set<size_t> offsets;
    QDataStream stream(data->data(rowsType));
    while (!stream.atEnd()) {
        qint32 offset = -1;
        stream >> offset;
        if (offset >= 0 && size_t(offset) < model_.rows().size()) offsets.insert(size_t(offset));
    }
    if (offsets.empty()) return false;
    // A row of 0 or more is a gap between rows, a valid parent means the row dropped on, and
    // neither means the end. With four rows, a drop in the empty space below gives target 4.
    size_t target = model_.rows().size();
    if (row >= 0) target = size_t(row);
    else if (parent.isValid()) target = size_t(parent.row());
    move(offsets, target);
    emit rowsMovedByDrag();
    // Returning false keeps the view from removing the dragged rows: they moved.
    return false;
}

bool HKComposerListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                   const QModelIndex& destinationParent, int destinationChild) {
    const int rows = rowCount();
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > rows || destinationChild < 0 || destinationChild > rows)
        return false;
    // Qt refuses a move that would change nothing. For rows 1 and 2, destinations 1, 2 and 3 are
    // refused here, before the dialog model is touched, while 0 and 4 go ahead.
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild)) return false;
    std::set<size_t> offsets;
    for (int i = 0; i < count; ++i) offsets.insert(size_t(sourceRow + i));
    model_.move(offsets, size_t(destinationChild));
    endMoveRows();
    emit rowsMovedByDrag();
    return true;
}

void HKComposerListModel::move(const std::set<size_t>& offsets, size_t target) {
    beginResetModel();
    model_.move(offsets, target);
    // A reset makes the view forget its current row, and this method emits no signal, so a direct
    // caller has to restore the highlight itself.
    endResetModel();
}

void HKComposerListModel::reload() {
    beginResetModel();
    endResetModel();
}

} // namespace Corvale
