#pragma once
// The Executed Commands table's cells over its model's shown rows: "UTC"
// (the document's time set-up's date of the instrument time, empty when
// there is none), "Command" (the command's alias, its description as
// tooltip), "Instrument Time" ("%.4f s") and the "Accepted", "Executed" and
// "Rejected" counts, each in red while its overflow flag is set. Every
// column but Command sorts; a header click sets the model's sort order. GUI
// thread only.

#include "app/ui/events/ViewerTableModel.hpp"

namespace Corvale {

class CommandHistoryViewModel;

class CommandHistoryTableModel : public ViewerTableModel {
    Q_OBJECT
  public:
    enum Column { utc, commandName, instrumentTime, acceptedCount, executedCount, rejectedCount };

    CommandHistoryTableModel(CommandHistoryViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                             QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    size_t shownRows() const override;

    CommandHistoryViewModel& model_;
};

} // namespace Corvale
