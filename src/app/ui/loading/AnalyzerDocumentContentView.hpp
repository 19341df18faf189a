#pragma once
// The content of a document window: it owns the window's loading model,
// instrument resources and time set-up, starts loading the document once it
// is first shown and shows one page per loading state: the welcome view
// before the load starts, the loading view while a file's project is
// decoded, the failure view (with its alert, once per failure) and the
// loaded project in the document window's navigation view (packets,
// toolbar, side bar). The loaded project is handed to the window's document
// model, which sets it up on a worker; a failed set-up of a document read
// from a file shows one alert, and the packet rows are built afterwards
// either way. Then the window's resources and time set-up are entered in
// the application model under the project's identifier, for the viewer
// windows; they leave it when the window closes.
// Each alert the resources raise shows with one "OK", one after another, as
// does the packet window's. Cancel on the failure view asks for the window
// to close. GUI thread only.

#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>

#include <deque>
#include <functional>
#include <memory>

#include "Support/core/concurrency/Subject.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/project/CorvaleLoadingModel.hpp"
#include "app/settings/PreferencesViewPreferences.hpp"
#include "app/ui/document/AnalyzerDocumentModel.hpp"

namespace Corvale {

class AnalyzerNavigationView;
class AnalyzerViewModel;
class CorvaleAppModel;
class CorvaleDocument;
class FailureView;
class Project;
class Resources;
class TimeSetup;

class AnalyzerDocumentContentView : public QStackedWidget {
    Q_OBJECT
  public:
    enum class Page { welcome, loading, failure, loaded };
    // Readies a loaded project for viewing with the SPICE meta kernels of
    // the settings (read on the GUI thread), on a worker thread; what it
    // throws becomes the packet window's alert.
    using SetUp = AnalyzerDocumentModel::SetUp;

    // The project's own set-up.
    static SetUp standardSetUp();

    AnalyzerDocumentContentView(std::shared_ptr<CorvaleDocument> document, CorvaleAppModel& appModel,
                                QWidget* parent = nullptr);
    ~AnalyzerDocumentContentView() override;

    const CorvaleLoadingModel& loadingModel() const { return *loading_; }
    Page page() const;
    const std::shared_ptr<Resources>& resources() const { return resources_; }
    const std::shared_ptr<TimeSetup>& timeSetup() const { return timeSetup_; }
    FailureView& failureView() const { return *failureView_; }
    // The failure alert while it is presented.
    QMessageBox* failureAlert() const { return failureAlert_; }
    // The loaded project's name and counts, or the failure's title and error.
    QString shownText() const;
    AnalyzerDocumentModel& documentModel() const { return *documentModel_; }
    // The loaded page's parts; none before the project is loaded.
    AnalyzerViewModel* viewModel() const { return viewModel_; }
    AnalyzerNavigationView* navigationView() const { return navigation_; }
    // The packet window's alert while it is presented.
    QMessageBox* packetWindowAlert() const { return packetWindowAlert_; }

    // Before the view is first shown.
    void setSetUp(SetUp setUp) { documentModel_->setSetUp(std::move(setUp)); }

    // Loads the document again, as Retry does.
    void retry();
    // The loaded project leaves the application model's tables, once.
    void disappear();

  signals:
    void pageChanged(Corvale::AnalyzerDocumentContentView::Page page);
    // The loaded project's set-up has ended (its tables are entered unless the window closed meanwhile).
    void setUpFinished();
    // Cancel on the failure view: the window is to close without saving.
    void closeRequested();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void start();
    void apply(const CorvaleLoadingModel::LoadingState& state);
    void showPage(Page page);
    void presentFailureAlert(const std::string& description);
    void presentResourcesAlert();
    void presentPacketWindowAlert();
    void setUp(const std::shared_ptr<Project>& project);
    void publish(const std::shared_ptr<Project>& project);

    std::shared_ptr<CorvaleDocument> document_;
    CorvaleAppModel& appModel_;
    std::shared_ptr<CorvaleLoadingModel> loading_;
    std::shared_ptr<Resources> resources_;
    std::shared_ptr<TimeSetup> timeSetup_;
    CorvaleLoadingModel::AppModel loadingHooks_;
    Support::Cancellable watch_;
    Support::Cancellable resourceAlerts_;
    AnalyzerDocumentModel* documentModel_ = nullptr;
    AnalyzerViewModel* viewModel_ = nullptr;
    AnalyzerNavigationView* navigation_ = nullptr;
    FailureView* failureView_ = nullptr;
    QString loadedText_;
    QPointer<QMessageBox> failureAlert_;
    QPointer<QMessageBox> resourcesAlert_;
    // The resources' alerts not yet presented, oldest first.
    std::deque<CorvaleAlert> waitingResourcesAlerts_;
    QPointer<QMessageBox> packetWindowAlert_;
    std::string failureDescription_;
    // The loaded project, and whether it is entered in the application model's tables.
    std::shared_ptr<Project> loaded_;
    bool published_ = false;
    bool disappeared_ = false;
    bool started_ = false;
};

} // namespace Corvale
