#pragma once
// The Instrument Events table's cells over its model's shown rows: "Run
// Time" ("%.3f s"), "UTC" (the document's time set-up's date of the
// instrument time, empty when there is none), "ID" (the event identifier),
// "Command" (the command's alias, its description as tooltip) and
// "Instrument Time" ("%.4f s"). Every column but Command sorts; a header
// click sets the model's sort order. GUI thread only.

#include <QAbstractTableModel>

#include <memory>

namespace Corvale {

class InstrumentEventsViewModel;
class TimeSetup;

class InstrumentEventsTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { runTime, utc, type, commandName, instrumentTime, columnCount_ };

    InstrumentEventsTableModel(InstrumentEventsViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                               QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Draws the UTC column again (after the date format changed).
    void refreshDates();

  private:
    InstrumentEventsViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
};

} // namespace Corvale
