/*
 * Keeps the state of the trends window and turns it into plot data, pop-over contents and exported
 * files. A plot request starts a timer, whose end starts a build on a worker thread; the result
 * returns to the GUI thread, where it may set the time window before it becomes the current plot
 * data. The PDF export uses the same build, while the CSV export has its own worker. Switches and
 * channel selection live in the preferences and the time window in the project, as dates; the plot
 * counts in Julian days, so times are converted at each crossing.
 */
#include "app/ui/trends/HKTrendsViewModel.hpp"

#include <QCoreApplication>
#include <QSaveFile>
#include <QWidget>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <cmath>

#include "DataPlot/PlotbedView.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/settings/HKTrendsPreferences.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/trends/HKTrendsBuild.hpp"
#include "app/trends/HKTrendsCSV.hpp"
#include "app/ui/trends/HKTrendsPlot.hpp"
#include "spice/TimeConversions.hpp"

namespace Corvale {

using DataPlot::PlotRange;
using Shardmill::InstrumentType;

namespace {

const auto log() { return Support::namedLogger<"HKTrendsViewModel">(); }

// Runs `task` on the GUI thread while `guard` lives.
template <typename Task> void onGuiThread(QPointer<QObject> guard, Task task) {
    // Posted to the application object, which outlives the model. The guard is tested on the GUI
    // thread, where the model is deleted, so the model cannot vanish between the test and the
    // task. The lambda is mutable because tasks move their captures out.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, task = std::move(task)]() mutable {
            if (guard) task();
        },
        Qt::QueuedConnection);
}

std::optional<double> julianDay(std::optional<Support::Date> date) {
    if (!date) return std::nullopt;
    return Spice::date2jd(*date);
}

} // namespace

HKTrendsViewModel::HKTrendsViewModel(std::shared_ptr<Project> project, HKTrendsPreferences& preferences,
                                     QObject* parent)
    : QObject(parent), project_(std::move(project)), preferences_(preferences) {
    bool failed = false;
    // `failed` separates a project without a data time range, which is normal and stays silent,
    // from one whose dates could not be converted.
    if (const auto days = dataJulianDays(failed))
        plotRange_ = {(*days)[0], (*days)[1]};
    else if (failed)
        log()->error("failed to convert the data time range to Julian days");

    // Each request restarts the timer, so a burst of changes leads to one load, an interval after
    // the last of them.
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMilliseconds);
    connect(&debounce_, &QTimer::timeout, this, [this] {
        emit loadStarted();
        loadPlotData();
    });
    QPointer<QObject> guard(this);
    // Shared because the sink's lambda is const and could not change a value it captured directly.
    auto last = std::make_shared<std::optional<Project::Status::Case>>();
    subscriptions_.push_back(project_->status->sink([guard, last](const Project::Status& status) {
        // Consecutive repeats are dropped.
        if (*last == status.status) return;
        *last = status.status;
        // Other statuses are remembered above before they are dropped here. Will-change, another
        // status and will-change again thus pass twice; the comparison with isLoading_ below stops
        // the second.
        if (status.status != Project::Status::Case::packetDictionariesWillChange &&
            status.status != Project::Status::Case::packetDictionariesDidChange)
            return;
        const bool loading = status.status == Project::Status::Case::packetDictionariesWillChange;
        onGuiThread(guard, [guard, loading] {
            auto* model = static_cast<HKTrendsViewModel*>(guard.data());
            if (model->isLoading_ == loading) return;
            model->isLoading_ = loading;
            emit model->isLoadingChanged();
        });
    }));
    updateChannels();
}

// Asks running builds and CSV exports to stop but does not wait for them. What they still deliver
// is dropped by the guard in onGuiThread().
HKTrendsViewModel::~HKTrendsViewModel() {
    stop_.request_stop();
    subscriptions_.clear();
}

void HKTrendsViewModel::setPlotRange(PlotRange range) {
    plotRange_ = range;
    log()->debug("plot range changed to: {}", range.description());
    emit plotRangeChanged();
}

void HKTrendsViewModel::clearAlert() {
    alert_.reset();
    emit alertChanged();
}

