/*
 * Keeps the catalog list, the selection and the event rows, and announces changes by signals. Each
 * way of selecting a catalog ends in updateRows, which stamps a background build with a generation
 * number; applyRows takes the result only while that number is still the newest. The worker gets
 * copies and shared pointers instead of this object, and the counter is the one piece of state
 * both threads use while a build runs.
 */
#include "app/ui/catalog/CatalogViewModel.hpp"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include "PacketHandler/catalogs/CatalogData.hpp"

namespace Corvale {

CatalogViewModel::CatalogViewModel(std::shared_ptr<Project> project, QObject* parent)
    : QObject(parent), project_(std::move(project)) {
    if (project_) {
        const auto spectrometer = project_->spectrometer.read();
        conversions_ = ChargeConversions::from(spectrometer.get());
        distanceColumns_.update(spectrometer.get(), project_->spiceSetup->value());
    }
    followStatus();
}

void CatalogViewModel::followStatus() {
    // A new follower forgets the status delivered last and any pending one.
    statusDebounce_.reset();
    if (project_)
        statusDebounce_ = ProjectStatusDebounce::follow(this, project_->status, debounceMilliseconds, &CatalogViewModel::handle);
}

// Raising the generation makes the callback given to CatalogRows::make report a running build as
// outdated before the wait begins. building_ holds just the latest build; an earlier one may still
// be running, but its worker does not capture this.
CatalogViewModel::~CatalogViewModel() {
    statusDebounce_.reset();
    ++*newestGeneration_;
    building_.waitForFinished();
}

void CatalogViewModel::handle(const ProjectStatus& status) {
    if (status.status != ProjectStatus::Case::spiceDataDidChange &&
        status.status != ProjectStatus::Case::spectrometerDidChange)
        return;
    // project_ needs no check: the debounce that calls this is created only when there is a
    // project.
    distanceColumns_.update(project_->spectrometer.read().get(), project_->spiceSetup->value());
    emit updateTableColumns();
}

// Sorts the rows at hand. A build in progress keeps the order it captured at its start, and
// applyRows sorts its rows again if the two differ.
void CatalogViewModel::setSortOrder(CatalogSortOrder order) {
    if (order == sortOrder_) return;
    sortOrder_ = std::move(order);
    sortCatalogRows(rows_, sortOrder_);
    emit rowsChanged();
}

void CatalogViewModel::setSelectedRowID(std::optional<Support::UUID> id) {
    if (!id) {
        selectedRowID_.reset();
        return;
    }
    if (selectedRowID_ == id) return;
    // Stored before the search, so an id that matches no row is kept while selectedRow_ and its
    // listeners stay untouched.
    selectedRowID_ = id;
    for (const auto& row : rows_)
        if (row->id() == *id) {
            selectedRow_ = row;
            emit selectedRowChanged();
            return;
        }
}

void CatalogViewModel::clearAlert() {
    if (!alert_) return;
    alert_.reset();
    emit alertChanged();
}

void CatalogViewModel::loadCatalogs() {
    catalogs_ = project_ ? project_->catalogs.read() : std::vector<CatalogPointer>{};
    selectedCatalog_ = catalogs_.empty() ? nullptr : catalogs_.front();
    selectedCatalogID_ = selectedCatalog_ ? std::optional(selectedCatalog_->uuid()) : std::nullopt;
    // List, catalog and id are all set before the first signal, so a listener never sees a new
    // list with the old selection.
    emit catalogsChanged();
    emit selectedCatalogChanged();
    updateRows();
    followStatus();
}

void CatalogViewModel::selectCatalog(const std::optional<Support::UUID>& id) {
    selectedCatalogID_ = id;
    // An id that is not in the list stays in selectedCatalogID_ but leaves no catalog, so
    // updateRows empties the rows.
    selectedCatalog_ = nullptr;
    if (id)
        for (const auto& catalog : catalogs_)
            if (catalog->uuid() == *id) {
                selectedCatalog_ = catalog;
                break;
            }
    emit selectedCatalogChanged();
    updateRows();
}

void CatalogViewModel::selectCatalog(size_t index) {
    if (index >= catalogs_.size()) return;
    selectedCatalogID_ = catalogs_[index]->uuid();
    selectedCatalog_ = catalogs_[index];
    emit selectedCatalogChanged();
    updateRows();
}

void CatalogViewModel::selectCatalogAtPosition(double position) {
    // An empty list would make size() - 1 wrap around, and clamp passes NaN through to a cast that
    // is undefined for it.
    if (catalogs_.empty() || std::isnan(position)) return;
    const double p = std::clamp(position, 0.0, 1.0);
    // With 4 catalogs, position 0.5 gives 3 * 0.5 = 1.5, which rounds to index 2.
    selectCatalog(size_t(std::round(double(catalogs_.size() - 1) * p)));
}

std::optional<size_t> CatalogViewModel::selectedIndex() const {
    if (!selectedCatalogID_) return std::nullopt;
    for (size_t i = 0; i < catalogs_.size(); ++i)
        if (catalogs_[i]->uuid() == *selectedCatalogID_) return i;
    return std::nullopt;
}

double CatalogViewModel::selectPreviousCatalog() {
    const auto i = selectedIndex();
    if (!i || *i < 1) return 0.0;
    selectCatalog(*i - 1);
    // An index of at least 1 means at least two catalogs, so the divisor is not zero. From index 2
    // of 5, this selects index 1 and returns 1 / 4 = 0.25.
    return double(*i - 1) / double(catalogs_.size() - 1);
}

double CatalogViewModel::selectNextCatalog() {
    const auto i = selectedIndex();
    if (!i || *i + 1 >= catalogs_.size()) return 1.0;
    selectCatalog(*i + 1);
    return double(*i + 1) / double(catalogs_.size() - 1);
}

bool CatalogViewModel::isFirstCatalogSelected() const {
    const auto first = catalogs_.empty() ? std::nullopt : std::optional(catalogs_.front()->uuid());
    // Two empty optionals compare equal: with no catalogs and no selected id, both this and
    // isLastCatalogSelected are true, which disables both stepper buttons.
    return first == selectedCatalogID_;
}

bool CatalogViewModel::isLastCatalogSelected() const {
    const auto last = catalogs_.empty() ? std::nullopt : std::optional(catalogs_.back()->uuid());
    return last == selectedCatalogID_;
}

void CatalogViewModel::updateRows() {
    // Raised even when no catalog is selected; otherwise a build still running could refill the
    // rows cleared below.
    const uint64_t generation = ++*newestGeneration_;
    if (!selectedCatalog_) {
        rows_.clear();
        setLoading(false);
        emit rowsChanged();
        return;
    }
    setLoading(true);
    // A selected catalog can only have come from project_, so project_ is not null here.
    const auto spectrometer = project_->spectrometer.read();
    auto geometry = CatalogGeometry::make(spectrometer.get(), project_->spiceSetup->value());
    auto* watcher = new QFutureWatcher<CatalogRows>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, order = sortOrder_] {
        watcher->deleteLater();
        // An outdated build returns without ending the loading state, which belongs to the newer
        // updateRows call. The result count is checked because result() needs a result to return.
        if (generation != newestGeneration_->load() || watcher->future().isCanceled() ||
            watcher->future().resultCount() == 0)
            return;
        applyRows(watcher->future().result(), order);
    });
    // The events' times are read here: the Event Waveforms window updates them
    // on this thread while the rows are built.
    auto future = QtConcurrent::run([catalog = selectedCatalog_, times = CatalogRows::instrumentTimes(selectedCatalog_->events()),
                                     conversions = conversions_, geometry = std::move(geometry),
                                     newest = newestGeneration_, generation, order = sortOrder_] {
        const std::shared_ptr<const PacketHandler::CatalogData> owner = catalog;
        auto rows = CatalogRows::make(owner, owner->events(), times, conversions, geometry,
                                      [&] { return newest->load() != generation; });
        // Sorting on the worker spares the GUI thread that work unless the order changes
        // meanwhile.
        sortCatalogRows(rows.rows, order);
        return rows;
    });
    // Keeps a handle without the result type, enough for the destructor to wait on.
    building_ = QFuture<void>(future);
    // Set after the finished handler is connected, so that even a build that is already done is
    // reported.
    watcher->setFuture(future);
}

void CatalogViewModel::applyRows(CatalogRows made, const CatalogSortOrder& sortedBy) {
    rows_ = std::move(made.rows);
    // The order may have changed while the rows were built.
    if (sortedBy != sortOrder_) sortCatalogRows(rows_, sortOrder_);
    // New rows reset the selection to the first one in table order, even when the same catalog was
    // rebuilt.
    selectedRow_ = rows_.empty() ? nullptr : rows_.front();
    selectedRowID_ = selectedRow_ ? std::optional(selectedRow_->id()) : std::nullopt;
    setLoading(false);
    emit rowsChanged();
    emit selectedRowChanged();
    if (made.error) {
        alert_ = CorvaleAlert::make(spiceAlertTitle, made.error);
        emit alertChanged();
    }
}

void CatalogViewModel::setLoading(bool on) {
    // Switching catalogs during a build leaves the flag true, so listeners get no second signal.
    if (isLoading_ == on) return;
    isLoading_ = on;
    emit loadingChanged(on);
}

} // namespace Corvale
