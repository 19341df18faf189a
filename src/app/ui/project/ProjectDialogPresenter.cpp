/*
 * Keeps one dialog in step with the model's request: follow() runs at construction and on each
 * announcement, opening or rejecting as needed, and the dialog's end clears the request in turn.
 */
#include "app/ui/project/ProjectDialogPresenter.hpp"

#include <QWidget>

#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/project/ProjectView.hpp"

namespace Corvale {

ProjectDialogPresenter::ProjectDialogPresenter(AnalyzerViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                                               QWidget* host)
    : QObject(host), model_(model), timeSetup_(std::move(timeSetup)), host_(host) {
    connect(&model_, &AnalyzerViewModel::presentDialogChanged, this, [this] { follow(); });
    follow();
}

void ProjectDialogPresenter::follow() {
    const bool asked = model_.presentDialog() == PresentedDialog::presentProjectDialog;
    if (!asked) {
        // The request is already gone here, so the finished handler this triggers leaves the model
        // alone.
        if (dialog_) dialog_->reject();
        return;
    }
    if (dialog_) return;
    // The dialog is given this callback, and the guarded pointer makes it do nothing once the
    // model is destroyed.
    QPointer<AnalyzerViewModel> target(&model_);
    dialog_ = new ProjectView(model_.project(), timeSetup_,
                              [target](std::shared_ptr<Project> edited) {
                                  if (target) target->reinitProject(std::move(edited));
                              },
                              host_->window());
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowModality(Qt::WindowModal);
    connect(dialog_, &QDialog::finished, this, [this] {
        // A request that has meanwhile moved to another dialog is kept.
        if (model_.presentDialog() == PresentedDialog::presentProjectDialog) model_.setPresentDialog(std::nullopt);
    });
    dialog_->open();
    emit dialogShown(dialog_);
}

} // namespace Corvale
