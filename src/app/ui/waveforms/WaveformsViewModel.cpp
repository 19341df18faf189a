// oneTBB before Qt: Qt's `emit` keyword would take TBB's function of that name.
#include <tbb/parallel_for.h>

#include "app/ui/waveforms/WaveformsViewModel.hpp"

#include <QPromise>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#include "DataPlot/PlotbedView.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/waveforms/WaveformsPlot.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Corvale {

namespace {

QString qText(const std::string& text) { return QString::fromStdString(text); }

constexpr auto log = Support::namedLogger<"WaveformsViewModel">;

// The default builder. It is held in plotBuilder_ and copied into each background task, for the
// live plot and the export alike.
WaveformsPlotData buildPlotData(const WaveformsPlotModel& model) { return model.plotData(); }

// The builder's own error, which the thread pool hands back wrapped.
std::exception_ptr builderError(std::exception_ptr error) {
    // Rethrowing is the only way to look inside an exception_ptr. An error that is not wrapped, or
    // a wrapper with nothing in it, is returned as it came.
    try {
        std::rethrow_exception(error);
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception()) return wrapped.exception();
    } catch (...) {
    }
    return error;
}

} // namespace

WaveformsViewModel::WaveformsViewModel(std::shared_ptr<Project> project, QObject* parent)
    : QObject(parent), project_(std::move(project)), plotBuilder_(buildPlotData) {
    auto& preferences = PreferenceManager::shared();
    darkMode_ = preferences.get(Preferences::projectPlotTheme) == DataPlot::PlotTheme::black;
    isShowingProcessedEvents_ = preferences.get(Preferences::waveformsViewerIsShowingProcessedEvents);
    // The switches are written back once as they are read: a stored print or
    // none theme becomes white.
    preferences.set(Preferences::projectPlotTheme, darkMode_ ? DataPlot::PlotTheme::black : DataPlot::PlotTheme::white);
    preferences.set(Preferences::waveformsViewerIsShowingProcessedEvents, isShowingProcessedEvents_);

    // Single shot, and started again by each request, so startPlot runs once after the requests
    // have paused for the interval.
    plotDebounce_.setSingleShot(true);
    plotDebounce_.setInterval(debounceMilliseconds);
    connect(&plotDebounce_, &QTimer::timeout, this, [this] { startPlot(); });
    if (project_)
        statusDebounce_ = ProjectStatusDebounce::follow(this, project_->status, debounceMilliseconds, &WaveformsViewModel::handle);
}

// Cancelling does not wait for the worker. The worker may still finish its chunk, which works
// without this object, as it captured only the spectra and the project.
WaveformsViewModel::~WaveformsViewModel() {
    statusDebounce_.reset();
    if (loading_.isValid()) loading_.cancel();
}

// Searches by id, since the selection is stored as an id and not as a position. Gives nothing when
// no event in the list has that id.
std::optional<size_t> WaveformsViewModel::selectedIndex() const {
    if (!selectedEventID_) return std::nullopt;
    for (size_t i = 0; i < events_.size(); ++i)
        if (events_[i].id() == *selectedEventID_) return i;
    return std::nullopt;
}

void WaveformsViewModel::setDarkMode(bool on) {
    if (on == darkMode_) return;
    darkMode_ = on;
    PreferenceManager::shared().set(Preferences::projectPlotTheme,
                                    on ? DataPlot::PlotTheme::black : DataPlot::PlotTheme::white);
    emit darkModeChanged(on);
    // The preference is written before this request, because makePlotModel takes the theme from
    // the current settings and not from darkMode_.
    if (selectedEvent_) requestPlot();
}

void WaveformsViewModel::setShowingProcessedEvents(bool on) {
    if (on == isShowingProcessedEvents_) return;
    isShowingProcessedEvents_ = on;
    PreferenceManager::shared().set(Preferences::waveformsViewerIsShowingProcessedEvents, on);
    emit showingProcessedEventsChanged(on);
    // The request carries the processed event in any case; makePlotModel reads the switch when the
    // timer fires, so its latest position counts.
    if (selectedEvent_) requestPlot();
}

void WaveformsViewModel::setShowSidebar(bool on) {
    if (on == showSidebar_) return;
    showSidebar_ = on;
    emit showSidebarChanged(on);
}

void WaveformsViewModel::setLoading(bool on) {
    if (on == isLoading_) return;
    isLoading_ = on;
    emit loadingChanged(on);
}

// To be called after each change of buildingPlot_ or exportsBuilding_. With a plot and two exports
// running, the state goes off only when the last of the three ends.
void WaveformsViewModel::updateProcessing() {
    const bool on = buildingPlot_ || exportsBuilding_ > 0;
    if (on == isProcessing_) return;
    isProcessing_ = on;
    emit processingChanged(on);
}