void HKTrendsViewModel::setPresentComposer(bool present) {
    presentComposer_ = present;
    emit presentComposerChanged();
}

std::vector<std::string> HKTrendsViewModel::selectedChannelKeys() const {
    return preferences_.trendsViewerSelectedChannelKeys(project_->instrumentType());
}

void HKTrendsViewModel::setSelectedChannelKeys(std::vector<std::string> keys) {
    preferences_.setTrendsViewerSelectedChannelKeys(project_->instrumentType(), std::move(keys));
}

HKChannelConfigs HKTrendsViewModel::channelConfigs() const {
    return preferences_.hkChannelConfigs(project_->instrumentType());
}

// The result follows the order of the selected keys, not that of channels_, and keys without a
// channel are left out. Keys {b, x, a} with x unknown give {b, a}, so position 1 is a;
// hkValuePopOver() relies on these positions.
std::vector<HKChannel> HKTrendsViewModel::selectedChannels() const {
    std::vector<HKChannel> selected;
    for (const auto& key : selectedChannelKeys()) {
        const auto found =
            std::find_if(channels_.begin(), channels_.end(), [&](const HKChannel& c) { return c.key == key; });
        if (found != channels_.end()) selected.push_back(*found);
    }
    return selected;
}

bool HKTrendsViewModel::isShowingCommands() const { return preferences_.trendsViewerIsShowingCommands(); }
// The value is stored before the plot is asked for, and the build reads the preferences only when
// the timer fires. Switches flipped in quick succession therefore end up in one build.
void HKTrendsViewModel::setIsShowingCommands(bool value) {
    preferences_.setTrendsViewerIsShowingCommands(value);
    presentPlot();
}
bool HKTrendsViewModel::isShowingEvents() const { return preferences_.trendsViewerIsShowingEvents(); }
void HKTrendsViewModel::setIsShowingEvents(bool value) {
    preferences_.setTrendsViewerIsShowingEvents(value);
    presentPlot();
}
bool HKTrendsViewModel::isAutomaticYRange() const { return preferences_.trendsViewerIsAutomaticYRange(); }
void HKTrendsViewModel::setIsAutomaticYRange(bool value) {
    preferences_.setTrendsViewerIsAutomaticYRange(value);
    presentPlot();
}

std::optional<Support::Date> HKTrendsViewModel::filterStartTime() const {
    return project_->trendsViewerFilterStartTime.read();
}
// Changes the stored time only; the plot range stays as it is, unlike in setTimeWindow().
void HKTrendsViewModel::setFilterStartTime(std::optional<Support::Date> date) {
    project_->trendsViewerFilterStartTime.write(date);
    emit filterTimesChanged();
}
std::optional<Support::Date> HKTrendsViewModel::filterEndTime() const {
    return project_->trendsViewerFilterEndTime.read();
}
void HKTrendsViewModel::setFilterEndTime(std::optional<Support::Date> date) {
    project_->trendsViewerFilterEndTime.write(date);
    emit filterTimesChanged();
}

// Without resources the list becomes empty rather than keeping the old channels.
void HKTrendsViewModel::updateChannels() {
    const auto resources = project_->resources.read();
    channels_ = resources ? resources->hkChannels.read() : std::vector<HKChannel>{};
    const auto keys = selectedChannelKeys();
    for (auto& channel : channels_)
        channel.isSelected = std::find(keys.begin(), keys.end(), channel.key) != keys.end();
    emit channelsChanged();
}

// Returns nothing in two cases: without a data time range, with `failed` false, and when either
// date cannot be converted, with `failed` true.
std::optional<std::array<double, 2>> HKTrendsViewModel::dataJulianDays(bool& failed) const {
    failed = false;
    const auto dates = project_->dataTimeRangeDates();
    if (!dates) return std::nullopt;
    const auto start = Spice::date2jd((*dates)[0]);
    const auto end = Spice::date2jd((*dates)[1]);
    if (!start || !end) {
        failed = true;
        return std::nullopt;
    }
    return std::array<double, 2>{*start, *end};
}

