#pragma once
// The model of one Instrument Events window: the rows the project's log
// packets give, the table's sort order, the status bar's search text and
// commands-only filter (kept in the setting "instrumentEventsViewerIsFiltering",
// shared with the Executed Commands window) and the alert of a failed load.
//
// A load reads the project and its resources on the GUI thread, decodes off
// it and publishes the rows in ascending instrument time, whatever the sort
// order (a later sort order change sorts again). When loads overlap, the
// newest one decides the rows: an older load that finishes later is dropped.
// A failed load keeps the rows it found; a load stopped because the window
// went raises nothing. The shown rows follow the search and filter at once;
// the filter reaches the settings 0.05 s after the last change, and only
// when it differs from the value written before. GUI thread only.

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/events/InstrumentEventsRow.hpp"
#include "app/events/InstrumentEventsTable.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/ui/events/ViewerFilterSetting.hpp"

namespace Corvale {

class CorvaleAppModel;
class PreferenceManager;
class Project;

class InstrumentEventsViewModel : public QObject {
    Q_OBJECT
  public:
    using SortComparator = InstrumentEventsTable::SortComparator;

    // The shared preference manager when none is given.
    explicit InstrumentEventsViewModel(std::shared_ptr<Project> project, PreferenceManager* preferences = nullptr,
                                       QObject* parent = nullptr);
    ~InstrumentEventsViewModel() override;

    const std::shared_ptr<Project>& project() const { return project_; }
    // The project's name and ": Instrument Events".
    std::string title() const;

    const std::vector<InstrumentEventsRow>& rows() const { return rows_; }
    // The positions in `rows` of the rows the table shows.
    const std::vector<uint32_t>& filteredRows() const { return filteredRows_; }
    const std::vector<SortComparator>& sortOrder() const { return sortOrder_; }
    void setSortOrder(std::vector<SortComparator> order);
    const std::string& search() const { return search_; }
    void setSearch(std::string text);
    bool isFiltering() const { return filter_.value(); }
    const ViewerFilterSetting& filterSetting() const { return filter_; }
    void setIsFiltering(bool value);
    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    void clearAlert();
    bool isLoading() const { return runningLoads_ > 0; }

    // Starts a load with the application's resources of the project.
    void load(CorvaleAppModel& appModel);

  signals:
    void rowsChanged();
    void filteredRowsChanged();
    void isFilteringChanged();
    void alertChanged();
    // A load ended (also one whose rows were dropped for a newer one).
    void loadFinished();

  private:
    void refilter();
    void setAlert(CorvaleAlert alert);

    std::shared_ptr<Project> project_;
    ViewerFilterSetting filter_;
    std::vector<InstrumentEventsRow> rows_;
    std::vector<uint32_t> filteredRows_;
    std::vector<SortComparator> sortOrder_{{InstrumentEventsTable::SortKey::runTime, true}};
    std::string search_;
    std::optional<CorvaleAlert> alert_;
    uint64_t latestLoad_ = 0;
    int runningLoads_ = 0;
    // Stops every running load when the window goes.
    std::stop_source stop_;
};

} // namespace Corvale