void WaveformsViewModel::setAlert(CorvaleAlert alert) {
    alert_ = std::move(alert);
    emit alertChanged();
}

void WaveformsViewModel::clearAlert() {
    if (!alert_) return;
    alert_.reset();
    emit alertChanged();
}

QString WaveformsViewModel::title() const {
    return qText(project_ ? project_->projectName.read() : std::string()) + ": Event Waveforms";
}

// A project "Demo" with spectrum number 12 gives "Demo_event12", and "Demo_event" if the event has
// no spectrum.
QString WaveformsViewModel::pdfFileName() const {
    QString name = qText(project_ ? project_->projectName.read() : std::string()) + "_event";
    if (selectedEvent_ && selectedEvent_->spectrum) name += QString::number(selectedEvent_->spectrum->nr());
    return name;
}

void WaveformsViewModel::loadEvents() {
    setLoading(true);
    if (loading_.isValid()) loading_.cancel();
    // Cancelling stops the old worker, but its signals may already be queued. They carry the old
    // generation and are ignored by the handlers below.
    const uint64_t generation = ++loadGeneration_;
    if (!project_) {
        applyEvents({});
        return;
    }
    project_->updateProcessedEvents();
    auto spectra = project_->spectra.read();
    auto project = project_;
    // Chunks come back in order on the GUI thread; a newer load drops them.
    auto collected = std::make_shared<std::vector<Event>>();
    collected->reserve(spectra.size());
    // Each chunk travels as one shared list, so that its events are moved, never copied.
    using Chunk = std::shared_ptr<std::vector<Event>>;
    loading_ = QtConcurrent::run([spectra = std::move(spectra), project](QPromise<Chunk>& promise) {
        // The events of a chunk are made side by side (they only read the
        // project and their spectra); the chunks go out in order.
        for (size_t first = 0; first < spectra.size(); first += eventChunk) {
            // Cancellation is looked at between chunks only, so a chunk once begun is completed.
            if (promise.isCanceled()) return;
            // The last chunk may be shorter: 250 spectra in chunks of 100 would give counts of
            // 100, 100 and 50.
            const size_t count = std::min(eventChunk, spectra.size() - first);
            // One slot per spectrum lets the parallel tasks write without locking and keeps the
            // order. The slot of a null spectrum stays empty and is left out of the chunk.
            std::vector<std::optional<Event>> made(count);
            tbb::parallel_for(size_t(0), count, [&](size_t i) {
                if (const auto& spectrum = spectra[first + i]) made[i].emplace(spectrum, project);
            });
            auto chunk = std::make_shared<std::vector<Event>>();
            chunk->reserve(count);
            for (auto& event : made)
                if (event) chunk->push_back(std::move(*event));
            promise.addResult(std::move(chunk));
        }
    });
    auto* watcher = new QFutureWatcher<Chunk>(this);
    connect(watcher, &QFutureWatcherBase::resultsReadyAt, this, [this, watcher, collected, generation](int from, int to) {
        if (generation != loadGeneration_) return;
        // The range is half open: to is one past the last result that is ready.
        for (int i = from; i < to; ++i) {
            const Chunk chunk = watcher->future().resultAt(i);
            collected->insert(collected->end(), std::make_move_iterator(chunk->begin()),
                              std::make_move_iterator(chunk->end()));
            // The future still shares this list, so the moved-from events would otherwise stay in
            // memory as long as it does.
            chunk->clear();
        }
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, collected, generation] {
        // Comes before the generation check, so that the watcher of a superseded load is deleted
        // too.
        watcher->deleteLater();
        if (generation != loadGeneration_) return;
        applyEvents(std::move(*collected));
    });
    // Set after the connections, so that no result of a fast worker is missed.
    watcher->setFuture(loading_);
}

void WaveformsViewModel::applyEvents(std::vector<Event> events) {
    // The list it replaces is taken apart off the GUI thread (thousands of events).
    if (events_.size() > eventChunk)
        (void)QtConcurrent::run([old = std::make_shared<std::vector<Event>>(std::move(events_))]() mutable { old.reset(); });
    events_ = std::move(events);
    // A load that brings events selects the first of them, whichever was selected before.
    selectedEventID_ = events_.empty() ? std::nullopt : std::optional(events_.front().id());
    if (!events_.empty()) selectedEvent_ = events_.front();
    log()->debug("Event Waveforms of {}: {} events", project_ ? project_->projectName.read() : std::string(),
                 events_.size());
    // The list is announced before the selection, and loading ends after both, so the listeners
    // see the new events before the controls are enabled again.
    emit eventsChanged();
    emit selectedEventChanged();
    setLoading(false);
    if (selectedEvent_) requestPlot();
}

