/*
 * Holds a window's packet list, its selection and its alerts, and runs the project's slow set-up
 * work on a worker. The list has three layers: rows_ and its parallel key arrays stay in load
 * order, order_ holds row numbers in sorted order, and filtered_ holds those of order_ whose
 * passes_ entry is set. A position given by a view indexes filtered_, whose value indexes rows_.
 * updatePackets() rebuilds all layers, sorting and filtering redo only the later ones, and most
 * selection requests wait on a timer before selectPacket() delivers them.
 */
#include "app/ui/document/AnalyzerViewModel.hpp"

#include <QMetaObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"AnalyzerViewModel">;

// Orders the positions by their rows' keys, ascending; equal keys keep their order.
template <typename Key>
void sortPositions(const std::vector<Key>& keys, std::vector<uint32_t>& order) {
    // The keys are copied beside their row numbers so that sorting does not look them up through
    // order. Keys {30, 10, 20} with order {0, 1, 2} give {1, 2, 0}. As the sort starts from the
    // present order, rows with equal sequence counts stay in the order of the sort before.
    std::vector<std::pair<Key, uint32_t>> keyed(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        keyed[i] = {keys[order[i]], order[i]};
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = keyed[i].second;
}

// The filters of one packet kind each.
const std::array<PacketFilter, 5>& kindFilters() {
    static const std::array<PacketFilter, 5> filters{PacketFilter::science(), PacketFilter::catalog(),
                                                     PacketFilter::status(), PacketFilter::reporting(),
                                                     PacketFilter::dump()};
    return filters;
}

// A kind filter's bit among a row's kinds.
uint8_t kindBit(PacketFilter::Case kind) { return uint8_t(1u << unsigned(kind)); }

} // namespace

AnalyzerViewModel::AnalyzerViewModel(std::shared_ptr<Project> project, PreferenceManager& preferences,
                                     std::shared_ptr<TimeSetup> timeSetup, QObject* parent)
    : QObject(parent), project_(std::move(project)), preferences_(preferences), timeSetup_(std::move(timeSetup)),
      windowTitle_(QString::fromStdString(project_->projectName.read())) {
    presentPacket_.setSingleShot(true);
    presentPacket_.setInterval(debounceMilliseconds);
    // The timer delivers whatever requested_ holds when it fires, so of several quick requests
    // only the last is carried out.
    connect(&presentPacket_, &QTimer::timeout, this, [this] { selectPacket(requested_); });
    // Without a time set-up there is no import_, and the three completion methods below do
    // nothing.
    if (timeSetup_) {
        DocumentImport::Window window;
        window.updatePackets = [this] { updatePackets(*timeSetup_); };
        window.setTitle = [this](const std::string& title) { setWindowTitle(QString::fromStdString(title)); };
        // Sorting by receiving order also requests position 0, which is how the first packet comes
        // to be selected.
        window.presentFirstPacket = [this] { sortPackets(PacketSortOrder::receiving); };
        window.closeWindow = [this] { emit closeRequested(); };
        import_ = std::make_unique<DocumentImport>(project_, *timeSetup_, std::move(window));
    }
}

AnalyzerViewModel::~AnalyzerViewModel() {
    // What it found then waits as a queued call, dropped with this model.
    if (worker_.joinable()) worker_.join();
}

std::vector<DataPacket> AnalyzerViewModel::rowsAt(const std::vector<uint32_t>& positions) const {
    std::vector<DataPacket> list;
    list.reserve(positions.size());
    for (const auto row : positions)
        list.push_back(rows_[row]);
    return list;
}

std::optional<size_t> AnalyzerViewModel::selectedPosition() const {
    if (!selectedPacketID_) return std::nullopt;
    // The hint saves a search through the list. It may be stale after a sort or a filter change,
    // so it counts only if the row there still has the selected ID; otherwise the list is searched
    // and the hint renewed.
    if (selectedHint_ < filtered_.size() && rows_[filtered_[selectedHint_]].id == *selectedPacketID_)
        return selectedHint_;
    for (size_t i = 0; i < filtered_.size(); ++i)
        if (rows_[filtered_[i]].id == *selectedPacketID_) {
            selectedHint_ = i;
            return i;
        }
    return std::nullopt;
}

