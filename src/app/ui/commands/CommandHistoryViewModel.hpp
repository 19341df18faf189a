#pragma once
// The model of one Executed Commands window: the rows of the project's
// command history, the table's sort order, and the search, filter and
// alert of every viewer model. An update replaces the rows whole, in
// ascending instrument time whatever the sort order, each row with a new
// identity; a later sort order change sorts again. The search keeps rows
// whose command's alias or name holds the text, the filter rows with a known
// command. GUI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "app/commands/CommandHistoryRow.hpp"
#include "app/commands/CommandHistoryTable.hpp"
#include "app/ui/events/ViewerModel.hpp"

namespace Corvale {

class Project;

class CommandHistoryViewModel : public ViewerModel {
    Q_OBJECT
  public:
    using SortComparator = CommandHistoryTable::SortComparator;

    // The shared preference manager when none is given.
    explicit CommandHistoryViewModel(std::shared_ptr<Project> project, PreferenceManager* preferences = nullptr,
                                     QObject* parent = nullptr);

    const std::shared_ptr<Project>& project() const { return project_; }
    // The project's name as it is now and ": Executed Commands".
    std::string title() const override;
    std::string windowTitle() const { return title(); }

    const std::vector<CommandHistoryRow>& rows() const { return rows_; }
    // The positions in `rows` of the rows the table shows.
    const std::vector<uint32_t>& filteredRows() const { return filteredRows_; }
    const std::vector<SortComparator>& sortOrder() const { return sortOrder_; }
    void setSortOrder(std::vector<SortComparator> order);
    const std::optional<Support::UUID>& selectedRowID() const { return selectedRowID_; }
    void setSelectedRowID(std::optional<Support::UUID> id) { selectedRowID_ = id; }

    // The rows of the project's current command history, or the alert.
    void load(CorvaleAppModel& appModel) override;
    void update(CorvaleAppModel& appModel) { load(appModel); }

  private:
    void refilter() override;

    std::shared_ptr<Project> project_;
    std::vector<CommandHistoryRow> rows_;
    std::vector<uint32_t> filteredRows_;
    std::vector<SortComparator> sortOrder_{{CommandHistoryTable::SortKey::instrumentTime, true}};
    std::optional<Support::UUID> selectedRowID_;
};

} // namespace Corvale
