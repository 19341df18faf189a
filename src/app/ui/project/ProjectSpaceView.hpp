#pragma once
// The space tab of the project set-up dialog: the SPICE kernel set-up editor
// over the model's SPICE set-up.

#include <QWidget>

namespace SpiceUI {
class SpiceSetupView;
}

namespace Corvale {

class ProjectViewModel;

class ProjectSpaceView : public QWidget {
    Q_OBJECT
  public:
    explicit ProjectSpaceView(ProjectViewModel& model, QWidget* parent = nullptr);
    SpiceUI::SpiceSetupView* setupView() const { return setup_; }

  private:
    SpiceUI::SpiceSetupView* setup_;
};

} // namespace Corvale
