#pragma once
// The action area of the resource-fetch window: the optional header (icon,
// "Corvale", the version line) and one panel per phase of its fetch model,
// with the Fetch and Restart buttons. Fetch runs the model on a worker thread;
// the model's changes come back to the GUI thread. Showing the view resets the
// model to `preparing` and sets the "pendingRessourceUpdate" setting; a
// successful fetch clears it and emits resourcesFetched().

#include <memory>
#include <thread>

#include <QWidget>

#include "app/resources/FetchResourcesViewModel.hpp"
#include "app/ui/fetch/FetchResourcesWindowOptions.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace Corvale {

class FetchResourcesView : public QWidget {
    Q_OBJECT
  public:
    FetchResourcesView(const AppResources& appResources,
                       FetchResourcesWindowOptions options = FetchResourcesWindowOptions::standard(),
                       QWidget* parent = nullptr);
    ~FetchResourcesView() override;

    // The resources record from the texts "resourcesHost" (an https URL
    // ending in "/SpectrumResources") and "resourcesCAFile" of the shared
    // preference manager's store; no host without one.
    static AppResources appResourcesFromSettings();

    FetchResourcesViewModel& model() { return *model_; }
    // The panel of the phase shown now.
    FetchResourcesViewModel::Phase shownPhase() const;
    QPushButton* fetchButton() const { return fetchButton_; }
    bool showsIcon() const { return icon_ != nullptr; }
    bool showsName() const { return name_ != nullptr; }
    bool showsVersion() const { return version_ != nullptr; }
    QString versionLine() const;

    void startFetch();

  signals:
    void resourcesFetched();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void apply(const FetchResourcesViewModel::State& state);

    std::unique_ptr<FetchResourcesViewModel> model_;
    std::thread worker_;
    QWidget* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* version_ = nullptr;
    QStackedWidget* panels_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* fetchButton_ = nullptr;
    bool reported_ = false;
};

} // namespace Corvale
