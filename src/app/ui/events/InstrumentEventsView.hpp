#pragma once
// The content of an Instrument Events window: the table of the project's
// instrument events ("Run Time", "UTC", "ID", "Command", "Instrument Time")
// above the viewer status bar, titled "<project>: Instrument Events"; the
// rows load when the view is shown and on every reload of the project. The
// columns' arrangement is kept under "InstrumentEventsTableConfig". GUI
// thread only.

#include <memory>

#include "app/ui/events/ViewerTableView.hpp"

namespace Corvale {

class CorvaleAppModel;
class InstrumentEventsTableModel;
class InstrumentEventsViewModel;
class PreferenceManager;

class InstrumentEventsView : public ViewerTableView {
    Q_OBJECT
  public:
    static constexpr const char* tableConfigKey = "InstrumentEventsTableConfig";

    // `settingsFile` is the INI file of the column state (the application's
    // when empty); the shared preference manager when none is given.
    InstrumentEventsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                         CorvaleAppModel& appModel, PreferenceManager* preferences = nullptr,
                         const QString& settingsFile = QString(), QWidget* parent = nullptr);

    InstrumentEventsViewModel& model() const { return *model_; }
    InstrumentEventsTableModel* tableModel() const { return tableModel_; }

  private:
    InstrumentEventsViewModel* model_;
    InstrumentEventsTableModel* tableModel_;
};

} // namespace Corvale
