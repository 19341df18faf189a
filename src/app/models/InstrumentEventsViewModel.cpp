/*
 * Loads a project's instrument events for display. The lookup, extraction and sort run on the
 * thread that calls update, and only the finished rows or an alert go to the main queue.
 */
#include "app/models/InstrumentEventsViewModel.hpp"

#include <algorithm>

#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/concurrency/MainQueue.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

InstrumentEventsViewModel::InstrumentEventsViewModel(std::shared_ptr<Project> project,
                                                     std::shared_ptr<InstrumentEventsRowExtraction> extraction,
                                                     bool isFiltering)
    : project(std::move(project)), extraction_(std::move(extraction)),
      isFiltering_(std::make_shared<Support::CurrentValueSubject<bool>>(isFiltering)) {}

void InstrumentEventsViewModel::update(const ProjectResourcesTable& appModel, std::stop_token stop) {
    const auto resources = appModel.resources(project->id.read());
    if (!resources) {
        // The block captures by reference, which relies on sync not returning before the block has
        // run.
        Support::MainQueue::sync([&] {
            alert_->send(CorvaleAlert{Support::UUID(), "The App is in an undefined state!",
                                      "The project has no assigned resources!"});
        });
        return;
    }
    // A failure sends only the alert, so rows published earlier stay in place. Cancellation has
    // its own empty handler, so stopping raises no alert.
    try {
        auto rows = extraction_->extractRows(*resources, stop);
        // Times 5, 3, 5 become 3, 5, 5, with the first 5 still ahead.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a->instrumentTime < b->instrumentTime; });
        Support::MainQueue::sync([&] { rows_->send(rows); });
    } catch (const Support::CancellationError&) {
    } catch (const std::exception& error) {
        const auto alert = CorvaleAlert::make("Failed to extract instrument events from log packets!", error);
        Support::MainQueue::sync([&] { alert_->send(alert); });
    }
}

} // namespace Corvale