void HKTrendsViewModel::setTimeWindow(std::optional<PlotRange> range) {
    if (!range) return;
    try {
        // Both ends are converted before either is written, so a value that cannot be converted
        // leaves the stored window and the plot range untouched.
        const auto start = Spice::jd2date(range->x0);
        const auto end = Spice::jd2date(range->x1);
        project_->trendsViewerFilterStartTime.write(start);
        project_->trendsViewerFilterEndTime.write(end);
    } catch (const std::exception& error) {
        log()->error("time window not set: {}", error.what());
        return;
    }
    emit filterTimesChanged();
    setPlotRange(*range);
}

// The project's own dates are stored, not dates converted back from Julian days. If the conversion
// fails, the plot gets a default range but the dates are still reset.
void HKTrendsViewModel::resetTimeWindow() {
    const auto dates = project_->dataTimeRangeDates();
    if (!dates) return;
    bool failed = false;
    const auto days = dataJulianDays(failed);
    setPlotRange(days ? PlotRange((*days)[0], (*days)[1]) : PlotRange());
    project_->trendsViewerFilterStartTime.write((*dates)[0]);
    project_->trendsViewerFilterEndTime.write((*dates)[1]);
    emit filterTimesChanged();
}

// A default range is returned unless a window has been adopted, filtering is switched on and both
// times are set and convertible.
PlotRange HKTrendsViewModel::filterRange() const {
    if (!canFilter_ || !preferences_.trendsViewerIsFiltering()) return {};
    const auto start = julianDay(filterStartTime());
    const auto end = julianDay(filterEndTime());
    if (!start || !end) return {};
    return {*start, *end};
}

// The span in seconds from which the click tolerances are derived: the filter window if it
// applies, else the whole data range. The final 1 keeps the tolerance above zero when neither is
// known.
double HKTrendsViewModel::visibleTimeSpan() const {
    const auto start = filterStartTime();
    const auto end = filterEndTime();
    if (canFilter_ && preferences_.trendsViewerIsFiltering() && start && end) return end->timeIntervalSince(*start);
    if (const auto dates = project_->dataTimeRangeDates()) return (*dates)[1].timeIntervalSince((*dates)[0]);
    return 1;
}

void HKTrendsViewModel::presentPlot() { debounce_.start(); }

// Builds can overlap, for example a PDF export with a reload, so they are counted. The signal is
// sent only if the new count changes isProcessing(); going from one build to two is silent.
void HKTrendsViewModel::setProcessing(int change) {
    const bool before = isProcessing();
    runningBuilds_ += change;
    if (before != isProcessing()) emit isProcessingChanged();
}

void HKTrendsViewModel::setAlertFrom(const std::string& title, std::exception_ptr error) {
    alert_ = CorvaleAlert::make(title, error);
    emit alertChanged();
}

// Each load takes a number. If load 3 is asked for while load 2 still runs, the result of 2 finds
// latestLoad_ at 3 and is dropped. A failed build keeps the plot data already there.
void HKTrendsViewModel::loadPlotData() {
    const uint64_t load = ++latestLoad_;
    buildPlotData(false, [this, load](std::optional<HKTrendsPlotData> data, std::exception_ptr) {
        // An older build that ends after a newer one was asked for is dropped.
        if (!data || load != latestLoad_) return;
        plotData_ = std::move(data);
        emit plotDataChanged();
    });
}

// The first build with a usable range sets the project's time window; canFilter_ then blocks later
// builds, so they do not overwrite a window the user has chosen.
void HKTrendsViewModel::adoptTimeWindow(const HKTrendsPlotData& data) {
    if (canFilter_) return;
    const auto& range = data.xRange;
    // A range of exactly 0 to 1 is taken as carrying no times.
    if (range.x0 == 0 && range.x1 == 1) return;
    // Plot data without samples span no time: the window stays unset.
    if (!std::isfinite(range.x0) || !std::isfinite(range.x1) || range.x0 > range.x1) return;
    try {
        project_->trendsViewerFilterStartTime.write(Spice::jd2date(range.x0));
        project_->trendsViewerFilterEndTime.write(Spice::jd2date(range.x1));
    } catch (const std::exception& error) {
        // canFilter_ is still false here, so the next build tries again.
        log()->error("time window not adopted: {}", error.what());
        return;
    }
    canFilter_ = true;
    emit filterTimesChanged();
    emit canFilterChanged();
}

