/*
 * Keeps the rows and the positions of the shown ones in step. Loading and sorting both change
 * rows_ and then call refilter(), because the positions in filteredRows_ mean nothing once the
 * rows have moved.
 */
#include "app/ui/commands/CommandHistoryViewModel.hpp"

#include "Support/core/concurrency/CancellationError.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"

namespace Corvale {

CommandHistoryViewModel::CommandHistoryViewModel(std::shared_ptr<Project> project, PreferenceManager* preferences,
                                                 QObject* parent)
    : ViewerModel(preferences, parent), project_(std::move(project)) {}

std::string CommandHistoryViewModel::title() const {
    return project_->projectName.read() + ": Executed Commands";
}

void CommandHistoryViewModel::setSortOrder(std::vector<SortComparator> order) {
    sortOrder_ = std::move(order);
    // Sorts in place. Until refilter() has run, filteredRows_ still holds positions from the
    // earlier order, also while rowsChanged is being handled.
    CommandHistoryTable::sort(rows_, sortOrder_);
    emit rowsChanged();
    refilter();
}

void CommandHistoryViewModel::refilter() {
    filteredRows_ = CommandHistoryTable::filteredRows(rows_, search(), isFiltering());
    emit filteredRowsChanged();
}

void CommandHistoryViewModel::load(CorvaleAppModel& appModel) {
    const auto found = appModel.resources.find(project_->id.read());
    if (found == appModel.resources.end() || !found->second) {
        // The rows of an earlier load stay when the project has no resources.
        setNoResourcesAlert();
        return;
    }
    try {
        // Assigned only once the extraction has succeeded, so a throw leaves the earlier rows
        // whole.
        rows_ = CommandHistoryRow::rows(project_->commandHistory->history());
    } catch (const Support::CancellationError&) {
        // Cancelling is no failure: it ends without an alert, which is why it is caught ahead of
        // the general handler.
        return;
    } catch (...) {
        setAlert(CorvaleAlert::make("Failed to extract command history from Status packets!",
                                    std::current_exception()));
        return;
    }
    emit rowsChanged();
    refilter();
}

} // namespace Corvale
