#pragma once
// The model of one Instrument Events window: the rows the project's log
// packets give, the table's sort order, and the search, filter and alert of
// every viewer model. A load reads the project and its resources on the GUI
// thread, decodes off it and publishes the rows in ascending instrument
// time, whatever the sort order (a later sort order change sorts again).
// When loads overlap, the newest one decides the rows: an older load that
// finishes later is dropped. A failed load keeps the rows it found; a load
// stopped because the window went raises nothing. GUI thread only.

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "app/events/InstrumentEventsRow.hpp"
#include "app/events/InstrumentEventsTable.hpp"
#include "app/ui/events/ViewerModel.hpp"

namespace Corvale {

class Project;

class InstrumentEventsViewModel : public ViewerModel {
    Q_OBJECT
  public:
    using SortComparator = InstrumentEventsTable::SortComparator;

    // The shared preference manager when none is given.
    explicit InstrumentEventsViewModel(std::shared_ptr<Project> project, PreferenceManager* preferences = nullptr,
                                       QObject* parent = nullptr);
    ~InstrumentEventsViewModel() override;

    const std::shared_ptr<Project>& project() const { return project_; }
    // The project's name and ": Instrument Events".
    std::string title() const override;

    const std::vector<InstrumentEventsRow>& rows() const { return rows_; }
    // The positions in `rows` of the rows the table shows.
    const std::vector<uint32_t>& filteredRows() const { return filteredRows_; }
    const std::vector<SortComparator>& sortOrder() const { return sortOrder_; }
    void setSortOrder(std::vector<SortComparator> order);
    bool isLoading() const { return runningLoads_ > 0; }

    // Starts a load with the application's resources of the project.
    void load(CorvaleAppModel& appModel) override;

  signals:
    // A load ended (also one whose rows were dropped for a newer one).
    void loadFinished();

  private:
    void refilter() override;

    std::shared_ptr<Project> project_;
    std::vector<InstrumentEventsRow> rows_;
    std::vector<uint32_t> filteredRows_;
    std::vector<SortComparator> sortOrder_{{InstrumentEventsTable::SortKey::runTime, true}};
    uint64_t latestLoad_ = 0;
    int runningLoads_ = 0;
    // Stops every running load when the window goes.
    std::stop_source stop_;
};

} // namespace Corvale
