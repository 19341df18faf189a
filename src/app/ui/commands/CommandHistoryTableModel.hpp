#pragma once
// The Executed Commands table's cells over its model's shown rows: "UTC"
// (the document's time set-up's date of the instrument time, empty when
// there is none), "Command" (the command's alias, its description as
// tooltip), "Instrument Time" ("%.4f s") and the "Accepted", "Executed" and
// "Rejected" counts, each in red while its overflow flag is set. Every
// column but Command sorts; a header click sets the model's sort order. GUI
// thread only.

#include <QAbstractTableModel>

#include <memory>

namespace Corvale {

class CommandHistoryViewModel;
class TimeSetup;

class CommandHistoryTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { utc, commandName, instrumentTime, acceptedCount, executedCount, rejectedCount, columnCount_ };

    CommandHistoryTableModel(CommandHistoryViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                             QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Draws the UTC column again (after the date format changed).
    void refreshDates();

  private:
    CommandHistoryViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
};

} // namespace Corvale
