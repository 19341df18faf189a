#pragma once
// The model of a project's instrument-events window: the rows of the events
// the instrument logged, the selection, sort order, search text and filter
// flag, and the alert of a failure. `update` has the rows extracted from the
// project's resources and publishes them in ascending instrument time. The
// row extraction and the application's table of resources are the viewer
// layer's; the model reaches them through the two interfaces below.

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/models/InstrumentEventsRow.hpp"

namespace Corvale {

class Project;

// The resources of one open project, as the application keeps them.
class ProjectResources {
  public:
    virtual ~ProjectResources() = default;
};

// The application model's table from a project's identifier to its resources.
class ProjectResourcesTable {
  public:
    virtual ~ProjectResourcesTable() = default;
    virtual std::shared_ptr<ProjectResources> resources(const Support::UUID& projectID) const = 0;
};

// Extracts the rows of the project's event messages (empty without packet
// data); throws its failure, `Support::CancellationError` when stopped.
class InstrumentEventsRowExtraction {
  public:
    virtual ~InstrumentEventsRowExtraction() = default;
    virtual std::vector<std::shared_ptr<InstrumentEventsRow>> extractRows(const ProjectResources& resources,
                                                                          std::stop_token stop) = 0;
};

class InstrumentEventsViewModel {
  public:
    using Rows = std::vector<std::shared_ptr<InstrumentEventsRow>>;
    // A sort key of the table and its direction.
    struct SortComparator {
        std::string key = "runTime";
        bool ascending = true;
        friend bool operator==(const SortComparator&, const SortComparator&) = default;
    };

    InstrumentEventsViewModel(std::shared_ptr<Project> project,
                              std::shared_ptr<InstrumentEventsRowExtraction> extraction, bool isFiltering);

    // Replaces `rows` by the extracted rows in ascending instrument time
    // (rows of equal time in extraction order), or sets `alert`; a stopped
    // extraction changes nothing. Publishes on the main queue.
    void update(const ProjectResourcesTable& appModel, std::stop_token stop = {});

    std::string search() const { return search_->value(); }
    void setSearch(const std::string& text) { search_->send(text); }
    bool isFiltering() const { return isFiltering_->value(); }
    void setIsFiltering(bool value) { isFiltering_->send(value); }
    Rows rows() const { return rows_->value(); }
    Support::CurrentValueSubject<Rows>& rowsPublisher() { return *rows_; }
    std::optional<CorvaleAlert> alert() const { return alert_->value(); }
    std::vector<SortComparator> sortOrder() const { return sortOrder_->value(); }
    void setSortOrder(std::vector<SortComparator> order) { sortOrder_->send(order); }
    std::optional<Support::UUID> selectedRowID() const { return selectedRowID_->value(); }
    void setSelectedRowID(std::optional<Support::UUID> id) { selectedRowID_->send(id); }

    const std::shared_ptr<Project> project;

  private:
    std::shared_ptr<InstrumentEventsRowExtraction> extraction_;
    std::shared_ptr<Support::CurrentValueSubject<Rows>> rows_ =
        std::make_shared<Support::CurrentValueSubject<Rows>>(Rows{});
    std::shared_ptr<Support::CurrentValueSubject<std::optional<Support::UUID>>> selectedRowID_ =
        std::make_shared<Support::CurrentValueSubject<std::optional<Support::UUID>>>(std::nullopt);
    std::shared_ptr<Support::CurrentValueSubject<std::vector<SortComparator>>> sortOrder_ =
        std::make_shared<Support::CurrentValueSubject<std::vector<SortComparator>>>(
            std::vector<SortComparator>{SortComparator{}});
    std::shared_ptr<Support::CurrentValueSubject<std::string>> search_ =
        std::make_shared<Support::CurrentValueSubject<std::string>>("");
    std::shared_ptr<Support::CurrentValueSubject<bool>> isFiltering_;
    std::shared_ptr<Support::CurrentValueSubject<std::optional<CorvaleAlert>>> alert_ =
        std::make_shared<Support::CurrentValueSubject<std::optional<CorvaleAlert>>>(std::nullopt);
};

} // namespace Corvale
