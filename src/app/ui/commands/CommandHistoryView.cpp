/*
 * Joins the project's command history to a viewer table: a view model over the project, a table
 * model over that, and the base class's setUp() to connect both with the column settings.
 */
#include "app/ui/commands/CommandHistoryView.hpp"

#include <QTableView>

#include "app/ui/commands/CommandHistoryTableModel.hpp"
#include "app/ui/commands/CommandHistoryViewModel.hpp"

namespace Corvale {

// The base class takes over the two shared pointers first, so the initialisers after it read
// project_ and timeSetup_, not the moved-from parameters. Both models are children of the view and
// are deleted with it.
CommandHistoryView::CommandHistoryView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                                       CorvaleAppModel& appModel, PreferenceManager* preferences,
                                       const QString& settingsFile, QWidget* parent)
    : ViewerTableView(std::move(project), std::move(timeSetup), parent),
      model_(new CommandHistoryViewModel(project_, preferences, this)),
      tableModel_(new CommandHistoryTableModel(*model_, timeSetup_, this)) {
    setObjectName("commandHistoryView");
    using C = CommandHistoryTableModel;
    setUp(*model_, tableModel_,
          {tableConfigKey,
           settingsFile,
           {140, 110, 120, 60, 60, 60},
           {C::instrumentTime, C::acceptedCount, C::executedCount, C::rejectedCount},
           {C::commandName},
           C::instrumentTime},
          appModel);
    table()->setObjectName("commandHistoryTable");
}

// Gives null when the context lacks a project or a time set-up. Otherwise the view has no parent
// yet, and the caller takes it over.
QWidget* CommandHistoryView::make(const ViewerContext& context) {
    if (!context.project || !context.timeSetup) return nullptr;
    return new CommandHistoryView(context.project, context.timeSetup, context.appModel);
}

} // namespace Corvale
