#pragma once
// The side bar's SPICE inspector: the mission phase, the SPICE set-up and
// whether it is loaded, and for a meta-kernel set-up the kernel and the
// toolkit's kernel counts. It follows the project while the side bar is
// shown and stops following it when the side bar goes; the model's updates
// from other threads reach the view queued on the GUI thread.

#include <memory>

#include "app/inspectors/SpiceInspectorViewModel.hpp"
#include "app/ui/document/InspectorView.hpp"

namespace Corvale {

class AnalyzerDocumentModel;

class SpiceInspectorView : public InspectorView {
    Q_OBJECT
  public:
    SpiceInspectorView(std::shared_ptr<Project> project, AnalyzerDocumentModel& documentModel,
                       SpiceInspectorViewModel::KernelCount count = SpiceInspectorViewModel::toolkitCount(),
                       QWidget* parent = nullptr);

    SpiceInspectorViewModel& model() { return model_; }

  signals:
    // After each update of the texts.
    void updated();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void follow(bool sideBarVisible);
    void rebuild();

    AnalyzerDocumentModel& documentModel_;
    SpiceInspectorViewModel model_;
};

} // namespace Corvale
