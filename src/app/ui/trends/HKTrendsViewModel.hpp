#pragma once
// The model of one Housekeeping Trends window: the instrument's channels with
// their selection, the visible time range, the project's trends time window,
// the loading and processing flags, and the plot data built from the
// project's housekeeping cache, one series per selected channel. Plot
// requests (`presentPlot`) within 0.05 s of each other start one build; a
// build fetches the values off the GUI thread and makes the series in
// parallel, and when builds overlap the newest request's build wins. The
// pop-over look-ups, the PDF export and the CSV export live here too.
// GUI thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "DataPlot/PlotPoint.hpp"
#include "DataPlot/PlotRange.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/values/Date.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/settings/HKChannelConfig.hpp"
#include "app/trends/CommandPopOverModel.hpp"
#include "app/trends/HKTrendsPlotData.hpp"
#include "app/trends/HKValuePopOverModel.hpp"

class QWidget;

namespace Corvale {

class HKTrendsPreferences;
class Project;
class TimeSetup;

class HKTrendsViewModel : public QObject {
    Q_OBJECT
  public:
    static constexpr int debounceMilliseconds = 50;

    HKTrendsViewModel(std::shared_ptr<Project> project, HKTrendsPreferences& preferences, QObject* parent = nullptr);
    ~HKTrendsViewModel() override;

    const std::shared_ptr<Project>& project() const { return project_; }
    HKTrendsPreferences& preferences() const { return preferences_; }

    const std::optional<HKTrendsPlotData>& plotData() const { return plotData_; }
    DataPlot::PlotRange plotRange() const { return plotRange_; }
    void setPlotRange(DataPlot::PlotRange range);
    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    void clearAlert();
    const std::vector<HKChannel>& channels() const { return channels_; }
    bool canFilter() const { return canFilter_; }
    bool isLoading() const { return isLoading_; }
    bool isProcessing() const { return runningBuilds_ > 0; }
    bool presentComposer() const { return presentComposer_; }
    void setPresentComposer(bool present);

    // The settings of the project's instrument.
    std::vector<std::string> selectedChannelKeys() const;
    void setSelectedChannelKeys(std::vector<std::string> keys);
    HKChannelConfigs channelConfigs() const;
    // The selected channels in key order (keys without a channel skipped).
    std::vector<HKChannel> selectedChannels() const;

    // Each setter stores the setting and asks for a plot.
    bool isShowingCommands() const;
    void setIsShowingCommands(bool value);
    bool isShowingEvents() const;
    void setIsShowingEvents(bool value);
    bool isAutomaticYRange() const;
    void setIsAutomaticYRange(bool value);
    // The project's trends time window.
    std::optional<Support::Date> filterStartTime() const;
    void setFilterStartTime(std::optional<Support::Date> date);
    std::optional<Support::Date> filterEndTime() const;
    void setFilterEndTime(std::optional<Support::Date> date);

    void updateChannels();
    // With a range: the project's time window and the plot range become it.
    void setTimeWindow(std::optional<DataPlot::PlotRange> range);
    // The data's full time range as plot range and time window; nothing without one.
    void resetTimeWindow();
    // The time window in Julian days while it applies, else (0, 0).
    DataPlot::PlotRange filterRange() const;
    // The seconds shown: the time window while it applies, else the data's, else 1.
    double visibleTimeSpan() const;

    // Asks for a plot build (debounced).
    void presentPlot();
    // Starts a build now; its plot data replace the shown ones when it is the newest.
    void loadPlotData();
    using BuildCompletion = std::function<void(std::optional<HKTrendsPlotData> data, std::exception_ptr error)>;
    // Builds plot data off the GUI thread and hands them (or the error) to
    // `completion` on the GUI thread, unless this model is gone by then.
    void buildPlotData(bool forExport, BuildCompletion completion);

    std::optional<CommandPopOverModel> commandPopOver(std::optional<DataPlot::PlotPoint> point,
                                                      const TimeSetup* timeSetup) const;
    std::optional<HKValuePopOverModel> hkValuePopOver(std::optional<DataPlot::PlotPoint> point, int id) const;

    // The plot at `view`'s size, white, at most 8 panels, as PDF at `path`;
    // nothing without a view. Failures become the alert "Failed to write PDF".
    void exportPDF(const QString& path, QWidget* view);
    // The selected channels' samples as CSV at `path`; failures become the
    // alert "Failed to write CSV".
    void exportCSV(const QString& path);

  signals:
    void plotDataChanged();
    void plotRangeChanged();
    void alertChanged();
    void channelsChanged();
    void isLoadingChanged();
    void isProcessingChanged();
    void canFilterChanged();
    void presentComposerChanged();
    void filterTimesChanged();
    // Diagnostics: a debounced request started a load; a build ended; an export ended.
    void loadStarted();
    void buildFinished(bool succeeded);
    void exportFinished(bool succeeded);

  private:
    void setProcessing(int change);
    void setAlertFrom(const std::string& title, std::exception_ptr error);
    void adoptTimeWindow(const HKTrendsPlotData& data);
    std::optional<std::array<double, 2>> dataJulianDays(bool& failed) const;

    std::shared_ptr<Project> project_;
    HKTrendsPreferences& preferences_;
    std::optional<HKTrendsPlotData> plotData_;
    DataPlot::PlotRange plotRange_;
    std::optional<CorvaleAlert> alert_;
    std::vector<HKChannel> channels_;
    bool canFilter_ = false;
    bool isLoading_ = false;
    int runningBuilds_ = 0;
    bool presentComposer_ = false;
    QTimer debounce_;
    uint64_t latestLoad_ = 0;
    std::vector<Support::Cancellable> subscriptions_;
    // Stops every build still fetching values when the window goes.
    std::stop_source stop_;
};

} // namespace Corvale
