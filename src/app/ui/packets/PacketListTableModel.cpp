/*
 * Serves the list model's shown rows to a table view without storing any of them: each call asks
 * the list model for its current rows. A change of rows resets the whole table, while a change of
 * the time set-up redraws just the UTC column. Sections are logical indexes into
 * packetListColumns, whose order matches the enum, so a section number and a PacketListColumn
 * value can be converted into each other.
 */
#include "app/ui/packets/PacketListTableModel.hpp"

#include <QColor>

#include "app/time/TimeSetup.hpp"
#include "app/ui/packets/PacketListColumn.hpp"
#include "app/ui/packets/PacketListViewModel.hpp"

namespace Corvale {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QColor qColor(const Colours::PlatformColor& colour) {
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue), float(colour.alpha));
}

} // namespace

PacketListTableModel::PacketListTableModel(PacketListViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                                           QObject* parent)
    : QAbstractTableModel(parent), model_(model), timeSetup_(std::move(timeSetup)) {
    // The reset makes views drop their selection and current index, so whoever shows a selection
    // must set it again after this signal.
    connect(&model_, &PacketListViewModel::filteredPacketsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    if (timeSetup_) timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { refreshDates(); });
}

int PacketListTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(model_.filteredPackets().size());
}

int PacketListTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(packetListColumns.size());
}

QVariant PacketListTableModel::data(const QModelIndex& index, int role) const {
    const auto rows = model_.filteredPackets();
    if (!index.isValid() || index.row() >= int(rows.size()) || index.column() >= int(packetListColumns.size()))
        return {};
    const auto& row = rows[size_t(index.row())];
    const auto column = packetListColumns[size_t(index.column())].column;
    if (role == Qt::DisplayRole) {
        switch (column) {
        case PacketListColumn::packetCount: return qText(row.packetCountString);
        case PacketListColumn::packetGenerationTime: return qText(row.packetGenerationTimeString);
        case PacketListColumn::packetGenerationTimeUTC:
            // Without a time set-up the UTC cell stays empty.
            return timeSetup_ ? qText(row.packetGenerationTimeUTC(*timeSetup_)) : QString();
        case PacketListColumn::packetType: return qText(row.packetTypeString);
        case PacketListColumn::sequenceCount: return qText(row.sequenceCountString);
        case PacketListColumn::eventNumber: return qText(row.eventNumberString);
        case PacketListColumn::aid: return qText(row.aidString);
        case PacketListColumn::eventCount: return qText(row.eventCountString);
        }
    }
    // Other columns fall through to an empty value, which leaves the text in the view's own
    // colour.
    if (role == Qt::ForegroundRole) {
        if (column == PacketListColumn::eventNumber) return qColor(row.eventNumberColor());
        if (column == PacketListColumn::aid) return qColor(row.aidColor());
    }
    return {};
}

QVariant PacketListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(packetListColumns.size()))
        return {};
    return qText(packetListColumns[size_t(section)].title);
}

void PacketListTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= int(packetListColumns.size())) return;
    // A section that does not sort is turned away by sortPackets, which checks the column's
    // sortable flag.
    model_.sortPackets({{packetListColumns[size_t(column)].column, order == Qt::AscendingOrder}});
}

std::optional<int> PacketListTableModel::row(const Support::UUID& id) const {
    const auto rows = model_.filteredPackets();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return int(i);
    return std::nullopt;
}

void PacketListTableModel::refreshDates() {
    // With no rows the last index would be row -1, which is no valid range for dataChanged.
    if (rowCount() == 0) return;
    const int column = int(PacketListColumn::packetGenerationTimeUTC);
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

} // namespace Corvale