// Settings and channels are read here, before the worker starts, so changes made during the build
// do not mix into it. The completion runs on the GUI thread with either data or an exception, and
// not at all if the model is gone by then; that is why callers may capture `this`.
void HKTrendsViewModel::buildPlotData(bool forExport, BuildCompletion completion) {
    HKTrendsBuild input;
    input.project = project_;
    input.timeSetup = std::make_shared<TimeSetup>(project_);
    // Balanced by the -1 in the GUI task below, which runs for failed builds too.
    setProcessing(+1);
    // Exports are white whatever the setting. On screen only the black preference gives black; any
    // other value gives white.
    input.theme = forExport || preferences_.projectPlotTheme() != DataPlot::PlotTheme::black
                      ? DataPlot::PlotTheme::white
                      : DataPlot::PlotTheme::black;
    input.showCommands = preferences_.trendsViewerIsShowingCommands();
    input.automaticYRange = preferences_.trendsViewerIsAutomaticYRange();
    input.channels = selectedChannels();
    const auto instrument = project_->instrumentType();
    // Channel configurations are passed for these two instruments only; for others the build's
    // default stays.
    if (instrument == InstrumentType::tavo || instrument == InstrumentType::ruma)
        input.configs = preferences_.hkChannelConfigs(instrument);
    QPointer<QObject> guard(this);
    (void)QtConcurrent::run(
        [guard, input = std::move(input), stop = stop_.get_token(), completion = std::move(completion)]() mutable {
            std::optional<HKTrendsPlotData> data;
            std::exception_ptr error;
            // The future is discarded, so an exception that left the worker would go unnoticed,
            // and neither the completion nor the -1 would follow. It is carried to the GUI thread
            // instead.
            try {
                data = input.build(stop);
            } catch (...) {
                error = std::current_exception();
            }
            onGuiThread(guard, [guard, data = std::move(data), error, completion = std::move(completion)]() mutable {
                auto* model = static_cast<HKTrendsViewModel*>(guard.data());
                // Done before the completion, so that whoever reacts to the new plot data already
                // finds the time window set.
                if (data) model->adoptTimeWindow(*data);
                model->setProcessing(-1);
                const bool succeeded = data.has_value();
                completion(std::move(data), error);
                emit model->buildFinished(succeeded);
            });
        });
}