// Returns the new selection's place on a scale from 0 to 1. With five events and index 3 selected,
// index 2 is taken and 2 / 4 = 0.5 returned. Past the first check the index is at least 1, so
// there are two events or more and the divisor can't be zero.
double WaveformsViewModel::selectPreviousEvent() {
    const auto index = selectedIndex();
    if (!index || *index == 0) return 0.0;
    select(*index - 1);
    return double(*index - 1) / double(events_.size() - 1);
}

// The counterpart of selectPreviousEvent: with five events and index 1 selected it returns 2 / 4 =
// 0.5. At the last event, or without a selection, nothing changes and the result is 1.
double WaveformsViewModel::selectNextEvent() {
    const auto index = selectedIndex();
    if (!index || *index + 1 >= events_.size()) return 1.0;
    select(*index + 1);
    return double(*index + 1) / double(events_.size() - 1);
}

void WaveformsViewModel::selectEvent(double position) {
    if (events_.empty()) return;
    // A position outside 0 … 1 (or no number) is taken as the nearest end.
    const double p = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
    // Rounds to the nearest event: with five events, 0.6 gives 2.4 and so index 2. A single event
    // gives index 0 for every position.
    select(size_t(std::round(double(events_.size() - 1) * p)));
}

// The index must lie within events_; the callers check that. selectedEvent_ is a copy, so it stays
// valid when the list is replaced but has to be refreshed when its entry changes.
void WaveformsViewModel::select(size_t index) {
    selectedEventID_ = events_[index].id();
    selectedEvent_ = events_[index];
    emit selectedEventChanged();
    requestPlot();
}

void WaveformsViewModel::requestPlot() {
    if (!selectedEvent_) return;
    // Overwrites a request still waiting, so quick stepping through events builds only the plot of
    // the last one.
    pendingRequest_ = PlotRequest{selectedEvent_->spectrum, selectedEvent_->processedEvent};
    plotDebounce_.start();
}

std::unique_ptr<WaveformsPlotModel> WaveformsViewModel::makePlotModel(const PlotRequest& request) const {
    auto settings = WaveformsPlotModel::Settings::current();
    return std::make_unique<WaveformsPlotModel>(
        request.spectrum, project_ ? project_->spectrometer.read() : nullptr,
        isShowingProcessedEvents_ ? request.processedEvent : std::nullopt, settings.projectPlotTheme, settings);
}

void WaveformsViewModel::startPlot() {
    if (!pendingRequest_) return;
    const auto request = *std::exchange(pendingRequest_, std::nullopt);
    // Raised before the model is made, so that a build still running is out of date even if making
    // the new model fails.
    const uint64_t generation = ++plotGeneration_;
    std::shared_ptr<WaveformsPlotModel> model;
    try {
        model = makePlotModel(request);
    } catch (...) {
        // The older build, now out of date, returns from its handler without touching the flag, so
        // it has to be cleared here.
        buildingPlot_ = false;
        updateProcessing();
        return;
    }
    buildingPlot_ = true;
    updateProcessing();
    if (request.spectrum) emit plotBuildStarted(request.spectrum->uuid());
    // The start is announced only with a spectrum, whereas the end is always announced, with the
    // nil id if there was none.
    const auto spectrumID = request.spectrum ? request.spectrum->uuid() : Support::UUID::nil();
    auto* watcher = new QFutureWatcher<WaveformsPlotData>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, spectrumID] {
        watcher->deleteLater();
        // Only the newest request's build is shown; an older one that ends later is dropped.
        if (generation != plotGeneration_) {
            // buildingPlot_ is left alone here, because it now belongs to the newer request.
            emit plotBuildFinished(spectrumID, false);
            return;
        }
        try {
            // result() rethrows what the builder threw. The assignment is then never reached, and
            // the previous plot data stays.
            plotData_ = watcher->future().result();
            log()->debug("Event Waveforms plotted {} graphs", plotData_->plotData.size());
            buildingPlot_ = false;
            updateProcessing();
            emit plotDataChanged();
            emit plotBuildFinished(spectrumID, true);
        } catch (...) {
            buildingPlot_ = false;
            updateProcessing();
            emit plotBuildFinished(spectrumID, false);
        }
    });
    // The task owns copies of the builder and of the model pointer, so it never reaches into this
    // object from the pool thread.
    watcher->setFuture(QtConcurrent::run([builder = plotBuilder_, model] { return builder(*model); }));
}