void AnalyzerViewModel::updatePackets(const TimeSetup&) {
    isLoading_ = true;
    emit loadingChanged(true);
    filter_ = PacketFilter::all();
    // The key arrays are indexed by the same row numbers as rows_, so they are emptied and filled
    // together. No signal goes out between here and refilter(), while filtered_ still holds
    // numbers of the old rows.
    rows_.clear();
    generationTimes_.clear();
    kinds_.clear();
    apids_.clear();
    packetCounts_.clear();
    sequenceCounts_.clear();
    instrumentFilters_.clear();
    if (const auto store = project_->packetData.read()) {
        const auto list = store->packets();
        rows_.reserve(list.size());
        generationTimes_.reserve(list.size());
        packetCounts_.reserve(list.size());
        sequenceCounts_.reserve(list.size());
        kinds_.reserve(list.size());
        apids_.reserve(list.size());
        for (const auto& packet : list) {
            // A null entry is skipped before anything is appended, which keeps the arrays the same
            // length and lets refilter() dereference each row's packet.
            if (!packet) continue;
            rows_.emplace_back(packet, packet->packetCount(), std::nullopt, std::nullopt, project_);
            generationTimes_.push_back(rows_.back().packetGenerationTime);
            // One packet may pass several kind filters, so the results are gathered as bits of one
            // byte.
            uint8_t kinds = 0;
            for (const auto& kind : kindFilters())
                if (kind.passes(*packet)) kinds |= kindBit(kind.filterCase());
            kinds_.push_back(kinds);
            apids_.push_back(packet->apid());
            packetCounts_.push_back(rows_.back().packetCount);
            sequenceCounts_.push_back(rows_.back().sequenceCount);
        }
        instrumentFilters_ = PacketFilter::instrumentFilters(project_->instrumentType(), list);
        rowKinds_ = PacketKinds::scan(list);
    } else {
        rowKinds_ = {};
    }
    // A rebuilt list starts in load order, with each row number once.
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), uint32_t(0));
    // The visible list must be complete before the signals, since their slots read it at once.
    refilter();
    emit packetsChanged();
    emit filterChanged();
    // Delivered directly, without the timer, so a row is selected before loading is reported as
    // over. The cast picks the overload that takes a position; a plain 0 would be ambiguous with
    // the one that takes a fraction.
    selectPacket(int64_t(0));
    isLoading_ = false;
    emit loadingChanged(false);
}

void AnalyzerViewModel::refilter() {
    // The kinds and APIDs of the rows were found when they were built, so a
    // change of filter reads one small array instead of every packet.
    passes_.resize(rows_.size());
    // Verdicts are stored by row number, not by position, so they stay valid when the rows are
    // sorted again.
    switch (filter_.filterCase()) {
    case PacketFilter::Case::all:
        std::fill(passes_.begin(), passes_.end(), uint8_t(1));
        break;
    case PacketFilter::Case::apid:
        for (size_t row = 0; row < rows_.size(); ++row)
            passes_[row] = apids_[row] == filter_.apidValue();
        break;
    case PacketFilter::Case::user:
        // This filter depends on userSelection_, which can change after the rows were built, so
        // its verdict cannot be prepared and each packet is tested here.
        for (size_t row = 0; row < rows_.size(); ++row)
            passes_[row] = filter_.passes(*rows_[row].packet(), userSelection_);
        break;
    default: {
        // Any remaining case must be one of kindFilters(), as no other bit is ever set in kinds_.
        // With kinds 6, a filter whose bit is 4 passes the row and one whose bit is 8 does not.
        const uint8_t bit = kindBit(filter_.filterCase());
        for (size_t row = 0; row < rows_.size(); ++row)
            passes_[row] = (kinds_[row] & bit) != 0;
        break;
    }
    }
    filtered_.clear();
    filtered_.reserve(order_.size());
    // Walking order_ gives the visible rows their sorted order: order {2, 0, 1} with verdicts {1,
    // 0, 1} gives {2, 0}.
    for (const auto row : order_)
        if (passes_[row]) filtered_.push_back(row);
}

