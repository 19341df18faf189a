#pragma once
// The content of the Event Waveforms window for one project: the event
// stepper, the plot in its rounded frame and the control bar, with the
// parameter side bar as a trailing pane that the model's `showSidebar`
// shows and hides. Its context menu holds "Processed Events" and "Export as
// PDF..."; the window title is the model's. It loads the event list each
// time it comes on screen and whenever the project asks its viewers to
// reload, and presents the model's alerts. Owns its WaveformsViewModel.

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "Support/core/concurrency/Cancellable.hpp"

class QMenu;
class QMessageBox;
class QSplitter;

namespace Corvale {

class Project;
class TimeSetup;
class WaveformsControlBarView;
class WaveformsEventSelectionView;
class WaveformsPlotView;
class WaveformsSidebarView;
class WaveformsViewModel;

class WaveformsView : public QWidget {
  public:
    // Asks for the file of an export, given the offered name; empty cancels.
    using SavePanel = std::function<QString(QWidget* parent, const QString& fileName)>;

    WaveformsView(std::shared_ptr<Project> project, std::shared_ptr<TimeSetup> timeSetup, QWidget* parent = nullptr);
    ~WaveformsView() override;

    WaveformsViewModel& model() const { return *model_; }
    WaveformsEventSelectionView* eventSelection() const { return selection_; }
    WaveformsPlotView* plotView() const { return plotView_; }
    WaveformsControlBarView* controlBar() const { return controlBar_; }
    WaveformsSidebarView* sidebar() const { return sidebar_; }
    QSplitter* splitter() const { return splitter_; }
    QMessageBox* alertBox() const { return alertBox_; }

    // The context menu as it is offered now (owned by the caller).
    QMenu* makeContextMenu(QWidget* parent);
    // The export entry: the save panel, then the model's export.
    void exportAsPDF();
    void setSavePanel(SavePanel panel) { savePanel_ = std::move(panel); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void updateEnabled();
    void presentAlert();

    std::unique_ptr<WaveformsViewModel> model_;
    std::shared_ptr<Project> project_;
    QSplitter* splitter_;
    WaveformsEventSelectionView* selection_;
    WaveformsPlotView* plotView_;
    WaveformsControlBarView* controlBar_;
    WaveformsSidebarView* sidebar_;
    QPointer<QMessageBox> alertBox_;
    SavePanel savePanel_;
    Support::Cancellable reloadSubscription_;
};

} // namespace Corvale
