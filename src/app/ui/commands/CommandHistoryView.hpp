#pragma once
// The content of an Executed Commands window: the table of the project's
// command history ("UTC", "Command", "Instrument Time", "Accepted",
// "Executed", "Rejected") above the viewer status bar, titled "<project>:
// Executed Commands"; the rows are read when the view is shown and on every
// reload of the project. The columns' arrangement is kept under
// "CommandHistoryTableConfig". GUI thread only.
//
//   viewers.setContentFactory(Corvale::WindowLocatorKind::commandHistory, &Corvale::CommandHistoryView::make);

#include <memory>

#include "app/ui/events/ViewerTableView.hpp"
#include "app/ui/viewers/ViewerContext.hpp"

namespace Corvale {

class CommandHistoryTableModel;
class CommandHistoryViewModel;
class CorvaleAppModel;
class PreferenceManager;

class CommandHistoryView : public ViewerTableView {
    Q_OBJECT
  public:
    static constexpr const char* tableConfigKey = "CommandHistoryTableConfig";

    // `settingsFile` is the INI file of the column state (the application's
    // when empty); the shared preference manager when none is given.
    CommandHistoryView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                       CorvaleAppModel& appModel, PreferenceManager* preferences = nullptr,
                       const QString& settingsFile = QString(), QWidget* parent = nullptr);

    // The content of an Executed Commands viewer window for the document it chose.
    static QWidget* make(const ViewerContext& context);

    CommandHistoryViewModel& model() const { return *model_; }
    CommandHistoryTableModel* tableModel() const { return tableModel_; }

  private:
    CommandHistoryViewModel* model_;
    CommandHistoryTableModel* tableModel_;
};

} // namespace Corvale
