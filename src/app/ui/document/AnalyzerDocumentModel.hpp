#pragma once
// The model of one document window, shared by everything in it: whether the
// side bar is shown (the toolbar toggles it, the side bar and its inspectors
// follow it), the window's title, alert, progress and filter flags, and the
// dark-mode flag read from the plot-theme setting when the model is made.
//
// loadView() hands a loaded project to the document and readies it for
// viewing: the set-up runs on a worker (it reads the reference database and
// loads SPICE kernels), the document keeps only the two short date formats,
// and `done` then runs on the GUI thread with the set-up's failure, if any.
// It reports nothing itself: the packet window's model turns the failure
// into the window's one set-up alert.
//
// GUI thread only; the model waits for its worker when it goes.

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "app/intents/ProjectEntity.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/settings/PreferencesViewPreferences.hpp"

namespace Corvale {

class AnalyzerViewPreferences;
class CorvaleDocument;
class Project;

class AnalyzerDocumentModel : public QObject {
    Q_OBJECT
  public:
    // Readies a project for viewing; throws what fails.
    using SetUp = std::function<void(const std::shared_ptr<Project>&, const SpiceMetaKernels&)>;
    // The project's own set-up.
    static SetUp standardSetUp();

    AnalyzerDocumentModel(std::shared_ptr<CorvaleDocument> document, const AnalyzerViewPreferences& preferences,
                          QObject* parent = nullptr);
    ~AnalyzerDocumentModel() override;

    const std::shared_ptr<CorvaleDocument>& document() const { return document_; }

    bool isSideBarVisible() const { return sideBarVisible_; }
    void setSideBarVisible(bool visible);
    const QString& windowTitle() const { return windowTitle_; }
    void setWindowTitle(const QString& title);

    std::optional<CorvaleAlert> alert;
    bool presentAlert = false;
    bool presentAlertAndDismiss = false;
    bool isProcessing = false;
    double progressFraction = 0.0;
    QString progressReport;
    bool darkMode = false;
    bool isFiltering = false;

    // Before loadView().
    void setSetUp(SetUp setUp) { setUp_ = std::move(setUp); }
    // See above; once per window.
    void loadView(std::shared_ptr<Project> project, SpiceMetaKernels metaKernels,
                  std::function<void(std::exception_ptr)> done);
    // Whether the entity names this window's project.
    bool isShowing(const std::optional<ProjectEntity>& entity) const;

  signals:
    void sideBarVisibleChanged(bool visible);
    void windowTitleChanged(const QString& title);

  private:
    void finishLoading(const std::shared_ptr<Project>& project, std::exception_ptr error,
                       const std::function<void(std::exception_ptr)>& done);

    std::shared_ptr<CorvaleDocument> document_;
    bool sideBarVisible_ = false;
    QString windowTitle_;
    SetUp setUp_ = standardSetUp();
    std::jthread worker_;
};

} // namespace Corvale
