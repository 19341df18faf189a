#pragma once
// The model of one Executed Commands window: the rows of the project's
// command history, the table's sort order, the status bar's search text and
// commands-only filter (the setting "instrumentEventsViewerIsFiltering",
// shared with the Instrument Events window) and the alert of a failed
// update. An update replaces the rows whole, in ascending instrument time
// whatever the sort order, each row with a new identity; a later sort order
// change sorts again. The shown rows follow the search (command alias or
// name) and the filter (rows with a known command) at once; the filter
// reaches the settings 0.05 s after the last change, and only when it
// differs from the value written before. GUI thread only.

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "app/commands/CommandHistoryRow.hpp"
#include "app/commands/CommandHistoryTable.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/ui/events/ViewerFilterSetting.hpp"

namespace Corvale {

class CorvaleAppModel;
class PreferenceManager;
class Project;

class CommandHistoryViewModel : public QObject {
    Q_OBJECT
  public:
    using SortComparator = CommandHistoryTable::SortComparator;

    // The shared preference manager when none is given.
    explicit CommandHistoryViewModel(std::shared_ptr<Project> project, PreferenceManager* preferences = nullptr,
                                     QObject* parent = nullptr);

    const std::shared_ptr<Project>& project() const { return project_; }
    // The project's name as it is now and ": Executed Commands".
    std::string windowTitle() const;

    const std::vector<CommandHistoryRow>& rows() const { return rows_; }
    // The positions in `rows` of the rows the table shows.
    const std::vector<uint32_t>& filteredRows() const { return filteredRows_; }
    const std::vector<SortComparator>& sortOrder() const { return sortOrder_; }
    void setSortOrder(std::vector<SortComparator> order);
    const std::string& search() const { return search_; }
    void setSearch(std::string text);
    bool isFiltering() const { return filter_.value(); }
    const ViewerFilterSetting& filterSetting() const { return filter_; }
    void setIsFiltering(bool value);
    const std::optional<Support::UUID>& selectedRowID() const { return selectedRowID_; }
    void setSelectedRowID(std::optional<Support::UUID> id) { selectedRowID_ = id; }
    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    void clearAlert();

    // The rows of the project's current command history, or the alert.
    void update(CorvaleAppModel& appModel);

  signals:
    void rowsChanged();
    void filteredRowsChanged();
    void isFilteringChanged();
    void alertChanged();

  private:
    void refilter();
    void setAlert(CorvaleAlert alert);

    std::shared_ptr<Project> project_;
    ViewerFilterSetting filter_;
    std::vector<CommandHistoryRow> rows_;
    std::vector<uint32_t> filteredRows_;
    std::vector<SortComparator> sortOrder_{{CommandHistoryTable::SortKey::instrumentTime, true}};
    std::string search_;
    std::optional<Support::UUID> selectedRowID_;
    std::optional<CorvaleAlert> alert_;
};

} // namespace Corvale
