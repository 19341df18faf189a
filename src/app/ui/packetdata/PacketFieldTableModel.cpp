/*
 * Keeps its own copy of the content model's filtered rows and turns them into table cells on
 * request. A rowsChanged or filterChanged signal leads to reload, which swaps the copy inside a
 * model reset, and the view then asks data for texts, tooltips and colours. Sorting goes the other
 * way: sort hands a new order to the content model and leaves the copy as it is until a signal
 * comes back.
 */
#include "app/ui/packetdata/PacketFieldTableModel.hpp"

#include <QBrush>
#include <QColor>

#include "app/ui/packetdata/PacketContentViewModel.hpp"

namespace Corvale {

PacketFieldTableModel::PacketFieldTableModel(PacketContentViewModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model) {
    connect(&model_, &PacketContentViewModel::rowsChanged, this, [this] { reload(); });
    connect(&model_, &PacketContentViewModel::filterChanged, this, [this] { reload(); });
    reload();
}

void PacketFieldTableModel::reload() {
    beginResetModel();
    rows_ = model_.filteredRows();
    endResetModel();
}

int PacketFieldTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PacketFieldTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

// Rows are searched in display order, so the cost grows with the rows shown; the result holds
// until the next reload.
int PacketFieldTableModel::row(const Support::UUID& id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return int(i);
    return -1;
}

QVariant PacketFieldTableModel::data(const QModelIndex& index, int role) const {
    // A valid index has no negative row, so only the upper bound needs a check.
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const auto& item = rows_[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (Column(index.column())) {
        case name: return QString::fromStdString(item.name());
        case value: return QString::fromStdString(item.valueText());
        case rawValue: return QString::fromStdString(item.hexValue());
        case byteNumber: return QString::number(item.byteNumber());
        case bitNumber: return QString::number(item.bitNumber());
        case size: return QString::number(item.size());
        case type: return QString::fromStdString(item.type());
        default: return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == name) return QString::fromStdString(item.description());
    if (role == Qt::ForegroundRole && (index.column() == name || index.column() == value)) {
        switch (item.valueColor()) {
        case PacketDataItem::ValueColor::green: return QBrush(QColor(40, 205, 65));
        case PacketDataItem::ValueColor::red: return QBrush(QColor(255, 59, 48));
        // label gives no brush, so the view keeps its palette's text colour.
        case PacketDataItem::ValueColor::label: return {};
        }
    }
    return {};
}

QVariant PacketFieldTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* titles[] = {"Name", "Value", "Raw Value", "Byte #", "Bit #", "Size", "Type"};
    return section >= 0 && section < columnCount_ ? QString(titles[section]) : QVariant();
}

void PacketFieldTableModel::sort(int column, Qt::SortOrder order) {
    using PacketContent::Column;
    // One key per table column, in the order of the Column enum: Byte # sorts by bitPosition, and
    // the empty last key makes Type unsortable.
    static const std::optional<Column> keys[] = {Column::name,        Column::value,     Column::rawValue,
                                                 Column::bitPosition, Column::bitNumber, Column::size,
                                                 std::nullopt};
    if (column < 0 || column >= columnCount_ || !keys[column]) return;
    // The clicked column first, the earlier ones after it.
    auto sortOrder = model_.sortOrder();
    // The column is taken out of its old place first so that it occurs once: value, name with a
    // click on name becomes name, value.
    std::erase_if(sortOrder, [&](const auto& c) { return c.column == *keys[column]; });
    sortOrder.insert(sortOrder.begin(), {*keys[column], order == Qt::AscendingOrder});
    model_.setSortOrder(std::move(sortOrder));
}

} // namespace Corvale
