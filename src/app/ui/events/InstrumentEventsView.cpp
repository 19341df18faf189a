#include "app/ui/events/InstrumentEventsView.hpp"

#include <QTableView>

#include "app/ui/events/InstrumentEventsTableModel.hpp"
#include "app/ui/events/InstrumentEventsViewModel.hpp"

namespace Corvale {

InstrumentEventsView::InstrumentEventsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                                           CorvaleAppModel& appModel, PreferenceManager* preferences,
                                           const QString& settingsFile, QWidget* parent)
    : ViewerTableView(std::move(project), std::move(timeSetup), parent),
      model_(new InstrumentEventsViewModel(project_, preferences, this)),
      tableModel_(new InstrumentEventsTableModel(*model_, timeSetup_, this)) {
    setObjectName("instrumentEventsView");
    using C = InstrumentEventsTableModel;
    auto& m = *model_;
    setUp(tableModel_,
          {tableConfigKey, settingsFile, {90, 140, 160, 110, 120}, {C::instrumentTime}, {C::commandName}, C::runTime},
          {[&m] { return QString::fromStdString(m.search()); },
           [&m](const QString& text) { m.setSearch(text.toStdString()); },
           [&m] { return m.isFiltering(); },
           [&m] { m.setIsFiltering(!m.isFiltering()); },
           [&m, &appModel] { m.load(appModel); },
           [&m] { return m.title(); },
           [&m] { return m.alert(); },
           [&m] { m.clearAlert(); },
           [t = tableModel_] { t->refreshDates(); }});
    table()->setObjectName("instrumentEventsTable");
    connect(model_, &InstrumentEventsViewModel::isFilteringChanged, this, &InstrumentEventsView::filteringChanged);
    connect(model_, &InstrumentEventsViewModel::alertChanged, this, &InstrumentEventsView::showAlert);
}

} // namespace Corvale
