/*
 * Binds an event model and its table model to the shared viewer view. The constructor makes both
 * as children of the view and passes them to setUp, which builds the table, status bar and reload
 * subscription around them.
 */
#include "app/ui/events/InstrumentEventsView.hpp"

#include <QTableView>

#include "app/ui/events/InstrumentEventsTableModel.hpp"
#include "app/ui/events/InstrumentEventsViewModel.hpp"

namespace Corvale {

// The base takes over both shared pointers, so the models are built from project_ and timeSetup_;
// the moved parameters are empty by then.
InstrumentEventsView::InstrumentEventsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                                           CorvaleAppModel& appModel, PreferenceManager* preferences,
                                           const QString& settingsFile, QWidget* parent)
    : ViewerTableView(std::move(project), std::move(timeSetup), parent),
      model_(new InstrumentEventsViewModel(project_, preferences, this)),
      tableModel_(new InstrumentEventsTableModel(*model_, timeSetup_, this)) {
    setObjectName("instrumentEventsView");
    using C = InstrumentEventsTableModel;
    setUp(*model_, tableModel_,
          {tableConfigKey, settingsFile, {90, 140, 160, 110, 120}, {C::instrumentTime}, {C::commandName}, C::runTime},
          appModel);
    table()->setObjectName("instrumentEventsTable");
}

} // namespace Corvale
