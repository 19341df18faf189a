/*
 * Shows a SpiceSetupView, made from the model's SPICE set-up, in a scroll area and passes each
 * edited set-up to the model.
 */
#include "app/ui/project/ProjectSpaceView.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

#include "SpiceUI/SpiceSetupView.hpp"
#include "app/ui/project/ProjectViewModel.hpp"

namespace Corvale {

ProjectSpaceView::ProjectSpaceView(ProjectViewModel& model, QWidget* parent) : QWidget(parent) {
    setFixedWidth(450);
    setMaximumHeight(600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    setup_ = new SpiceUI::SpiceSetupView(model.spiceSetup());
    scroll->setWidget(setup_);
    layout->addWidget(scroll);
    // The model is the receiver's context, so the connection ends when it is destroyed and the
    // captured reference is not used afterwards.
    connect(setup_, &SpiceUI::SpiceSetupView::spiceSetupEdited, &model,
            [&model](const Spice::SpiceSetup& setup) { model.setSpiceSetup(setup); });
}

} // namespace Corvale