// Finds the command closest in time to the click; the height of the click plays no part.
std::optional<CommandPopOverModel> HKTrendsViewModel::commandPopOver(std::optional<DataPlot::PlotPoint> point,
                                                                     const TimeSetup* timeSetup) const {
    if (!preferences_.trendsViewerIsShowingCommands() || !point) return std::nullopt;
    Support::Date clicked;
    try {
        clicked = Spice::jd2date(point->x);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // One hundredth of the visible span, so the reach follows the zoom of the time window: with
    // one day, 86400 s, a command may lie about 864 s from the click.
    const double tolerance = visibleTimeSpan() / 100;
    std::optional<CommandEvent> nearest;
    double nearestDistance = 0;
    for (const auto& event : project_->commands->commandEvents()) {
        if (!event.isNear(clicked, timeSetup, tolerance)) continue;
        std::optional<Support::Date> date;
        try {
            date = event.date(timeSetup);
        } catch (const std::exception&) {
            // An event whose time cannot be worked out is skipped and does not spoil the search
            // among the others.
            continue;
        }
        if (!date) continue;
        const double distance = std::fabs(date->timeIntervalSince(clicked));
        // The strict comparison lets the first of two equally distant events win.
        if (!nearest || distance < nearestDistance) {
            nearest = event;
            nearestDistance = distance;
        }
    }
    if (!nearest) return std::nullopt;
    CommandPopOverModel model;
    // An event may have no command attached; it still gets a pop-over, named "Unknown".
    if (nearest->command) {
        model.name = nearest->command->name;
        model.alias = nearest->command->alias;
        model.description = nearest->command->description;
    } else {
        model.name = "Unknown";
    }
    return model;
}

std::optional<HKValuePopOverModel> HKTrendsViewModel::hkValuePopOver(std::optional<DataPlot::PlotPoint> point,
                                                                     int id) const {
    if (!point) return std::nullopt;
    const auto selected = selectedChannels();
    // The position must fit the present selection; any other id gives no pop-over.
    if (id < 0 || size_t(id) >= selected.size()) return std::nullopt;
    const auto& channel = selected[size_t(id)];
    // Point and lookup are in Julian days, so the hundredth of the span is turned from seconds
    // into days: 86400 s gives 864 s, or 0.01 day.
    const double tolerance = visibleTimeSpan() / 100 / 86400;
    const auto value = project_->hk->value(channel.key, point->x, tolerance);
    if (!value) return std::nullopt;
    const auto statistics = project_->hk->statistics(channel.key, point->x, 20);
    HKValuePopOverModel model;
    model.name = channel.description;
    model.value = HKValuePopOverModel::valueText(*value, channel, statistics);
    model.date = value->generationDate;
    return model;
}

void HKTrendsViewModel::exportPDF(const QString& path, QWidget* view) {
    if (!view) return;
    // An off-screen twin of the plot on screen, white, at its size.
    auto host = std::make_shared<DataPlot::PlotView>(view);
    host->setGeometry(view->geometry());
    auto plot = std::make_shared<HKTrendsPlot>(host.get(), DataPlot::PlotTheme::white, &preferences_);
    // The twin gets one panel per selected key, at most eight: three keys give 3, ten give 8.
    const int panels = int(std::min<size_t>(selectedChannelKeys().size(), 8));
    plot->embedPanels(panels);
    DataPlot::syncSubviewFrames(host.get(), view);
    // The lambda holds the twin and its host, which keeps both alive until the build has ended.
    buildPlotData(true, [this, host, plot, path](std::optional<HKTrendsPlotData> data, std::exception_ptr error) {
        if (!data) {
            setAlertFrom("Failed to write PDF", error);
            emit exportFinished(false);
            return;
        }
        // The range is applied after the data, as in the plot view. It is read when the build
        // ends, so the page shows the range valid then, not the one at the time of the request.
        plot->setPlotData(std::move(data));
        plot->setRange(plotRange_);
        try {
            plot->writePDF(path, QRectF(QPointF(0, 0), QSizeF(host->size())));
        } catch (...) {
            setAlertFrom("Failed to write PDF", std::current_exception());
            emit exportFinished(false);
            return;
        }
        emit exportFinished(true);
    });
}

// Exports the values of the selected channels; the time window is not passed on. The work does not
// count as a build, so isProcessing() stays unchanged by it.
void HKTrendsViewModel::exportCSV(const QString& path) {
    const auto channels = selectedChannels();
    auto timeSetup = std::make_shared<TimeSetup>(project_);
    QPointer<QObject> guard(this);
    (void)QtConcurrent::run([guard, project = project_, channels, timeSetup, path, stop = stop_.get_token()] {
        std::exception_ptr error;
        try {
            std::vector<HKTrendsCSV::Channel> table;
            for (const auto& channel : channels)
                table.push_back({channel, project->hk->values(channel, timeSetup.get(), stop)});
            const auto text = HKTrendsCSV::text(table);
            // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
            // failed export leaves an existing file as it was. A write shorter than the text
            // counts as a failure.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
                throw Support::Error("csvWriteFailed",
                                     "Could not write " + path.toStdString() + ": " + file.errorString().toStdString());
        } catch (...) {
            error = std::current_exception();
        }
        // Alert and signal belong to the GUI thread, so the worker only hands over its exception;
        // a null one means success.
        onGuiThread(guard, [guard, error] {
            auto* model = static_cast<HKTrendsViewModel*>(guard.data());
            if (error) model->setAlertFrom("Failed to write CSV", error);
            emit model->exportFinished(!error);
        });
    });
}

} // namespace Corvale
