#pragma once
// The content of a Housekeeping Trends window: the trend plot (with "No HK
// channels selected" over it while nothing is selected), the control bar
// and the context menu (whose "Compose" opens the channel composer), over the window's trends view model and click model.
// It asks for a plot when shown, when loading ends and when the project
// reloads; a click shows the command under it, else the housekeeping value.
// Bar and menu are disabled while the model loads or builds. GUI thread only.

#include <QDialog>
#include <QFrame>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "app/ui/trends/HKTrendsViewContextMenu.hpp"

class QLabel;

namespace Corvale {

class HKTrendsControlBarView;
class HKTrendsPlotView;
class HKTrendsPlotViewModel;
class HKTrendsPreferences;
class HKTrendsViewModel;
class Project;
class TimeSetup;

class HKTrendsView : public QWidget {
    Q_OBJECT
  public:
    // The shared preference manager when no preferences are given.
    HKTrendsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup,
                 HKTrendsPreferences* preferences = nullptr, QWidget* parent = nullptr);
    ~HKTrendsView() override;

    HKTrendsViewModel& model() const { return *model_; }
    const std::shared_ptr<HKTrendsPlotViewModel>& plotModel() const { return plotModel_; }
    HKTrendsPlotView* plotView() const { return plotView_; }
    HKTrendsControlBarView* controlBar() const { return controlBar_; }
    QLabel* emptySelectionLabel() const { return empty_; }
    // The pop-over shown for the last click, if it is still open.
    QFrame* popOver() const { return popOver_; }
    QMessageBox* alertBox() const { return alertBox_; }
    // The channel composer while it is open.
    QDialog* composer() const { return composer_; }
    // The menu as it opens at `position` (content coordinates); the save dialogs ask `chooseFile`.
    QMenu* contextMenu();
    void setChooseFile(HKTrendsViewContextMenu::ChooseFile chooseFile) { chooseFile_ = std::move(chooseFile); }
    QString title() const;

  signals:
    void popOverShown();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void updateEnabled();
    void showPopOverForClick();
    void showAlert();
    void showComposer();

    std::shared_ptr<TimeSetup> timeSetup_;
    HKTrendsViewModel* model_ = nullptr;
    std::shared_ptr<HKTrendsPlotViewModel> plotModel_;
    HKTrendsPlotView* plotView_ = nullptr;
    HKTrendsControlBarView* controlBar_ = nullptr;
    QLabel* empty_ = nullptr;
    QPointer<QFrame> popOver_;
    QPointer<QMessageBox> alertBox_;
    QPointer<QDialog> composer_;
    HKTrendsViewContextMenu::ChooseFile chooseFile_;
    std::vector<Support::Cancellable> subscriptions_;
};

} // namespace Corvale
