#pragma once
// The model of the Event Catalog window: the science catalogs of one
// project, the selected one, its rows (CatalogEventRow) in table order, the
// selected row, the table's sort order, which distance columns the table
// shows under which titles, and the alert of a failed SPICE conversion.
//
// Rows are built off the GUI thread (every SPICE call takes the wrapper's
// process-wide lock) and applied on it; while they are built `isLoading` is
// true. Only the newest build is applied: selecting another catalog while a
// build runs drops the older one. Charges use this model's own conversion
// factors, taken from the project's spectrometer when the model is made; the
// event times are read on the clock of the project's SPICE set-up
// spacecraft. An event whose SPICE conversion fails keeps its row without
// distances, and one alert "An Spice issue occured!" carries the last
// failure's message.
//
// Project statuses are debounced by 0.05 s on the GUI thread with repeats
// dropped (until the catalogs are loaded again); `spiceDataDidChange` and
// `spectrometerDidChange` raise the distance columns and emit
// updateTableColumns (existing rows stay).
//
// GUI thread only (the project's subjects may send from any thread).

#include <QFuture>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/catalog/CatalogDistanceColumns.hpp"
#include "app/catalog/CatalogRows.hpp"
#include "app/catalog/CatalogSortOrder.hpp"
#include "app/catalog/ChargeConversions.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectStatus.hpp"
#include "app/ui/viewers/ProjectStatusDebounce.hpp"

namespace Corvale {

class CatalogViewModel : public QObject {
    Q_OBJECT
  public:
    using Row = CatalogRows::Row;
    using CatalogPointer = Project::CatalogPointer;
    static constexpr int debounceMilliseconds = 50;
    static constexpr const char* spiceAlertTitle = "An Spice issue occured!";

    explicit CatalogViewModel(std::shared_ptr<Project> project, QObject* parent = nullptr);
    ~CatalogViewModel() override;

    const std::shared_ptr<Project>& project() const { return project_; }
    const std::vector<CatalogPointer>& catalogs() const { return catalogs_; }
    const std::optional<Support::UUID>& selectedCatalogID() const { return selectedCatalogID_; }
    const CatalogPointer& selectedCatalog() const { return selectedCatalog_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::optional<Support::UUID>& selectedRowID() const { return selectedRowID_; }
    const Row& selectedRow() const { return selectedRow_; }
    const CatalogSortOrder& sortOrder() const { return sortOrder_; }
    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    const CatalogDistanceColumns& distanceColumns() const { return distanceColumns_; }
    const ChargeConversions& chargeConversions() const { return conversions_; }
    bool isLoading() const { return isLoading_; }

    // The table's choices: a new sort order re-sorts the rows (the same
    // order again does nothing); a present row id selects its row (an
    // unknown id or clearing the id leaves the selected row as it was).
    void setSortOrder(CatalogSortOrder order);
    void setSelectedRowID(std::optional<Support::UUID> id);
    void clearAlert();

    // Reads the project's catalogs again, selects the first and follows the
    // project's statuses afresh (a status equal to the last one delivered
    // before counts again).
    void loadCatalogs();
    void selectCatalog(const std::optional<Support::UUID>& id);
    // Nothing for an index outside the list.
    void selectCatalog(size_t index);
    // The catalog at a relative place (clamped to 0 … 1; halves round away from zero).
    void selectCatalogAtPosition(double position);
    // The new relative position; 0 (previous) or 1 (next) with nothing to step to.
    double selectPreviousCatalog();
    double selectNextCatalog();
    bool isFirstCatalogSelected() const;
    bool isLastCatalogSelected() const;

  signals:
    void catalogsChanged();
    void selectedCatalogChanged();
    void rowsChanged();
    void selectedRowChanged();
    void alertChanged();
    void loadingChanged(bool loading);
    // The distance-column flags or titles may have changed.
    void updateTableColumns();
    // A project status came through the debounce; `handled` is false for a repeat.
    void statusDelivered(ProjectStatus::Case status, bool handled);

  private:
    std::optional<size_t> selectedIndex() const;
    void updateRows();
    // `sortedBy`: the order the worker sorted the rows in.
    void applyRows(CatalogRows rows, const CatalogSortOrder& sortedBy);
    void handle(const ProjectStatus& status);
    void followStatus();
    void setLoading(bool on);

    std::shared_ptr<Project> project_;
    std::vector<CatalogPointer> catalogs_;
    std::optional<Support::UUID> selectedCatalogID_;
    CatalogPointer selectedCatalog_;
    std::vector<Row> rows_;
    std::optional<Support::UUID> selectedRowID_;
    Row selectedRow_;
    CatalogSortOrder sortOrder_{{CatalogSortKey::eventNumber, true}};
    std::optional<CorvaleAlert> alert_;
    CatalogDistanceColumns distanceColumns_;
    ChargeConversions conversions_;
    bool isLoading_ = false;

    std::shared_ptr<std::atomic<uint64_t>> newestGeneration_ = std::make_shared<std::atomic<uint64_t>>(0);
    QFuture<void> building_;

    std::unique_ptr<ProjectStatusDebounce> statusDebounce_;
};

} // namespace Corvale
