#pragma once
// The project set-up dialog of a document window: a tab bar (General,
// Instrument, Space while the project is in flight with a spectrometer that
// needs SPICE data, ADP while it holds an accountability data product) over
// the selected tab, then OK and Cancel. The dialog owns its model, made from
// the document's project when the dialog is made; OK settles the model's copy
// and passes it to the completion, Cancel passes nothing. The tabs' edits go
// on the dialog window's undo stack (Ctrl+Z, Ctrl+Shift+Z).

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QStackedWidget;
class QTabBar;

namespace Corvale {

class Project;
class ProjectAdpView;
class ProjectGeneralView;
class ProjectInstrumentView;
class ProjectSpaceView;
class ProjectViewModel;
class TimeSetup;

class ProjectView : public QDialog {
    Q_OBJECT
  public:
    enum class Tabs { general, instrument, adp, space };
    using Completion = std::function<void(std::shared_ptr<Project>)>;

    ProjectView(const std::shared_ptr<Project>& project, std::shared_ptr<TimeSetup> timeSetup, Completion onDismiss,
                QWidget* parent = nullptr);
    ~ProjectView() override;

    ProjectViewModel& model() const { return *model_; }
    Tabs selectedTab() const { return selectedTab_; }
    void selectTab(Tabs tab);
    // Whether the tab bar offers the tab now.
    bool showsTab(Tabs tab) const;
    // The tab's button label: "General", "Instrument", "ADP", "Space".
    static QString title(Tabs tab);
    QTabBar* tabBar() const { return tabBar_; }
    QWidget* content() const;
    ProjectGeneralView* generalView() const { return general_; }
    ProjectInstrumentView* instrumentView() const { return instrument_; }
    ProjectSpaceView* spaceView() const { return space_; }
    ProjectAdpView* adpView() const { return adp_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void refreshTabs();

    ProjectViewModel* model_;
    Completion onDismiss_;
    Tabs selectedTab_ = Tabs::general;
    std::vector<Tabs> shown_;
    QTabBar* tabBar_;
    QStackedWidget* stack_;
    ProjectGeneralView* general_;
    ProjectInstrumentView* instrument_;
    ProjectSpaceView* space_;
    ProjectAdpView* adp_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace Corvale
