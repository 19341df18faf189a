#pragma once
// The Instrument Events table's cells over its model's shown rows: "Run
// Time" ("%.3f s"), "UTC" (the document's time set-up's date of the
// instrument time, empty when there is none), "ID" (the event identifier),
// "Command" (the command's alias, its description as tooltip) and
// "Instrument Time" ("%.4f s"). Every column but Command sorts; a header
// click sets the model's sort order. GUI thread only.

#include "app/ui/events/ViewerTableModel.hpp"

namespace Corvale {

class InstrumentEventsViewModel;

class InstrumentEventsTableModel : public ViewerTableModel {
    Q_OBJECT
  public:
    enum Column { runTime, utc, type, commandName, instrumentTime };

    InstrumentEventsTableModel(InstrumentEventsViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                               QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    size_t shownRows() const override;

    InstrumentEventsViewModel& model_;
};

} // namespace Corvale