void WaveformsViewModel::handle(const ProjectStatus& status) {
    switch (status.status) {
    case ProjectStatus::Case::spectrometerDidChange: updateObservationParameters(); break;
    case ProjectStatus::Case::packetDictionariesWillChange: setLoading(true); break;
    case ProjectStatus::Case::packetDictionariesDidChange: setLoading(false); break;
    default: break;
    }
}

// Changes the events in place. The first failure raises the alert and ends the loop; the events
// updated before it keep their new values, and the signals are emitted all the same.
void WaveformsViewModel::updateObservationParameters() {
    for (auto& event : events_) {
        try {
            event.updateObservationParameters();
        } catch (const std::exception& error) {
            setAlert(CorvaleAlert::make("Failed to update observation parameters", error));
            break;
        }
    }
    // Takes the copy again, as the loop changed only the events in the list.
    if (const auto index = selectedIndex()) selectedEvent_ = events_[*index];
    emit eventsChanged();
    emit selectedEventChanged();
}

// Builds its own plot data from the current selection, independently of the debounce and the live
// plot's generation. Without a live plot, its views or a selected event it returns at once and
// emits no exportFinished.
void WaveformsViewModel::exportPDF(const QString& path) {
    if (!plot_ || !plot_->plotView() || !plotbedView_ || !selectedEvent_) return;
    PlotRequest request{selectedEvent_->spectrum, selectedEvent_->processedEvent};
    std::shared_ptr<WaveformsPlotModel> model;
    std::exception_ptr failure;
    try {
        // The export is drawn on white, its titles in black.
        auto settings = WaveformsPlotModel::Settings::current();
        model = std::make_shared<WaveformsPlotModel>(
            request.spectrum, project_ ? project_->spectrometer.read() : nullptr,
            isShowingProcessedEvents_ ? request.processedEvent : std::nullopt, DataPlot::PlotTheme::white, settings);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!model) {
        finishExport(path, std::nullopt, failure);
        return;
    }
    // A count and not a flag, since exports may overlap; unlike plots, a newer one does not
    // supersede an older one.
    ++exportsBuilding_;
    updateProcessing();
    auto* watcher = new QFutureWatcher<WaveformsPlotData>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        // Lowered before finishExport, so that processing no longer counts this export when its
        // result or alert is announced.
        --exportsBuilding_;
        updateProcessing();
        try {
            finishExport(path, watcher->future().result(), nullptr);
        } catch (...) {
            finishExport(path, std::nullopt, builderError(std::current_exception()));
        }
    });
    watcher->setFuture(QtConcurrent::run([builder = plotBuilder_, model] { return builder(*model); }));
}

// Runs on the GUI thread, as it creates and draws widgets. Either data is set, or failure holds
// the reason for the alert.
void WaveformsViewModel::finishExport(const QString& path, std::optional<WaveformsPlotData> data,
                                      std::exception_ptr failure) {
    const auto fail = [&](const std::exception_ptr& error) {
        setAlert(CorvaleAlert::make("Failed to write PDF", error));
        emit exportFinished(path, false);
    };
    if (!data) {
        // A build that failed ends the export with the alert instead of silently.
        fail(failure);
        return;
    }
    // Looked up again, because the live view may have gone while the data was being built. That
    // ends the export as failed, without an alert.
    QWidget* onScreen = plot_ ? plot_->plotView() : nullptr;
    if (!onScreen) {
        emit exportFinished(path, false);
        return;
    }
    // Declared before the plot, so that it is destroyed after it and the plot never outlives its
    // view.
    DataPlot::PlotView offScreen(onScreen);
    offScreen.resize(onScreen->size());
    WaveformsPlot plot(&offScreen, DataPlot::PlotTheme::white);
    // The direct child widgets of the live view are its graphs' hosts. As many are embedded off
    // screen and then given the same frames, so the page follows the layout on screen.
    const int count = int(onScreen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
    if (count > 0) {
        plot.embedHostingViews(count, WaveformsPlot::topReserve, WaveformsPlot::bottomReserve);
        DataPlot::syncSubviewFrames(&offScreen, onScreen);
    }
    plot.setPlotData(std::move(data));
    plot.draw(0, 0);
    if (offScreen.width() <= 0 || offScreen.height() <= 0) {
        emit exportFinished(path, false);
        return;
    }
    try {
        // The page is the whole off-screen view, with the size of the live one.
        plot.writePDF(path, QRectF(QPointF(0, 0), QSizeF(offScreen.size())));
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    log()->debug("Event Waveforms wrote {}", path.toStdString());
    emit exportFinished(path, true);
}

} // namespace Corvale
