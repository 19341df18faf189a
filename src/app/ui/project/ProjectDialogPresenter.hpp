#pragma once
// Presents a document window's project set-up dialog: while the packet
// window's model asks for the project dialog, the dialog is shown
// window-modal over the document window; OK hands the edited copy to the
// model's re-initialisation, and closing the dialog either way clears the
// model's request. Other dialogs are left to their presenters.

#include <QObject>
#include <QPointer>

#include <memory>

#include "app/ui/project/ProjectView.hpp"

class QWidget;

namespace Corvale {

class AnalyzerViewModel;
class TimeSetup;

class ProjectDialogPresenter : public QObject {
    Q_OBJECT
  public:
    // `host` is a widget of the document window; the presenter is its child.
    ProjectDialogPresenter(AnalyzerViewModel& model, std::shared_ptr<TimeSetup> timeSetup, QWidget* host);

    // The dialog on screen; null when none is.
    ProjectView* dialog() const { return dialog_; }

  signals:
    void dialogShown(ProjectView* dialog);

  private:
    void follow();

    AnalyzerViewModel& model_;
    std::shared_ptr<TimeSetup> timeSetup_;
    QWidget* host_;
    QPointer<ProjectView> dialog_;
};

} // namespace Corvale
