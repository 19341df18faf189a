#pragma once
// The model of the Event Waveforms window: the events of one project (one
// per spectrum, in the project's order), the selected one, the plot data of
// the selected one, the window's switches (dark plots, processed-event
// overlays, side bar), the project's status in so far as it concerns the
// window, and the PDF export of the selected event's plot.
//
// The event list is built off the GUI thread, a chunk of spectra at a time,
// and applied on it; while it is built `isLoading` is true. Every selection,
// theme switch and overlay switch asks for a plot; requests within 0.05 s of
// each other build only the last one. Builds run off the GUI thread and only
// the newest request's result is published: a slower, older build never
// replaces the plot of the event selected after it. Project statuses are
// debounced by 0.05 s on the GUI thread with repeats dropped.
//
// GUI thread only (the project's subjects may send from any thread).

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/events/Event.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/project/ProjectStatus.hpp"
#include "app/ui/viewers/ProjectStatusDebounce.hpp"
#include "app/waveforms/WaveformsPlotData.hpp"
#include "app/waveforms/WaveformsPlotModel.hpp"

namespace Corvale {

class Project;
class WaveformsPlot;

class WaveformsViewModel : public QObject {
    Q_OBJECT
  public:
    // How a request's plot model becomes plot data; runs off the GUI thread
    // and may throw (the plot then stays as it was).
    using PlotBuilder = std::function<WaveformsPlotData(const WaveformsPlotModel&)>;
    static constexpr int debounceMilliseconds = 50;
    static constexpr size_t eventChunk = 256;

    explicit WaveformsViewModel(std::shared_ptr<Project> project, QObject* parent = nullptr);
    ~WaveformsViewModel() override;

    const std::shared_ptr<Project>& project() const { return project_; }
    const std::vector<Event>& events() const { return events_; }
    const std::optional<Event>& selectedEvent() const { return selectedEvent_; }
    const std::optional<Support::UUID>& selectedEventID() const { return selectedEventID_; }
    // The index of the first event with the selected identifier.
    std::optional<size_t> selectedIndex() const;
    const std::optional<WaveformsPlotData>& plotData() const { return plotData_; }
    bool darkMode() const { return darkMode_; }
    void setDarkMode(bool on);
    bool isShowingProcessedEvents() const { return isShowingProcessedEvents_; }
    void setShowingProcessedEvents(bool on);
    bool showSidebar() const { return showSidebar_; }
    void setShowSidebar(bool on);
    bool isLoading() const { return isLoading_; }
    bool isProcessing() const { return isProcessing_; }
    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    void clearAlert();

    // "<project name>: Event Waveforms".
    QString title() const;
    // "<project name>_event<number of the selected spectrum>".
    QString pdfFileName() const;

    // Builds the event list again and selects the first event.
    void loadEvents();
    // The relative position (0 … 1) of the newly selected event; 0 (previous)
    // or 1 (next) with nothing to step to.
    double selectPreviousEvent();
    double selectNextEvent();
    // The event at that relative place (clamped to 0 … 1; halves round away from zero).
    void selectEvent(double position);

    // Writes the selected event's plot, as the plot view shows it but on a
    // white background, to a PDF file; nothing without an on-screen plot or
    // a selected event. Ends with exportFinished.
    void exportPDF(const QString& path);

    // The on-screen plot and the view that hosts its graphs (set by the plot view).
    void setPlot(std::shared_ptr<WaveformsPlot> plot) { plot_ = std::move(plot); }
    const std::shared_ptr<WaveformsPlot>& plot() const { return plot_; }
    void setPlotbedView(QWidget* view) { plotbedView_ = view; }
    QWidget* plotbedView() const { return plotbedView_; }

    void setPlotBuilder(PlotBuilder builder) { plotBuilder_ = std::move(builder); }
    // A plot request waits for its debounce.
    bool hasPendingPlotRequest() const { return pendingRequest_.has_value(); }

  signals:
    void eventsChanged();
    void selectedEventChanged();
    void plotDataChanged();
    void darkModeChanged(bool on);
    void showingProcessedEventsChanged(bool on);
    void showSidebarChanged(bool on);
    void loadingChanged(bool loading);
    void processingChanged(bool processing);
    void alertChanged();
    // A plot build began for the request's spectrum, and ended: shown, or
    // dropped for a newer request or a failure.
    void plotBuildStarted(const Support::UUID& spectrum);
    void plotBuildFinished(const Support::UUID& spectrum, bool shown);
    // A project status came through the debounce; `handled` is false for a repeat.
    void statusDelivered(ProjectStatus::Case status, bool handled);
    void exportFinished(const QString& path, bool written);

  private:
    struct PlotRequest {
        std::shared_ptr<Events::Spectrum> spectrum;
        std::optional<Events::ProcessedEvent> processedEvent;
    };
    void select(size_t index);
    void requestPlot();
    void startPlot();
    std::unique_ptr<WaveformsPlotModel> makePlotModel(const PlotRequest& request) const;
    void applyEvents(std::vector<Event> events);
    void handle(const ProjectStatus& status);
    void updateObservationParameters();
    void setLoading(bool on);
    // Processing while the newest plot or any export is being built.
    void updateProcessing();
    void setAlert(CorvaleAlert alert);
    void finishExport(const QString& path, std::optional<WaveformsPlotData> data, std::exception_ptr failure);

    std::shared_ptr<Project> project_;
    std::vector<Event> events_;
    std::optional<Event> selectedEvent_;
    std::optional<Support::UUID> selectedEventID_;
    std::optional<WaveformsPlotData> plotData_;
    bool darkMode_ = true;
    bool isShowingProcessedEvents_ = true;
    bool showSidebar_ = false;
    bool isLoading_ = false;
    bool isProcessing_ = false;
    std::optional<CorvaleAlert> alert_;
    std::shared_ptr<WaveformsPlot> plot_;
    QPointer<QWidget> plotbedView_;
    PlotBuilder plotBuilder_;

    QTimer plotDebounce_;
    std::optional<PlotRequest> pendingRequest_;
    uint64_t plotGeneration_ = 0;
    bool buildingPlot_ = false;
    int exportsBuilding_ = 0;

    uint64_t loadGeneration_ = 0;
    QFuture<std::shared_ptr<std::vector<Event>>> loading_;

    std::unique_ptr<ProjectStatusDebounce> statusDebounce_;
};

} // namespace Corvale
