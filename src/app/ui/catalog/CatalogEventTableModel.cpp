/*
 * Answers a Qt table's queries straight from the window model's rows and holds no copy of them:
 * text() formats a cell, data() adds the colour, and sort() only passes a sort key on. Because the
 * rows change outside this class, whoever sees them change must call reset(). Changes of the time
 * set-up arrive by a subscription instead and redraw just the column they affect.
 */
#include "app/ui/catalog/CatalogEventTableModel.hpp"

#include <QColor>

#include <fmt/format.h>

#include "app/time/TimeSetup.hpp"
#include "app/ui/catalog/CatalogViewModel.hpp"

namespace Corvale {

// The names must stay in the order of the Column enum, as the column number is the index. A number
// outside 0 to 10 gives an empty name.
const char* CatalogEventTableModel::identifier(int column) {
    static constexpr std::array<const char*, columns> names{"eventNumber", "category", "instrumentTime", "eventTime",
                                                            "numberOfPeaks", "qtMax", "qiMax", "qvMax",
                                                            "distance1", "distance2", "distance3"};
    return column >= 0 && column < columns ? names[size_t(column)] : "";
}

// The event time is the instrument time shown as a date, so both columns share one sort key. A
// column without a case, eventNumber included, sorts by event number.
CatalogSortKey CatalogEventTableModel::sortKey(int column) {
    switch (column) {
    case category: return CatalogSortKey::category;
    case instrumentTime:
    case eventTime: return CatalogSortKey::instrumentTime;
    case numberOfPeaks: return CatalogSortKey::peakCount;
    case qtMax: return CatalogSortKey::qtMax;
    case qiMax: return CatalogSortKey::qiMax;
    case qvMax: return CatalogSortKey::qvMax;
    case distance1: return CatalogSortKey::distance1;
    case distance2: return CatalogSortKey::distance2;
    case distance3: return CatalogSortKey::distance3;
    default: return CatalogSortKey::eventNumber;
    }
}

CatalogEventTableModel::CatalogEventTableModel(CatalogViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                                               QObject* parent)
    : QAbstractTableModel(parent), model_(model), timeSetup_(std::move(timeSetup)) {
    // Without a time set-up nothing is subscribed and the event time cells stay empty.
    if (timeSetup_) timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { refreshDates(); });
}

int CatalogEventTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no child rows.
    return parent.isValid() ? 0 : int(model_.rows().size());
}

int CatalogEventTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns; }

// The row is not checked here; data() has tested it against the row count before calling.
QString CatalogEventTableModel::text(int r, int column) const {
    const auto& row = *model_.rows()[size_t(r)];
    const auto charge = [](const CatalogEventRow::Charge& c) {
        return QString::fromStdString(CatalogEventRow::chargeFormatter().string(c));
    };
    switch (column) {
    case eventNumber: return QString::number(row.eventNumber());
    case category: return QString::number(row.category());
    case instrumentTime: {
        const double t = row.instrumentTime();
        // The shortest text that reads back the same; a whole number keeps ".0".
        std::string s = fmt::format("{}", t);
        // A 12 formatted as "12" becomes "12.0", while "12.5" and "1e+20" stay as they are. The n
        // in the search also leaves "nan" and "inf" alone.
        if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
        return QString::fromStdString(s);
    }
    case eventTime:
        return timeSetup_ ? QString::fromStdString(timeSetup_->dateString(std::optional(row.instrumentTime()), ""))
                          : QString();
    case numberOfPeaks: return QString::number(row.peakCount());
    case qtMax: return charge(row.qtMax());
    case qiMax: return charge(row.qiMax());
    case qvMax: return charge(row.qvMax());
    case distance1:
    case distance2:
    // Subtracting distance1 (8) turns the three columns into indices 0 to 2: distance2 gives 9 - 8
    // = 1.
    case distance3: return QString::fromStdString(row.distance(size_t(column - distance1)).text);
    default: return {};
    }
}

QVariant CatalogEventTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= model_.rows().size()) return {};
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    if (role == Qt::ForegroundRole && (index.column() == eventNumber || index.column() == category)) {
        const auto full = model_.rows()[size_t(index.row())]->processedEvent().isFullEvent();
        // The answer is optional: only a definite no is coloured, and an unknown keeps the normal
        // text colour.
        if (full && !*full) return QColor(255, 149, 0); // the system orange
    }
    return {};
}

QVariant CatalogEventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    static constexpr std::array<const char*, 8> titles{"Event #", "Category", "Instrument Time", "Event time",
                                                       "Peak #", "QT", "QI", "QV"};
    // The eight fixed titles cover sections 0 to 7. From section 8 on, the names come from the
    // window model.
    if (section >= 0 && section < distance1) return QString(titles[size_t(section)]);
    if (section >= distance1 && section < columns)
        return QString::fromStdString(model_.distanceColumns().names[size_t(section - distance1)]);
    return {};
}

void CatalogEventTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columns) return;
    // No row is moved and no layout change is signalled here; the view takes up the new order when
    // reset() is called.
    model_.setSortOrder({{sortKey(column), order == Qt::AscendingOrder}});
}

// A model reset also clears the view's selection and current cell, so the caller has to set them
// again afterwards.
void CatalogEventTableModel::reset() {
    beginResetModel();
    endResetModel();
}

void CatalogEventTableModel::refreshDates() {
    // With no rows the last row would be -1, which makes no valid index.
    if (rowCount() == 0) return;
    emit dataChanged(index(0, eventTime), index(rowCount() - 1, eventTime), {Qt::DisplayRole});
}

} // namespace Corvale
