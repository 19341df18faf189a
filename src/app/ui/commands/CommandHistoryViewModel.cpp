#include "app/ui/commands/CommandHistoryViewModel.hpp"

#include "Support/core/concurrency/CancellationError.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/project/Project.hpp"
#include "app/ui/CorvaleAppModel.hpp"

namespace Corvale {

CommandHistoryViewModel::CommandHistoryViewModel(std::shared_ptr<Project> project, PreferenceManager* preferences,
                                                 QObject* parent)
    : QObject(parent), project_(std::move(project)),
      filter_(preferences) {}

std::string CommandHistoryViewModel::windowTitle() const {
    return project_->projectName.read() + ": Executed Commands";
}

void CommandHistoryViewModel::setSortOrder(std::vector<SortComparator> order) {
    sortOrder_ = std::move(order);
    CommandHistoryTable::sort(rows_, sortOrder_);
    emit rowsChanged();
    refilter();
}

void CommandHistoryViewModel::setSearch(std::string text) {
    if (text == search_) return;
    search_ = std::move(text);
    refilter();
}

void CommandHistoryViewModel::setIsFiltering(bool value) {
    if (!filter_.set(value)) return;
    emit isFilteringChanged();
    refilter();
}

void CommandHistoryViewModel::clearAlert() {
    if (!alert_) return;
    alert_.reset();
    emit alertChanged();
}

void CommandHistoryViewModel::setAlert(CorvaleAlert alert) {
    alert_ = std::move(alert);
    emit alertChanged();
}

void CommandHistoryViewModel::refilter() {
    filteredRows_ = CommandHistoryTable::filteredRows(rows_, search_, filter_.value());
    emit filteredRowsChanged();
}

void CommandHistoryViewModel::update(CorvaleAppModel& appModel) {
    const auto found = appModel.resources.find(project_->id.read());
    if (found == appModel.resources.end() || !found->second) {
        setAlert(CorvaleAlert{Support::UUID(), "The App is in an undefined state!",
                              "The project has no assigned resources!"});
        return;
    }
    try {
        rows_ = CommandHistoryRow::rows(project_->commandHistory->history());
    } catch (const Support::CancellationError&) {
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