void AnalyzerViewModel::sortPackets(PacketSortOrder order) {
    // Reorders the row numbers by the chosen key; rows_ and the key arrays do not move, so
    // verdicts and row numbers keep their meaning.
    switch (order) {
    case PacketSortOrder::receiving:
        sortPositions(packetCounts_, order_);
        break;
    case PacketSortOrder::generationTime:
        sortPositions(generationTimes_, order_);
        break;
    case PacketSortOrder::sequenceCount:
        sortPositions(sequenceCounts_, order_);
        break;
    }
    // The filter's verdicts stay; only their order follows.
    filtered_.clear();
    for (const auto row : order_)
        if (passes_[row]) filtered_.push_back(row);
    sortOrder_ = order;
    emit packetsChanged();
    requestPacket(0);
}

void AnalyzerViewModel::setPacketFilter(const PacketFilter& filter) {
    filter_ = filter;
    refilter();
    emit filterChanged();
    // The old selection stays until the timer fires, even if the new filter hides its row.
    requestPacket(0);
}

void AnalyzerViewModel::setUserSelection(std::vector<Support::UUID> selection) {
    userSelection_ = std::move(selection);
    // The selection is remembered under any filter but changes the list only under the user
    // filter. No row is requested, so the selected packet stays selected.
    if (filter_.filterCase() != PacketFilter::Case::user) return;
    refilter();
    emit filterChanged();
}

void AnalyzerViewModel::requestPacket(int64_t position) {
    requested_ = position;
    // Starting a running timer restarts its interval, so a quick series of requests is delivered
    // once, after it pauses.
    presentPacket_.start();
}

void AnalyzerViewModel::setSelection(std::optional<size_t> row) {
    if (!row) {
        // Clearing an empty selection is silent, whereas choosing a row signals even if it was
        // already selected.
        if (!selectedPacketID_) return;
        selectedPacketID_.reset();
        selectedPacket_.reset();
    } else {
        // The argument is a row number in rows_, not a position in the visible list;
        // selectPacket() translates it.
        selectedPacketID_ = rows_[*row].id;
        selectedPacket_ = rows_[*row];
    }
    emit selectionChanged();
}

void AnalyzerViewModel::selectPacket(int64_t position) {
    if (filtered_.empty()) {
        setSelection(std::nullopt);
        return;
    }
    // A request made before the list shrank.
    if (position < 0 || uint64_t(position) >= filtered_.size()) {
        log()->debug("Row {} is not among the {} rows shown; the request is dropped", position, filtered_.size());
        return;
    }
    // Stored before the signal, so a slot that asks for selectedPosition() finds the row without a
    // search.
    selectedHint_ = size_t(position);
    setSelection(filtered_[size_t(position)]);
}

double AnalyzerViewModel::selectPreviousPacket() {
    const auto position = selectedPosition();
    // Past this test the list has at least two rows, so the division below is never by zero. The
    // result is the requested row's place from 0 to 1: from position 3 of 5 rows it is 2 / 4 =
    // 0.5.
    if (!position || *position == 0) return 0;
    requestPacket(int64_t(*position - 1));
    return double(*position - 1) / double(filtered_.size() - 1);
}

double AnalyzerViewModel::selectNextPacket() {
    const auto position = selectedPosition();
    // Returns 1 at the last row and also when the selected packet is not in the visible list; in
    // neither case is a row requested.
    if (!position || *position + 1 >= filtered_.size()) return 1;
    requestPacket(int64_t(*position + 1));
    return double(*position + 1) / double(filtered_.size() - 1);
}

void AnalyzerViewModel::selectPacket(double position) {
    if (filtered_.empty() || !std::isfinite(position)) return;
    // Turns a fraction of the list into a position: with 5 rows, 0.6 gives 2.4 and so row 2. A
    // fraction of 1.5 gives row 6, which selectPacket() later drops. The limits below also keep
    // the conversion to int64_t within its range.
    const double row = std::round(double(filtered_.size() - 1) * position);
    // Far outside the list no row is meant; near it the delivery drops it.
    if (!(row > -1e15 && row < 1e15)) return;
    requestPacket(int64_t(row));
}

bool AnalyzerViewModel::isFirstPacketSelected() const {
    // For an empty list the answer is true when nothing is selected, here and in
    // isLastPacketSelected(), so both can hold at once.
    if (filtered_.empty()) return !selectedPacketID_;
    return selectedPacketID_ && rows_[filtered_.front()].id == *selectedPacketID_;
}

bool AnalyzerViewModel::isLastPacketSelected() const {
    if (filtered_.empty()) return !selectedPacketID_;
    return selectedPacketID_ && rows_[filtered_.back()].id == *selectedPacketID_;
}

