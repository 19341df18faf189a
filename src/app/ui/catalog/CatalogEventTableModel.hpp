#pragma once
// The rows of the Event Catalog table as a Qt model over the window model's
// rows: eleven columns ("Event #", "Category", "Instrument Time", "Event
// time", "Peak #", "QT", "QI", "QV" and three distance columns titled by the
// window model). The event number and category of an event that is not a
// full event are drawn in orange. Sorting a column sets the window model's
// sort order, which re-sorts its rows. The "Event time" cells follow the
// document's time set-up.

#include <QAbstractTableModel>

#include <memory>

#include "Support/core/concurrency/Cancellable.hpp"
#include "app/catalog/CatalogSortOrder.hpp"

namespace Corvale {

class CatalogViewModel;
class TimeSetup;

class CatalogEventTableModel : public QAbstractTableModel {
  public:
    enum Column { eventNumber, category, instrumentTime, eventTime, numberOfPeaks, qtMax, qiMax, qvMax, distance1,
                  distance2, distance3, columnCount_ };
    static constexpr int columns = columnCount_;
    static constexpr std::array<int, columns> widths{59, 55, 120, 135, 40, 50, 50, 50, 65, 65, 65};
    // The column's name as the stored column arrangement knows it.
    static const char* identifier(int column);
    static CatalogSortKey sortKey(int column);

    CatalogEventTableModel(CatalogViewModel& model, std::shared_ptr<TimeSetup> timeSetup, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The rows or the distance titles changed.
    void reset();
    // The time set-up changed: the "Event time" cells are drawn again.
    void refreshDates();

  private:
    QString text(int row, int column) const;
    CatalogViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
