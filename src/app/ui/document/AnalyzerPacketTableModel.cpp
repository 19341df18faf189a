/*
 * Presents the view model's filtered rows as a flat Qt table without keeping rows of its own: each
 * cell is read from the view model when a view asks for it. A change of rows, order or filter
 * resets the whole table. A change of date format needs only refreshDates(), since the UTC text is
 * made from the time set-up on each request.
 */
#include "app/ui/document/AnalyzerPacketTableModel.hpp"

#include <array>

#include "app/time/TimeSetup.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"

namespace Corvale {

namespace {

// The order must match the cases in data(), and the number of titles is also the column count.
constexpr std::array<const char*, 6> titles{"#", "Generation Time", "Generation Time (UTC)", "Type", "Seq. Count",
                                            "AID"};

} // namespace

AnalyzerPacketTableModel::AnalyzerPacketTableModel(AnalyzerViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                                                   QObject* parent)
    : QAbstractTableModel(parent), model_(model), timeSetup_(std::move(timeSetup)) {
    const auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(&model_, &AnalyzerViewModel::packetsChanged, this, reset);
    connect(&model_, &AnalyzerViewModel::filterChanged, this, reset);
}

int AnalyzerPacketTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(model_.filteredPacketCount());
}

int AnalyzerPacketTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles.size());
}

QVariant AnalyzerPacketTableModel::data(const QModelIndex& index, int role) const {
    // Checked against the current count, because rows_ may have shrunk since the index was made.
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= model_.filteredPacketCount())
        return {};
    const auto& row = model_.filteredPacket(size_t(index.row()));
    const auto q = [](std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); };
    switch (index.column()) {
    case 0:
        return q(row.packetCountString);
    case 1:
        return q(row.packetGenerationTimeString);
    case 2:
        return q(row.packetGenerationTimeUTC(*timeSetup_));
    case 3:
        return q(row.packetTypeString);
    case 4:
        return q(row.sequenceCountString);
    case 5:
        return q(row.aidString);
    default:
        return {};
    }
}

QVariant AnalyzerPacketTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || size_t(section) >= titles.size())
        return {};
    return QString(titles[size_t(section)]);
}

void AnalyzerPacketTableModel::refreshDates() {
    // Column 2 is the only one that depends on the time set-up. With no rows the last index would
    // be row -1, so nothing is emitted.
    if (rowCount() > 0) emit dataChanged(index(0, 2), index(rowCount() - 1, 2));
}

} // namespace Corvale