void AnalyzerViewModel::setWindowTitle(const QString& title) {
    if (windowTitle_ == title) return;
    windowTitle_ = title;
    emit windowTitleChanged(title);
}

void AnalyzerViewModel::dismissAlert() {
    // Either flag may have been raised by showAlert(), so both are lowered.
    presentAlert_ = false;
    presentAlertAndDismiss_ = false;
    alert_.reset();
    emit alertChanged();
}

void AnalyzerViewModel::setPresentDialog(std::optional<PresentedDialog> dialog) {
    if (presentDialog_ == dialog) return;
    presentDialog_ = dialog;
    emit presentDialogChanged();
}

void AnalyzerViewModel::showAlert(const std::string& title, const std::string& message, bool dismiss) {
    alert_ = CorvaleAlert{Support::UUID(), title, message};
    if (dismiss)
        presentAlertAndDismiss_ = true;
    else
        presentAlert_ = true;
    emit alertChanged();
}

void AnalyzerViewModel::runOnWorker(std::function<std::exception_ptr()> work,
                                    std::function<void(std::exception_ptr)> then) {
    // Waits for earlier work to end, blocking the caller, so that two pieces of work never change
    // the project at the same time. The earlier result is already queued by then and is still
    // delivered.
    if (worker_.joinable()) worker_.join();
    // The destructor joins the worker, so `this` outlives it.
    worker_ = std::jthread([this, work = std::move(work), then = std::move(then)] {
        // The work must return its failure and not throw, because an exception leaving the thread
        // would end the program. The follow-up runs on this object's thread, where it may change
        // the model and emit signals.
        const auto error = work();
        QMetaObject::invokeMethod(
            this, [error, then] { then(error); }, Qt::QueuedConnection);
    });
}

void AnalyzerViewModel::setUpProject() {
    // The meta-kernels are read here, before the thread starts, so the worker does not use
    // preferences_. The captured pointer keeps the project alive while it works.
    runOnWorker(
        [project = project_, metaKernels = preferences_.spiceMetaKernels()]() -> std::exception_ptr {
            try {
                project->setUp(metaKernels);
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        },
        [this](std::exception_ptr error) { setUpFinished(error); });
}

void AnalyzerViewModel::setUpFinished(std::exception_ptr error) {
    if (error) {
        const auto alert = CorvaleAlert::make("Failed to setup project properly!", error);
        showAlert(alert.title, alert.message, false);
        log()->error("Failed to setup project properly!: {}", alert.message);
    }
    // Sent after success and failure alike, and after the alert is in place, so a slot can already
    // read it.
    emit projectSetUp(!error);
}

void AnalyzerViewModel::reinitProject(std::shared_ptr<Project> edited) {
    // Both functions hold the edited project, which therefore lives until the follow-up has taken
    // its name for the title.
    runOnWorker(
        [project = project_, edited, metaKernels = preferences_.spiceMetaKernels()]() -> std::exception_ptr {
            try {
                project->reinit(*edited, metaKernels);
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        },
        [this, edited](std::exception_ptr error) {
            // The title changes only on success; after a failure the old one stays and an alert is
            // raised. The signal follows in both cases.
            if (!error) {
                setWindowTitle(QString::fromStdString(edited->projectName.read()));
            } else {
                const auto alert = CorvaleAlert::make("Failed to change project setup!", error);
                showAlert(alert.title, alert.message, false);
                log()->error("Failed to reinit project properly!: {}", alert.message);
            }
            emit projectReinitialised(!error);
        });
}

void AnalyzerViewModel::showImportAlert(const std::optional<DocumentImport::Alert>& alert) {
    // An import step that returns no alert leaves a present one untouched.
    if (alert) showAlert(alert->title, alert->message, alert->dismiss);
}

void AnalyzerViewModel::importCompleted(const DocumentImport::Result& result) {
    if (import_) showImportAlert(import_->importCompleted(result));
}

void AnalyzerViewModel::catalogImportCompleted(const DocumentImport::Result& result) {
    if (import_) showImportAlert(import_->catalogImportCompleted(result));
}

void AnalyzerViewModel::queryCompleted(const DocumentImport::Result& result) {
    if (import_) showImportAlert(import_->queryCompleted(result));
}

} // namespace Corvale
