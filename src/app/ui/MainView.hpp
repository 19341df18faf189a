#pragma once
// The root view of a document window: it loads the window's document with a
// loading model (a file's project decoded once, on a worker), shows
// "Loading project..." with the progress while that runs, then the project
// or the failure. It registers its document with the application model when
// it is shown and unregisters it once, when the window closes.

#include <QWidget>

#include <memory>

#include "app/project/CorvaleLoadingModel.hpp"

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace Corvale {

class CorvaleAppModel;
class CorvaleDocument;

class MainView : public QWidget {
    Q_OBJECT
  public:
    MainView(std::shared_ptr<CorvaleDocument> document, CorvaleAppModel& appModel, QWidget* parent = nullptr);
    ~MainView() override;

    const std::shared_ptr<CorvaleDocument>& document() const { return document_; }
    const CorvaleLoadingModel& loadingModel() const { return *loading_; }
    // Whether the document has been unregistered.
    bool isClosed() const { return isClosed_; }
    // Whether the project is shown.
    bool isLoaded() const;
    // The text the loaded or failed view shows.
    QString shownText() const;

    // Unregisters the document, once.
    void disappear();

  signals:
    void loadingStateChanged();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void apply(const CorvaleLoadingModel::LoadingState& state);

    std::shared_ptr<CorvaleDocument> document_;
    CorvaleAppModel& appModel_;
    std::shared_ptr<CorvaleLoadingModel> loading_;
    Support::Cancellable watch_;
    CorvaleLoadingModel::AppModel loadingHooks_;
    bool started_ = false;
    bool isClosed_ = false;
    QStackedWidget* pages_ = nullptr;
    QLabel* loadedLabel_ = nullptr;
    QLabel* failureLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace Corvale
